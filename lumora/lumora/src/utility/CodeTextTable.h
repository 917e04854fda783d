#ifndef Lumora_Utility_CodeTextTable_INCLUDED
#define Lumora_Utility_CodeTextTable_INCLUDED

#include <cstddef>

namespace lumora {
namespace utility {

/// Lookups in the constant code → text tables of the KNX and object-server
/// text functions. Pure; never throw.

/// One row of a sparse table: a code and its text.
struct CodeText
{
    unsigned int code;
    const char* text;
};

/// The text of the first row with the code, or the fallback.
template <std::size_t N>
const char* findCodeText(const CodeText (&table)[N], unsigned int code, const char* fallback)
{
    for (const CodeText& row : table)
        if (row.code == code)
            return row.text;
    return fallback;
}

/// Texts of the codes 0 to N - 1 by index; the fallback for any larger code.
template <std::size_t N>
const char* indexedText(const char* const (&texts)[N], unsigned int code, const char* fallback)
{
    return code < N ? texts[code] : fallback;
}

} // namespace utility
} // namespace lumora

#endif
