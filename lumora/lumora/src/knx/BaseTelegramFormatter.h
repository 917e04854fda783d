#ifndef Lumora_Knx_BaseTelegramFormatter_INCLUDED
#define Lumora_Knx_BaseTelegramFormatter_INCLUDED

#include "knx/ByteFormatter.h"
#include "knx/Formatter.h"
#include "knx/GreedyFormatter.h"

#include <vector>

namespace lumora {
namespace knx {

/// A whole telegram: the message code is its first child; the payload is a
/// member that a telegram class adds (normally last) when it carries raw data.
///
/// Calling order: construct (children added, then reset), set fields, write;
/// or construct, read, check isValid, get fields.
class BaseTelegramFormatter : public Formatter
{
public:
    BaseTelegramFormatter();
    ~BaseTelegramFormatter() override;

    /// Reads the telegram from the bytes (beforeRead, read, afterRead); bytes
    /// after the last child are ignored. Returns the bytes consumed.
    /// Poco::Exception "Invalid Buffer" for a truncated telegram.
    int read(const std::vector<uint8_t>& bytes);
    /// Resizes bytes to size() (a longer vector is cut), then beforeWrite,
    /// write, afterWrite. Returns the bytes written.
    int write(std::vector<uint8_t>& bytes);
    using Formatter::read;
    using Formatter::write;

    uint8_t getMessageCode() const;
    void setMessageCode(uint8_t messageCode);
    const std::vector<uint8_t>& getData() const;
    /// Copies the bytes, cut to the payload's maximum length when it has one.
    void setData(const std::vector<uint8_t>& data);

protected:
    ByteFormatter _messageCode;
    GreedyFormatter _payload;
};

} // namespace knx
} // namespace lumora

#endif
