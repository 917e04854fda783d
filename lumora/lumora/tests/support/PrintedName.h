#ifndef Lumora_Tests_Support_PrintedName_INCLUDED
#define Lumora_Tests_Support_PrintedName_INCLUDED

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace lumora {
namespace test {

/// Name generator for a parameterised suite whose case struct has a PrintTo:
/// the printed text with every run of other characters than letters and
/// digits turned into one '_', cut to 60 characters, then the row number
/// (so that rows with equal texts stay apart). Stable from listing to
/// listing; the PrintTo must not print raw bytes.
struct PrintedName
{
    template <class T>
    std::string operator()(const testing::TestParamInfo<T>& info) const
    {
        std::string name;
        for (const char c : testing::PrintToString(info.param))
        {
            if (std::isalnum(static_cast<unsigned char>(c)))
                name += c;
            else if (!name.empty() && name.back() != '_')
                name += '_';
        }
        name = name.substr(0, 60);
        if (!name.empty() && name.back() != '_')
            name += '_';
        return name + std::to_string(info.index);
    }
};

} // namespace test
} // namespace lumora

#endif
