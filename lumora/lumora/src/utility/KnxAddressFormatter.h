#ifndef Lumora_Utility_KnxAddressFormatter_INCLUDED
#define Lumora_Utility_KnxAddressFormatter_INCLUDED

#include <string>

namespace lumora {
namespace utility {

/// Formats and parses KNX individual addresses (area.line.device) or group
/// addresses (main/middle/sub or main/sub).
class KnxAddressFormatter
{
public:
    enum DisplayFormat
    {
        RAW = 0,        ///< four hexadecimal digits
        TWO_LEVEL = 1,  ///< main/sub (group addresses only)
        THREE_LEVEL = 2
    };

    explicit KnxAddressFormatter(bool isGroup);

    /// Poco::Exception "Unsupported format" (two levels of an individual
    /// address) or "Unsupported display format".
    std::string format(unsigned int address, int displayFormat, bool padded) const;
    /// A single part is hexadecimal ("1101" is 0x1101). Poco::Exception
    /// "Invalid Address Bytes" or "Format not recognised"; a part that is no
    /// number raises Poco::SyntaxException.
    unsigned short parse(const std::string& text) const;

    bool isGroup;
};

} // namespace utility
} // namespace lumora

#endif
