#ifndef Mek_Busmonitor_AbbreviationHolder_INCLUDED
#define Mek_Busmonitor_AbbreviationHolder_INCLUDED

#include <map>
#include <string>

namespace mek {

/// Short forms of KNX terms for the narrow bus-monitor columns: frame names,
/// field labels, additional-info types, property names and single words.
///
/// One process-wide table, filled once by the constructor and only read
/// afterwards, so lookups take no lock and run on any thread.
class AbbreviationHolder
{
public:
    /// The process-wide holder, created on the first call under a mutex.
    static AbbreviationHolder& instance();

    virtual ~AbbreviationHolder();

    /// The short form of a whole term; otherwise the term word by word (a word
    /// runs up to the next upper-case letter after its first character), each
    /// word shortened when the table holds it. Case-sensitive.
    std::string getAbbreviation(const std::string& term) const;

private:
    AbbreviationHolder();
    AbbreviationHolder(const AbbreviationHolder&) = delete;
    AbbreviationHolder& operator=(const AbbreviationHolder&) = delete;

    std::map<std::string, std::string> _abbreviations;
};

} // namespace mek

#endif
