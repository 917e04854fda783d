#include "lumora/access/busmonitor/FilterSql.h"

#include "core/MekConstants.h"

#include <Poco/Exception.h>

#include <QSqlDriver>
#include <QVariant>

#include <sqlite3.h>

namespace mek {

namespace {

const std::string& LOG_TABLE = TELEGRAM_LOG_TABLE;
const std::string& PROPERTY_TABLE = TELEGRAM_PROP_TABLE;
const std::string& KEY_COLUMN = TELEGRAM_PROP_ATTR_COLUMN;
const std::string& VALUE_COLUMN = TELEGRAM_PROP_VAL_COLUMN;

// A term that no row meets: what live filtering answers for an operator that
// does not apply to the term's kind, an inactive term or an empty chain.
const char* const NEVER = "(0)";

// In-lists longer than this bind one JSON array instead of one value each.
const std::size_t BOUND_LIST_LIMIT = 64;

std::string termHead()
{
    return "(" + KEY_COLUMN + " = ? and ";
}

std::string intTerm(const PropertyCollectionFilterInt& term, QVariantList& values)
{
    const std::string op = sqlOperator(term.op());
    if (term.op() > GreaterEqual)
        return NEVER;
    values << QString::fromStdString(term.key()) << term.value();
    return termHead() + "mek_int(" + VALUE_COLUMN + ") " + op + " ?)";
}

std::string strTerm(const PropertyCollectionFilterStr& term, QVariantList& values)
{
    const std::string op = sqlOperator(term.op());
    if (term.op() == In || term.op() == NotIn)
        return NEVER;
    values << QString::fromStdString(term.key()) << QString::fromStdString(term.value());
    if (term.op() == Like)
        return termHead() + "mek_like(" + VALUE_COLUMN + ", ?))";
    if (term.op() == NotLike)
        return termHead() + "not mek_like(" + VALUE_COLUMN + ", ?))";
    return termHead() + VALUE_COLUMN + " " + op + " ?)";
}

std::string inListTerm(const InListFilterInt& term, QVariantList& values)
{
    const std::string op = sqlOperator(term.op());
    if (term.op() != In && term.op() != NotIn)
        return NEVER;
    if (term.values().empty())
    {
        if (term.op() == In)
            return NEVER;
        values << QString::fromStdString(term.key());
        return termHead() + "mek_int(" + VALUE_COLUMN + ") is not null)";
    }
    values << QString::fromStdString(term.key());
    if (term.values().size() > BOUND_LIST_LIMIT)
    {
        // One bound JSON array instead of a variable per value: a list of any
        // length stays within SQLite's limit of variables.
        std::string array = "[";
        for (int32_t value : term.values())
        {
            if (array.size() > 1)
                array += ",";
            array += std::to_string(value);
        }
        values << QString::fromStdString(array + "]");
        return termHead() + "mek_int(" + VALUE_COLUMN + ") " + op + " (select value from json_each(?)))";
    }
    std::string list;
    for (int32_t value : term.values())
    {
        list += list.empty() ? "?" : " ,?";
        values << value;
    }
    return termHead() + "mek_int(" + VALUE_COLUMN + ") " + op + " (" + list + "))";
}

std::string condition(const AbstractFilter& filter, QVariantList& values);

std::string subqueryOf(const std::string& conditionText)
{
    return "select telegram_id from " + PROPERTY_TABLE + " where " + conditionText;
}

// terms[first, last) joined by the conjunction as a balanced tree, so that the
// depth of the expression grows with the logarithm of the number of terms,
// not with the number: SQLite refuses expressions deeper than 1000. The terms
// keep their order, and so do the values bound to them.
std::string balanced(const std::vector<std::string>& terms, std::size_t first, std::size_t last,
    const std::string& conjunction)
{
    if (last - first == 1)
        return terms[first];
    const std::size_t middle = first + (last - first) / 2;
    auto part = [&](std::size_t from, std::size_t to) {
        const std::string text = balanced(terms, from, to, conjunction);
        return to - from == 1 ? text : "(" + text + ")";
    };
    return part(first, middle) + conjunction + part(middle, last);
}

// A telegram meets an "and" chain when each term is met by one of its
// property rows, an "or" chain when one term is.
std::string chainCondition(const FilterChain& chain, QVariantList& values)
{
    const bool isAnd = dynamic_cast<const FilterAnd*>(&chain) != nullptr;
    std::vector<std::string> terms;
    for (const auto& member : chain.filters())
    {
        const std::string term = condition(*member, values);
        if (isAnd && !terms.empty())
            terms.push_back("telegram_id in (" + subqueryOf(term) + ")");
        else
            terms.push_back(term);
    }
    if (terms.empty())
        return NEVER;
    return balanced(terms, 0, terms.size(), isAnd ? " and " : " or ");
}

std::string termCondition(const AbstractFilter& term, QVariantList& values)
{
    if (auto intFilter = dynamic_cast<const PropertyCollectionFilterInt*>(&term))
        return intTerm(*intFilter, values);
    if (auto strFilter = dynamic_cast<const PropertyCollectionFilterStr*>(&term))
        return strTerm(*strFilter, values);
    if (auto listFilter = dynamic_cast<const InListFilterInt*>(&term))
        return inListTerm(*listFilter, values);
    throw Poco::Exception("Unable to generate filter subquery: Filter is not int or str");
}

std::string condition(const AbstractFilter& filter, QVariantList& values)
{
    if (!filter.settings().active)
        return NEVER;
    if (auto chain = dynamic_cast<const FilterChain*>(&filter))
        return "telegram_id in (" + subqueryOf(chainCondition(*chain, values)) + ")";
    return termCondition(filter, values);
}

// The whole text of an argument: a value or pattern may hold a zero byte (a
// filter table from a file), and live filtering compares the whole text.
std::string textOf(sqlite3_value* value)
{
    const unsigned char* text = sqlite3_value_text(value);
    return std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(sqlite3_value_bytes(value)));
}

// mek_int(text): the integer live filtering reads from the same value, or NULL.
void sqlInt(sqlite3_context* context, int, sqlite3_value** arguments)
{
    int32_t value = 0;
    if (sqlite3_value_text(arguments[0]) && filterIntValue(Poco::Dynamic::Var(textOf(arguments[0])), value))
        sqlite3_result_int(context, value);
    else
        sqlite3_result_null(context);
}

// mek_like(text, pattern): the filters' own pattern test.
void sqlLike(sqlite3_context* context, int, sqlite3_value** arguments)
{
    if (!sqlite3_value_text(arguments[0]) || !sqlite3_value_text(arguments[1]))
    {
        sqlite3_result_null(context);
        return;
    }
    sqlite3_result_int(context, PropertyCollectionFilterStr::like(textOf(arguments[0]), textOf(arguments[1])));
}

} // namespace

