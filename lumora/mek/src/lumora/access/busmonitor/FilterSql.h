#ifndef Mek_Busmonitor_FilterSql_INCLUDED
#define Mek_Busmonitor_FilterSql_INCLUDED

// Filters as SQL over a stored telegram list: one statement per filter that
// decides the undecided rows (is_filtered = 0) the filter matches.
//
// Keys and values of a filter (which may come from a file) never become SQL
// text: every one is a bound value. The comparisons give the answers of live
// filtering on the same telegrams: integer terms compare the stored text
// converted by the very conversion live filtering uses (SQL function
// mek_int), "like" is the filters' own byte-wise pattern test (mek_like), and
// text order is SQLite's binary order, which is the filters' byte order.
//
// Chains become balanced trees of their terms and long in-lists one bound
// JSON array, so that neither the depth of a statement nor its number of
// variables grows past SQLite's limits with the length of a filter.

#include "filter/Filter.h"

#include <QSqlDatabase>
#include <QVariantList>

#include <string>

namespace mek {

/// SQL text with its values for the "?" placeholders, in order.
struct SqlStatement
{
    std::string text;
    QVariantList values;
};

/// "=", "<>", "<", ">", "<=", ">=", "in", "not in", "like", "not like";
/// Poco::Exception "Expression Operator not supported" for other codes.
std::string sqlOperator(int32_t op);

/// "select telegram_id from telegram_prop where <condition of the tree>".
SqlStatement filterSubquery(const AbstractFilter& filter);

/// The delete (Drop) or update (Hide, Tag) statement of a filter root; the
/// update binds colour, bold, italic and visibility first.
SqlStatement filterStatement(const AbstractFilter& filter);

/// Installs mek_int and mek_like on the connection; false when the driver
/// does not hand out its SQLite handle.
bool registerFilterFunctions(const QSqlDatabase& database);

} // namespace mek

#endif
