#ifndef Lumora_Utility_HexNumber_INCLUDED
#define Lumora_Utility_HexNumber_INCLUDED

#include <string>

namespace lumora {
namespace utility {

/// Parses a hexadecimal number with or without a "0x"/"0X" prefix;
/// Poco::SyntaxException when the text is no such number (also when empty).
unsigned int parseHexNumber(const std::string& text);

} // namespace utility
} // namespace lumora

#endif