std::string sqlOperator(int32_t op)
{
    static const char* const OPERATORS[] = {"=", "<>", "<", ">", "<=", ">=", "in", "not in", "like", "not like"};
    if (op < Equal || op > NotLike)
        throw Poco::Exception("Expression Operator not supported");
    return OPERATORS[op];
}

SqlStatement filterSubquery(const AbstractFilter& filter)
{
    SqlStatement statement;
    const std::string conditionText = dynamic_cast<const FilterChain*>(&filter)
        ? chainCondition(static_cast<const FilterChain&>(filter), statement.values)
        : termCondition(filter, statement.values);
    statement.text = subqueryOf(conditionText);
    return statement;
}

SqlStatement filterStatement(const AbstractFilter& filter)
{
    const SqlStatement subquery = filterSubquery(filter);
    const FilterSettings& settings = filter.settings();
    SqlStatement statement;
    if (settings.action == Drop)
    {
        statement.text = "delete from " + LOG_TABLE + " where is_filtered = 0 and id in ( " + subquery.text
            + " ) ";
        statement.values = subquery.values;
        return statement;
    }
    statement.text = "update " + LOG_TABLE
        + " set color = ?, is_bold = ?, is_italic = ?, is_visible = ?, is_filtered = 1 where is_filtered = 0 and id in ( "
        + subquery.text + " ) ";
    statement.values << QString::fromStdString(settings.color) << (settings.fontStyle & 1)
                     << ((settings.fontStyle >> 1) & 1) << (settings.action == Tag ? 1 : 0);
    statement.values << subquery.values;
    return statement;
}

bool registerFilterFunctions(const QSqlDatabase& database)
{
    const QVariant handle = database.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return false;
    sqlite3* connection = *static_cast<sqlite3* const*>(handle.data());
    if (!connection)
        return false;
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    return sqlite3_create_function(connection, "mek_int", 1, flags, nullptr, sqlInt, nullptr, nullptr) == SQLITE_OK
        && sqlite3_create_function(connection, "mek_like", 2, flags, nullptr, sqlLike, nullptr, nullptr) == SQLITE_OK;
}

} // namespace mek
