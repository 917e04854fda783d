/*
 * Moves whole telegrams between byte vectors and child formatters by passing itself to readFrom
 * and writeTo.
 */
#include "knx/BaseTelegramFormatter.h"

namespace lumora {
namespace knx {

BaseTelegramFormatter::BaseTelegramFormatter()
{
    // Runs before any derived constructor, which keeps the message code ahead of every child a
    // telegram class adds.
    add(&_messageCode);
}

BaseTelegramFormatter::~BaseTelegramFormatter() = default;

int BaseTelegramFormatter::read(const std::vector<uint8_t>& bytes)
{
    return readFrom(*this, bytes);
}

int BaseTelegramFormatter::write(std::vector<uint8_t>& bytes)
{
    return writeTo(*this, bytes);
}

uint8_t BaseTelegramFormatter::getMessageCode() const
{
    return _messageCode.value;
}

void BaseTelegramFormatter::setMessageCode(uint8_t messageCode)
{
    _messageCode.value = messageCode;
}

const std::vector<uint8_t>& BaseTelegramFormatter::getData() const
{
    return _payload.data;
}

void BaseTelegramFormatter::setData(const std::vector<uint8_t>& data)
{
    _payload.data = data;
    // A negative maxLength means no limit; with 14, a 20-byte vector keeps its first 14 bytes.
    if (_payload.maxLength >= 0 && static_cast<std::size_t>(_payload.maxLength) < data.size())
        _payload.data.resize(static_cast<std::size_t>(_payload.maxLength));
}

} // namespace knx
} // namespace lumora
