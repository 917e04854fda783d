#ifndef Lumora_Test_HexBytes_INCLUDED
#define Lumora_Test_HexBytes_INCLUDED

#include <cstdint>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace lumora {
namespace test {

/// Bytes from a text of hex pairs separated by blanks ("06 10 02 01");
/// std::invalid_argument for anything else.
inline std::vector<uint8_t> hexBytes(const std::string& text)
{
    std::vector<uint8_t> bytes;
    std::istringstream in(text);
    std::string pair;
    while (in >> pair)
    {
        if (pair.size() != 2 || pair.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
            throw std::invalid_argument("not a hex byte: " + pair);
        bytes.push_back(static_cast<uint8_t>(std::stoul(pair, nullptr, 16)));
    }
    return bytes;
}

} // namespace test
} // namespace lumora

#endif
