/*
 * Holds an IPv4 address as four bytes and converts it from and to a 32-bit number, raw bytes and
 * dotted text. The converting constructors first delegate to the default one, so the bytes are
 * zero before a setter or copy runs. Text is parsed strictly, and the stored address changes only
 * once every part has passed.
 */
#include "knxnetip-formats/Ipv4Address.h"

#include "utility/NumberText.h"

#include <Poco/Exception.h>
#include <Poco/String.h>

#include <algorithm>
#include <vector>

namespace lumora {
namespace access {

Ipv4Address::Ipv4Address() :
    _bytes{{0, 0, 0, 0}}
{
}

Ipv4Address::Ipv4Address(uint32_t value) :
    Ipv4Address()
{
    setValue(value);
}

Ipv4Address::Ipv4Address(const uint8_t* data, std::size_t size) :
    Ipv4Address()
{
    if (data == nullptr || size < _bytes.size())
        throw Poco::RangeException("Expected 4 bytes");
    std::copy(data, data + _bytes.size(), _bytes.begin());
}

Ipv4Address::Ipv4Address(const std::string& text) :
    Ipv4Address()
{
    setText(text);
}

void Ipv4Address::setValue(uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        _bytes[static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (24 - 8 * i));
}

void Ipv4Address::setText(const std::string& text)
{
    // Wrong part counts and parts above 255 are refused instead of being
    // ignored or cut to eight bits: a mistyped address must not silently
    // become another one.
    std::vector<std::string> parts(1);
    // Empty parts are kept: "1..2.3" gives four parts, the second empty and refused below, while a
    // trailing dot as in "1.2.3.4." gives five.
    for (char c : text)
    {
        if (c == '.')
            parts.emplace_back();
        else
            parts.back() += c;
    }
    if (parts.size() != 4)
        throw Poco::SyntaxException("An IPv4 address needs four parts", text);
    std::array<uint8_t, 4> bytes;
    for (size_t i = 0; i < 4; ++i)
    {
        // Decimal digits only: a sign, blanks or a thousands separator would
        // make "1,0.0.0.1" another address (10.0.0.1).
        const std::string& part = parts[i];
        unsigned value = 0;
        const bool number = lumora::utility::tryParseUnsignedInteger(part, value);
        // A part that fails to parse although it is all digits is too large for the integer, so it
        // falls through to the range error below.
        if (!number && (part.empty() || part.find_first_not_of("0123456789") != std::string::npos))
            throw Poco::SyntaxException("IPv4 address part is not a decimal number", text);
        if (!number || value > 255)
            throw Poco::SyntaxException("IPv4 address part out of range 0 to 255", text);
        bytes[i] = static_cast<uint8_t>(value);
    }
    _bytes = bytes;
}

std::string Ipv4Address::toString() const
{
    return std::to_string(_bytes[0]) + "." + std::to_string(_bytes[1]) + "." + std::to_string(_bytes[2]) + "."
        + std::to_string(_bytes[3]);
}

uint32_t Ipv4Address::toUInt32() const
{
    // Without the cast a byte would be promoted to signed int, and shifting 128 or more by 24
    // would reach the sign bit.
    return (static_cast<uint32_t>(_bytes[0]) << 24) | (static_cast<uint32_t>(_bytes[1]) << 16)
        | (static_cast<uint32_t>(_bytes[2]) << 8) | _bytes[3];
}

bool Ipv4Address::isMulticast() const
{
    // 239 is 0xEF and masks to 0xE0, whereas 240 is 0xF0 and does not match.
    return (_bytes[0] & 0xF0) == 0xE0;
}

} // namespace access
} // namespace lumora
