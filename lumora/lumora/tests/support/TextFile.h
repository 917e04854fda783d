#ifndef Lumora_Tests_TextFile_INCLUDED
#define Lumora_Tests_TextFile_INCLUDED

#include <fstream>
#include <sstream>
#include <string>

namespace lumora {
namespace test {

/// The whole content of a file as bytes; empty when it cannot be read.
inline std::string readText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

/// Writes text as the whole content of a file, replacing what was there.
inline void writeText(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

} // namespace test
} // namespace lumora

#endif
