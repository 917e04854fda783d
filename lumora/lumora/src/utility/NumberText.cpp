/*
 * Reads integers from text and refuses a text that is not wholly a number within the limits of the
 * target type. The readers meet in readDigits, which adds up the digits of a base below a limit;
 * readSigned and readHex first take off the sign or prefix, and the templates above them supply
 * the limits of the type. parseOrThrow turns a refusal into an exception, while the tryParse
 * functions pass on the false and leave the caller's value unchanged.
 */
#include "utility/NumberText.h"

#include <Poco/Dynamic/Var.h>
#include <Poco/Exception.h>

#include <cctype>
#include <limits>
#include <type_traits>

namespace lumora {
namespace utility {

namespace {

unsigned digitValue(char c)
{
    if (c >= '0' && c <= '9')
        return static_cast<unsigned>(c - '0');
    // The casts to unsigned char matter where char is signed: the character functions are
    // undefined for negative values, which the bytes of non-ASCII text would have.
    if (std::isxdigit(static_cast<unsigned char>(c)))
        return static_cast<unsigned>(std::tolower(static_cast<unsigned char>(c)) - 'a' + 10);
    return 99; // no digit of any base read here
}

// Digits of the base only, at least one, the value not above the limit.
bool readDigits(const std::string& digits, unsigned base, uint64_t limit, uint64_t& value)
{
    if (digits.empty())
        return false;
    uint64_t result = 0;
    for (char c : digits)
    {
        const unsigned digit = digitValue(c);
        // Tests for overflow before multiplying, so that result never passes the limit. With limit
        // 255 and result 25, the digit 5 passes, as (255 - 5) / 10 is 25, but the digit 6 gives 24
        // and is refused. The digit is compared with the base first, which keeps limit - digit
        // from wrapping for the limits used here.
        if (digit >= base || result > (limit - digit) / base)
            return false;
        result = result * base + digit;
    }
    value = result;
    return true;
}

// A leading "-" and decimal digits; the magnitude within the signed range.
bool readSigned(const std::string& text, int64_t lowest, int64_t highest, int64_t& value)
{
    const bool negative = !text.empty() && text[0] == '-';
    // The negative range reaches one further than the positive one: for int8_t this gives -(-128 +
    // 1) + 1 = 128, against 127. Adding 1 before negating avoids the overflow that negating the
    // lowest int64_t would cause.
    const uint64_t limit = negative ? static_cast<uint64_t>(-(lowest + 1)) + 1 : static_cast<uint64_t>(highest);
    uint64_t magnitude = 0;
    // A lone "-" leaves no digits and is refused by readDigits.
    if (!readDigits(negative ? text.substr(1) : text, 10, limit, magnitude))
        return false;
    // The subtraction is unsigned and wraps, so a magnitude of 2^63 becomes the lowest int64_t
    // without a signed overflow.
    value = negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
    return true;
}

bool readHex(const std::string& text, uint64_t limit, uint64_t& value)
{
    // A bare "0x" keeps its prefix and is refused at the "x", which is no hexadecimal digit.
    return readDigits(text.size() > 2 && hasHexPrefix(text) ? text.substr(2) : text, 16, limit, value);
}

template <typename T>
bool trySigned(const std::string& text, T& value)
{
    int64_t result = 0;
    if (!readSigned(text, std::numeric_limits<T>::min(), std::numeric_limits<T>::max(), result))
        return false;
    value = static_cast<T>(result);
    return true;
}

template <typename T>
bool tryUnsigned(const std::string& text, T& value)
{
    uint64_t result = 0;
    if (!readDigits(text, 10, std::numeric_limits<T>::max(), result))
        return false;
    value = static_cast<T>(result);
    return true;
}

template <typename T>
bool tryHex(const std::string& text, T& value)
{
    uint64_t result = 0;
    if (!readHex(text, std::numeric_limits<T>::max(), result))
        return false;
    value = static_cast<T>(result);
    return true;
}

// The value that tryRead reads from text, or the SyntaxException "message".
template <typename T>
T parseOrThrow(bool (*tryRead)(const std::string&, T&), const std::string& text, const char* message)
{
    T value{};
    if (!tryRead(text, value))
        throw Poco::SyntaxException(message, text);
    return value;
}

} // namespace

int parseInteger(const std::string& text)
{
    return parseOrThrow<int>(trySigned<int>, text, "Not a valid integer");
}

int64_t parseInteger64(const std::string& text)
{
    return parseOrThrow<int64_t>(trySigned<int64_t>, text, "Not a valid integer");
}

unsigned int parseUnsignedInteger(const std::string& text)
{
    return parseOrThrow<unsigned int>(tryUnsigned<unsigned int>, text, "Not a valid unsigned integer");
}

uint64_t parseUnsignedInteger64(const std::string& text)
{
    return parseOrThrow<uint64_t>(tryUnsigned<uint64_t>, text, "Not a valid unsigned integer");
}

unsigned int parseHexNumber(const std::string& text)
{
    return parseOrThrow<unsigned int>(tryHex<unsigned int>, text, "Not a valid hexadecimal integer");
}

uint64_t parseHexNumber64(const std::string& text)
{
    return parseOrThrow<uint64_t>(tryHex<uint64_t>, text, "Not a valid hexadecimal integer");
}

// The one-byte types are read as numbers too: "65" as int8_t is 65, not the character "6".
template <typename T>
T parseNumber(const std::string& text)
{
    if constexpr (std::is_signed<T>::value)
        return parseOrThrow<T>(trySigned<T>, text, "Not a valid integer");
    else
        return parseOrThrow<T>(tryUnsigned<T>, text, "Not a valid unsigned integer");
}

template <typename T>
T numberValue(const Poco::Dynamic::Var& value)
{
    if (value.type() == typeid(std::string))
        return parseNumber<T>(value.extract<std::string>());
    // An empty Var has no string type and so comes here, where convert throws
    // Poco::InvalidAccessException.
    return value.convert<T>();
}

// The template bodies are in this file alone, so other files can link only against the types
// instantiated here; a further type needs its own lines.
template int8_t parseNumber<int8_t>(const std::string&);
template int16_t parseNumber<int16_t>(const std::string&);
template int32_t parseNumber<int32_t>(const std::string&);
template int64_t parseNumber<int64_t>(const std::string&);
template uint8_t parseNumber<uint8_t>(const std::string&);
template uint16_t parseNumber<uint16_t>(const std::string&);
template uint32_t parseNumber<uint32_t>(const std::string&);
template uint64_t parseNumber<uint64_t>(const std::string&);
template int8_t numberValue<int8_t>(const Poco::Dynamic::Var&);
template int16_t numberValue<int16_t>(const Poco::Dynamic::Var&);
template int32_t numberValue<int32_t>(const Poco::Dynamic::Var&);
template int64_t numberValue<int64_t>(const Poco::Dynamic::Var&);
template uint8_t numberValue<uint8_t>(const Poco::Dynamic::Var&);
template uint16_t numberValue<uint16_t>(const Poco::Dynamic::Var&);
template uint32_t numberValue<uint32_t>(const Poco::Dynamic::Var&);
template uint64_t numberValue<uint64_t>(const Poco::Dynamic::Var&);

bool tryParseInteger(const std::string& text, int& value)
{
    return trySigned(text, value);
}

bool tryParseUnsignedInteger(const std::string& text, unsigned int& value)
{
    return tryUnsigned(text, value);
}

bool tryParseHexNumber(const std::string& text, unsigned int& value)
{
    return tryHex(text, value);
}

bool hasHexPrefix(const std::string& text)
{
    return text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
}

} // namespace utility
} // namespace lumora
