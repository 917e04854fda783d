#include "utility/HexNumber.h"

#include <Poco/Exception.h>
#include <Poco/NumberParser.h>

namespace lumora {
namespace utility {

unsigned int parseHexNumber(const std::string& text)
{
    std::string digits = text;
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X'))
        digits.erase(0, 2);
    // The parser would take a sign or a second prefix; a hex number has neither.
    if (digits.empty() || digits.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        throw Poco::SyntaxException("Not a valid hexadecimal integer", text);
    return Poco::NumberParser::parseHex(digits);
}

} // namespace utility
} // namespace lumora
