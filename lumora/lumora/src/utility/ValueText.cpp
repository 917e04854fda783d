/*
 * Converts byte, word and integer sequences and dynamic values to text, and takes 16-bit KNX
 * addresses apart or builds them. formatValue chooses by the stored type and passes sequences on
 * to the hex and decimal functions here. Address texts go through KnxAddressFormatter, whose
 * constructor flag is true for group and false for individual addresses, while the field functions
 * only shift and mask.
 */
#include "utility/ValueText.h"

#include "utility/NumberText.h"
#include "utility/KnxAddressFormatter.h"

#include <Poco/DateTimeFormatter.h>
#include <Poco/Exception.h>
#include <Poco/Format.h>
#include <Poco/NumberParser.h>
#include <Poco/String.h>
#include <Poco/Timestamp.h>

#include <cstdio>

namespace lumora {
namespace utility {

namespace {

const char HEX_DIGITS[] = "0123456789ABCDEF";

// With both flags set the decimal comes first, as in "4660 = 0x1234"; with neither the text is
// empty. hexFormat must take exactly one unsigned int, because value is cast to that before it is
// passed.
template <typename T>
std::string formatUnsigned(T value, const char* hexFormat, bool showHex, bool showDecimal)
{
    std::string text;
    if (showDecimal)
        text += std::to_string(value);
    if (showDecimal && showHex)
        text += " = ";
    if (showHex)
    {
        // The longest format passed in, "0x%08X", gives ten characters plus the terminator. A
        // longer format needs a larger buffer, or snprintf cuts the text.
        char buffer[16];
        std::snprintf(buffer, sizeof(buffer), hexFormat, static_cast<unsigned int>(value));
        text += buffer;
    }
    return text;
}

} // namespace

std::string toHexString(const std::vector<unsigned char>& bytes)
{
    if (bytes.empty())
        return std::string();
    return bytesToHexString(bytes.data(), bytes.size());
}

std::string bytesToHexString(const unsigned char* data, std::size_t length)
{
    std::string text;
    if (length == 0)
        return text;
    // Two digits and a blank per byte; this is one more than needed, since the first byte has no
    // blank before it.
    text.reserve(length * 3);
    for (std::size_t i = 0; i < length; ++i)
    {
        if (i != 0)
            text += ' ';
        // The high half comes first: 0xA2 gives index 10, 'A', then index 2, '2'.
        text += HEX_DIGITS[data[i] >> 4];
        text += HEX_DIGITS[data[i] & 0x0F];
    }
    return text;
}

std::string wordsToHexString(const unsigned short* values, std::size_t count)
{
    std::string text;
    for (std::size_t i = 0; i < count; ++i)
    {
        if (i != 0)
            text += ' ';
        char buffer[8];
        std::snprintf(buffer, sizeof(buffer), "%04X", static_cast<unsigned int>(values[i]));
        text += buffer;
    }
    return text;
}

std::string intsToString(const int* values, std::size_t count)
{
    std::string text;
    for (std::size_t i = 0; i < count; ++i)
    {
        if (i != 0)
            text += ' ';
        text += std::to_string(values[i]);
    }
    return text;
}

std::vector<unsigned char> hexStringToBytes(const std::string& text)
{
    std::vector<unsigned char> bytes;
    if (text.empty())
        return bytes;
    std::string::size_type start = 0;
    while (true)
    {
        // Each single blank ends a part, so a doubled, leading or trailing blank produces an empty
        // part, which is handed to the parser and not skipped.
        std::string::size_type end = text.find(' ', start);
        std::string part = Poco::trim(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        // Larger numbers keep only their low byte: "1FF" is stored as 0xFF.
        bytes.push_back(static_cast<unsigned char>(parseHexNumber(part) & 0xFFu));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return bytes;
}

std::string formatValue(const Poco::Dynamic::Var& value, bool showHex, bool showDecimal)
{
    try
    {
        if (value.isEmpty())
            return "is empty";
        // The comparison is on the exact type because extract throws when the held type differs.
        // The display flags affect only the three unsigned types below.
        const std::type_info& type = value.type();
        if (type == typeid(unsigned char))
            return formatUnsigned(value.extract<unsigned char>(), "0x%02X", showHex, showDecimal);
        if (type == typeid(unsigned short))
            return formatUnsigned(value.extract<unsigned short>(), "0x%04X", showHex, showDecimal);
        if (type == typeid(unsigned int))
            return formatUnsigned(value.extract<unsigned int>(), "0x%08X", showHex, showDecimal);
        if (type == typeid(std::vector<unsigned char>))
            return toHexString(value.extract<std::vector<unsigned char>>());
        if (type == typeid(std::vector<unsigned short>))
        {
            const auto& words = value.extract<std::vector<unsigned short>>();
            return words.empty() ? std::string() : wordsToHexString(words.data(), words.size());
        }
        if (type == typeid(std::vector<int>))
        {
            const auto& ints = value.extract<std::vector<int>>();
            return intsToString(ints.data(), ints.size());
        }
        if (type == typeid(std::vector<std::vector<unsigned char>>))
        {
            std::string text;
            for (const auto& inner : value.extract<std::vector<std::vector<unsigned char>>>())
            {
                // The separator depends on the text so far, not on the position: empty vectors at
                // the front leave no trace, while later ones do. {}, {01}, {}, {02} becomes "01, ,
                // 02".
                if (!text.empty())
                    text += ", ";
                text += toHexString(inner);
            }
            return text;
        }
        if (type == typeid(Poco::Timestamp))
            return Poco::DateTimeFormatter::format(value.extract<Poco::Timestamp>(), "%Y-%m-%dT%H:%M:%S%z");
        return value.convert<std::string>();
    }
    catch (...)
    {
        // Whatever is thrown above, a failed conversion included, ends here, so callers get a text
        // and no exception.
        return "?";
    }
}

std::string formatGroupAddress(unsigned int address)
{
    return KnxAddressFormatter(true).format(address, KnxAddressFormatter::THREE_LEVEL, false);
}

std::string formatIndividualAddress(unsigned int address)
{
    return KnxAddressFormatter(false).format(address, KnxAddressFormatter::THREE_LEVEL, false);
}

unsigned short parseGroupAddress(const std::string& text)
{
    return KnxAddressFormatter(true).parse(text);
}

unsigned short parseIndividualAddress(const std::string& text)
{
    return KnxAddressFormatter(false).parse(text);
}

unsigned int individualAddressArea(unsigned int address)
{
    return (address >> 12) & 0x0Fu;
}

unsigned int individualAddressLine(unsigned int address)
{
    return (address >> 8) & 0x0Fu;
}

unsigned int addressLowByte(unsigned int address)
{
    return address & 0xFFu;
}

unsigned int groupAddressMain(unsigned int address)
{
    // Five bits of main group, three of middle, eight of sub: 0x0A05 reads as 1/2/5.
    return (address >> 11) & 0x1Fu;
}

unsigned int groupAddressMiddle(unsigned int address)
{
    return (address >> 8) & 0x07u;
}

unsigned short makeIndividualAddress(unsigned int area, unsigned int line, unsigned int device)
{
    const unsigned int high = ((area << 4) | (line & 0x0Fu)) & 0xFFu;
    return static_cast<unsigned short>((high << 8) | (device & 0xFFu));
}

unsigned short makeGroupAddress(unsigned int main, unsigned int middle, unsigned int sub)
{
    // Main 1 and middle 2 give 0x0A, and sub 5 makes it 0x0A05. Oversized parts wrap within their
    // own field: main 33 becomes 1 and middle 9 becomes 1.
    const unsigned int high = ((main << 3) | (middle & 0x07u)) & 0xFFu;
    return static_cast<unsigned short>((high << 8) | (sub & 0xFFu));
}

} // namespace utility
} // namespace lumora
