#ifndef Lumora_Utility_NumberText_INCLUDED
#define Lumora_Utility_NumberText_INCLUDED

#include <cstdint>
#include <string>

namespace Poco {
namespace Dynamic {
class Var;
}
} // namespace Poco

namespace lumora {
namespace utility {

// Numbers read from text that a user, a file or a peer gives. The text is the
// number and nothing else: decimal digits (a leading "-" for the signed
// forms), or hexadecimal digits with or without a "0x"/"0X" prefix. A sign
// where none belongs, a blank, a thousands separator, an empty text or a
// value outside the type's range is a Poco::SyntaxException with the number
// parser's text ("Not a valid integer", "Not a valid unsigned integer",
// "Not a valid hexadecimal integer") and the whole text as its argument, so
// that "1,0" never reads as 10 and "+1.1.5" never as an address.

int parseInteger(const std::string& text);
int64_t parseInteger64(const std::string& text);
unsigned int parseUnsignedInteger(const std::string& text);
uint64_t parseUnsignedInteger64(const std::string& text);
unsigned int parseHexNumber(const std::string& text);
uint64_t parseHexNumber64(const std::string& text);

/// The text as a number of the integer type T (int8_t to int64_t, uint8_t to
/// uint64_t), read as parseInteger64 or parseUnsignedInteger64 read it; a
/// value beyond T is refused with the same exception.
template <typename T>
T parseNumber(const std::string& text);

/// The number a value holds, as T (types as for parseNumber): a text, as
/// every value of a stored telegram list is, through parseNumber; any other
/// value through its own conversion (Poco::RangeException beyond T), as the
/// values of a live telegram are. A stored list shows what the live one did.
template <typename T>
T numberValue(const Poco::Dynamic::Var& value);

/// As parseInteger, false instead of the exception.
bool tryParseInteger(const std::string& text, int& value);
/// As parseUnsignedInteger, false instead of the exception.
bool tryParseUnsignedInteger(const std::string& text, unsigned int& value);

/// As parseHexNumber, false instead of the exception.
bool tryParseHexNumber(const std::string& text, unsigned int& value);

/// True when the text starts with "0x" or "0X" (a number meant as hexadecimal).
bool hasHexPrefix(const std::string& text);

} // namespace utility
} // namespace lumora

#endif
