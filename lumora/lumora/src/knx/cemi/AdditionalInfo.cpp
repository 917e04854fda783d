/*
 * Converts cEMI additional information, either as a length-prefixed byte run or as one RF block
 * with fixed header values.
 */
#include "knx/cemi/AdditionalInfo.h"

namespace lumora {
namespace knx {
namespace cemi {

namespace {

const uint8_t RF_INFO_TYPE = 2;
const uint8_t RF_INFO_LENGTH = 8;

} // namespace

int AdditionalInfo::read(const Buffer& buffer)
{
    // Counts only the bytes after itself; 0 leaves data empty and consumes one byte.
    const uint8_t length = buffer.getAt(0);
    data.assign(length, 0);
    if (length > 0)
    {
        const uint8_t* bytes = buffer.getRange(1, length);
        data.assign(bytes, bytes + length);
    }
    return length + 1;
}

int AdditionalInfo::write(Buffer& buffer)
{
    buffer.setAt(0, static_cast<uint8_t>(data.size()));
    buffer.setRange(1, data.data(), static_cast<uint32_t>(data.size()));
    return size();
}

RfAdditionalInfo::RfAdditionalInfo()
{
    add(&_type);
    add(&_length);
    add(&_rfInfo);
    add(&_serialNumber);
    add(&_frameNumber);
    reset();
}

bool RfAdditionalInfo::isValid() const
{
    return _type.value == RF_INFO_TYPE && _length.value == RF_INFO_LENGTH;
}

// Restores the header alone; the other children keep their values. Length 8 covers RF info (1),
// serial number (6) and frame number (1).
void RfAdditionalInfo::reset()
{
    _type.value = RF_INFO_TYPE;
    _length.value = RF_INFO_LENGTH;
}

} // namespace cemi
} // namespace knx
} // namespace lumora
