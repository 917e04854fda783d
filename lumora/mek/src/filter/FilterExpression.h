#ifndef Mek_Filter_FilterExpression_INCLUDED
#define Mek_Filter_FilterExpression_INCLUDED

// The filter expression language: one line of comparisons over property keys
// joined by one conjunction, e.g. "tpdu.data_control_flag == 0 and tpdu.numbered == 0"
// or "control_field_2.hop_count in [0, 1, 2]". No parentheses, no quoting.
//
// Expressions come from files (the filter table of a telegram list) as well as
// from the user; parsing only ever builds filter objects: nothing of the text
// reaches SQL but as bound values. Stateless; any thread.

#include "filter/Filter.h"

#include <string>
#include <vector>

namespace mek {

/// The tree of the expression; its root's settings hold the whole text as
/// expression. Poco::Exception (code 0) with the error text on a syntax error.
AbstractFilter::Ptr parseFilterExpression(const std::string& expression);

/// Cut at blanks, trimmed, then "[", "]" and "," split off as tokens.
std::vector<std::string> tokenizeFilterExpression(const std::string& expression);
/// Appends the pieces of one blank-free token to tokens.
void splitFilterToken(const std::string& token, std::vector<std::string>& tokens);
/// The operator code of a token; Poco::Exception "Expression operator was not recognized <token>".
int32_t parseFilterOperator(const std::string& token);
/// The join state after a conjunction token (0 none, 1 and, 2 or).
int parseFilterConjunction(const std::string& token, int joinState);
/// An integer filter for operators up to ">=" with a decimal value, else a text filter.
AbstractFilter::Ptr createLeafFilter(const std::string& key, const std::string& value, int32_t op);

} // namespace mek

#endif
