/*
 * Converts between 16-bit KNX addresses and their text, for group or individual addresses as
 * isGroup selects. parse splits the text at the separator of that kind, reads the parts with the
 * number parsers of NumberText, checks their ranges and only then packs them into one value.
 * format takes the address apart again for the chosen display format.
 */
#include "utility/KnxAddressFormatter.h"

#include "utility/ValueText.h"
#include "utility/NumberText.h"

#include <Poco/Exception.h>
#include <Poco/Format.h>
#include <Poco/String.h>
#include <Poco/StringTokenizer.h>

namespace lumora {
namespace utility {

namespace {

unsigned int parseDecimal(const std::string& part)
{
    return parseUnsignedInteger(part);
}

unsigned int parseHexadecimal(const std::string& part)
{
    return parseHexNumber(part);
}

// Empty parts are kept, so "1//2" gives three parts and an empty text gives one. The number
// parsers refuse an empty part, which is how a missing number is noticed.
std::vector<std::string> splitTrimmed(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::string::size_type start = 0;
    while (true)
    {
        std::string::size_type end = text.find(separator, start);
        parts.push_back(Poco::trim(text.substr(start, end == std::string::npos ? std::string::npos : end - start)));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return parts;
}

} // namespace

KnxAddressFormatter::KnxAddressFormatter(bool group) :
    isGroup(group)
{
}

std::string KnxAddressFormatter::format(unsigned int address, int displayFormat, bool padded) const
{
    switch (displayFormat)
    {
    case RAW:
        return Poco::format("%04X", address & 0xFFFFu);
    case TWO_LEVEL:
        if (!isGroup)
            throw Poco::Exception("Unsupported format");
        // The sub part is the low 11 bits, matching the shift by 11 in parse: 0x0A03 has the sub
        // part 0x203, which is 515.
        return Poco::format("%u/%u", groupAddressMain(address), address & 0x7FFu);
    case THREE_LEVEL:
        if (isGroup)
            return Poco::format("%u/%u/%u", groupAddressMain(address), groupAddressMiddle(address), addressLowByte(address));
        // The blanks added here do not stop parse from reading the text back, because it trims
        // each part.
        if (padded)
            return Poco::format("%2u.%2u.%3u", individualAddressArea(address), individualAddressLine(address), addressLowByte(address));
        return Poco::format("%u.%u.%u", individualAddressArea(address), individualAddressLine(address), addressLowByte(address));
    default:
        throw Poco::Exception("Unsupported display format");
    }
}

unsigned short KnxAddressFormatter::parse(const std::string& text) const
{
    const std::vector<std::string> parts = splitTrimmed(text, isGroup ? '/' : '.');
    if (parts.size() == 1)
    {
        const unsigned int value = parseHexadecimal(parts[0]);
        // The hexadecimal parser admits any unsigned int, and the cast below would drop the upper
        // bits: 0x11101 would turn into 0x1101.
        if (value >= 0x10000u)
            throw Poco::Exception("Invalid Address Bytes");
        return static_cast<unsigned short>(value);
    }
    if (isGroup && parts.size() == 2)
    {
        const unsigned int main = parseDecimal(parts[0]);
        const unsigned int sub = parseDecimal(parts[1]);
        // The check must come before packing, because a sub part of 2048 would reach into the bits
        // of the main part.
        if (main >= 32 || sub >= 2048)
            throw Poco::Exception("Invalid Address Bytes");
        return static_cast<unsigned short>((main << 11) | sub);
    }
    if (parts.size() == 3)
    {
        const unsigned int first = parseDecimal(parts[0]);
        const unsigned int second = parseDecimal(parts[1]);
        const unsigned int third = parseDecimal(parts[2]);
        if (isGroup)
        {
            if (first >= 32 || second >= 8 || third >= 256)
                throw Poco::Exception("Invalid Address Bytes");
            return makeGroupAddress(first, second, third);
        }
        if (first >= 16 || second >= 16 || third >= 256)
            throw Poco::Exception("Invalid Address Bytes");
        return makeIndividualAddress(first, second, third);
    }
    // Four or more parts end here, and so do two parts of an individual address, such as "1.1".
    throw Poco::Exception("Format not recognised");
}

} // namespace utility
} // namespace lumora
