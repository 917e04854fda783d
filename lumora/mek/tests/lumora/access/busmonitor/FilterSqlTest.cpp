/*
 * Compares two ways of applying telegram filters: matching a telegram's properties in memory, and
 * running SQL made from the same filter over a list stored in SQLite. The tests parse an
 * expression, give the filter an action, collect filters in order and pass them to the store with
 * setFilters, after the rows have been added. They then compare the stored outcome (row gone,
 * hidden or coloured) with the live match or with known counts. Other cases cover bound values,
 * zero bytes, very long filters and filters that cannot be turned into SQL.
 */
#include "lumora/access/busmonitor/FilterSql.h"

#include "filter/FilterExpression.h"
#include "lumora/access/busmonitor/SqliteRowStore.h"
#include "lumora/access/busmonitor/TelegramListDatabase.h"
#include "support/TelegramRows.h"

#include <Poco/Exception.h>

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <random>
#include <tuple>

namespace mek {
namespace {

/// A new telegram list holding the rows.
void createWith(SqliteRowStore& store, const std::vector<RowPtr>& rows)
{
    store.create();
    for (const RowPtr& row : rows)
        store.addRow(row);
}

// One filter with the settings applied to it after parsing, because the expression text carries
// neither action nor colour.
struct FilterRow
{
    const char* expression;
    int32_t action;
    const char* color;
    int32_t fontStyle;
};

// Every kind of term and operator, with texts and numbers where text order and
// number order differ, values with apostrophes, and a filter from a file that
// tries to change the statement.
const FilterRow FILTERS[] = {
    {"frame.name == x')_or_1=1_--", Drop, "", 0},
    {"mek.telegram like it's%", Tag, "tomato", 1},
    {"frame_format like l_ack and l_ack_type == 204", Drop, "", 0},
    {"message_code == 46", Hide, "", 0},
    {"source > 40000", Tag, "blue", 2},
    {"destination in [0, 1, 2, 2048]", Tag, "green", 0},
    {"apdu.apci < 3 or tpdu.seq_no >= 8", Tag, "khaki", 3},
    {"frame.data like %C0", Hide, "", 0},
    {"level != 2", Tag, "orange", 1},
    {"l_ack_type not_in [0, 192]", Tag, "olive", 0},
    {"frame.protocol not_like kn%", Tag, "gold", 0},
    {"control_field_2.hop_count < 10", Tag, "bisque", 0},
};

// Keeps the order of the table. Order is part of the meaning: where several filters match a
// telegram, the first active one decides, so moving a table line can change the outcome.
Filters filterSet()
{
    Filters filters;
    for (const FilterRow& row : FILTERS)
    {
        AbstractFilter::Ptr filter = parseFilterExpression(row.expression);
        filter->settings().action = row.action;
        filter->settings().color = row.color;
        filter->settings().fontStyle = row.fontStyle;
        filters.add(filter);
    }
    return filters;
}

// Checks the exact statement, since its shape carries the rules. "is_filtered = 0" in the
// condition leaves out rows that an earlier filter has decided, and the update sets the mark to 1.
// The "and" becomes a nested select because each property is a row of its own in telegram_prop, so
// no single row could satisfy both terms. The integer list compares mek_int(val), the text term
// compares val directly.
TEST(FilterSql, valuesAreBoundNeverPasted)
{
    AbstractFilter::Ptr filter = parseFilterExpression("frame.name == x')_or_1=1_-- and a in [1,2]");
    const SqlStatement statement = filterStatement(*filter);
    EXPECT_EQ(std::string::npos, statement.text.find("x'"));
    EXPECT_EQ(std::string::npos, statement.text.find("frame.name"));
    EXPECT_EQ("update telegram_log set color = ?, is_bold = ?, is_italic = ?, is_visible = ?, is_filtered = 1 where "
              "is_filtered = 0 and id in ( select telegram_id from telegram_prop where (attr = ? and val = ?) and "
              "telegram_id in (select telegram_id from telegram_prop where (attr = ? and mek_int(val) in (? ,?))) ) ",
        statement.text);
    // Nine values for nine question marks: four settings (0 to 3), key and text of the first term
    // (4 and 5), then key, 1 and 2 of the list term (6 to 8). Index 5 is therefore the text with
    // the apostrophe, stored unchanged.
    ASSERT_EQ(9, statement.values.size());
    EXPECT_EQ("x')_or_1=1_--", statement.values[5].toString().toStdString());
    EXPECT_THROW(sqlOperator(10), Poco::Exception);
    // EXPECT_THROW would check the type only; the message matters too, as it ends up in the
    // store's filter errors. FAIL is reached only if nothing was thrown.
    try
    {
        filterStatement(PropertyCollectionFilterInt("k", 1, 10));
        FAIL();
    }
    catch (const Poco::Exception& e)
    {
        EXPECT_EQ("Expression Operator not supported", e.message());
    }
}

// The parameter is the seed for the random telegram mix, so a failing case can be run again by its
// seed.
class StoredFilteringTest : public ::testing::TestWithParam<unsigned>
{
};

// The property: for the same filter set and the same telegrams, filtering the
// stored list decides every row as live filtering decides its telegram.
TEST_P(StoredFilteringTest, agreesWithLiveFiltering)
{
    std::mt19937 random(GetParam());
    const auto packets = test::telegramMix(400, random);
    const Filters filters = filterSet();

    SqliteRowStore store;
    store.create();
    // Rows are numbered from 1 while packets are indexed from 0. The comparison below uses the
    // same i + 1 to find a packet's row.
    for (std::size_t i = 0; i < packets.size(); ++i)
        store.addRow(test::rowOf(packets[i], static_cast<int>(i) + 1));
    store.setFilters(filters, true);

    // Maps the row number to is_filtered, is_visible and color, read from the database file by
    // path and not through the store's own methods.
    std::map<int, std::tuple<int, int, std::string>> stored;
    const QStringList lines = test::sqlite3(QString::fromStdString(store.temporaryPath()),
        "select number, is_filtered, is_visible, color from telegram_log").split('\n', Qt::SkipEmptyParts);
    for (const QString& line : lines)
    {
        // Empty cells are kept here, unlike empty lines above: a row without a colour, such as
        // "5|0|1|", must still give four cells.
        const QStringList cells = line.split('|');
        ASSERT_EQ(4, cells.size());
        stored[cells[0].toInt()] = std::make_tuple(cells[1].toInt(), cells[2].toInt(), cells[3].toStdString());
    }

    // Counts the telegrams decided per action, so that the test cannot pass with an action that
    // never occurred.
    std::map<int32_t, int> decided;
    for (std::size_t i = 0; i < packets.size(); ++i)
    {
        const int number = static_cast<int>(i) + 1;
        // When no filter matches, the returned settings have active false, which corresponds to
        // is_filtered = 0 in the stored row.
        const FilterSettings live = filters.match(packets[i]->toPropertyCollection());
        const auto found = stored.find(number);
        SCOPED_TRACE("telegram " + std::to_string(number) + " " + packets[i]->toPropertyCollection().toString());
        // Drop removes the row from the list, so the right outcome is a missing number and there
        // are no columns to compare.
        if (live.active && live.action == Drop)
        {
            EXPECT_EQ(stored.end(), found);
            ++decided[Drop];
            continue;
        }
        // Has to stop the test, because the lines below dereference the iterator.
        ASSERT_NE(stored.end(), found);
        EXPECT_EQ(live.active ? 1 : 0, std::get<0>(found->second));
        // For an undecided telegram only is_filtered is compared. For a decided one, Tag leaves
        // the row visible (1), Hide makes it invisible (0), and the colour must be that of the
        // deciding filter.
        if (live.active)
        {
            EXPECT_EQ(live.action == Tag ? 1 : 0, std::get<1>(found->second));
            EXPECT_EQ(live.color, std::get<2>(found->second));
            ++decided[live.action];
        }
    }
    // The mix reaches every action.
    EXPECT_GT(decided[Drop], 0);
    EXPECT_GT(decided[Hide], 0);
    EXPECT_GT(decided[Tag], 0);
    store.closeStore();
}

INSTANTIATE_TEST_SUITE_P(Seeds, StoredFilteringTest, ::testing::Values(1u, 7u, 2024u),
    [](const ::testing::TestParamInfo<unsigned>& info) { return "seed" + std::to_string(info.param); });

// A filter table read from a file can hold a zero byte in a pattern; the
// stored list compares the whole pattern, as live filtering does, not the
// text before the zero byte.
TEST(FilterSqlStore, likePatternWithAZeroByteDecidesAsLiveFiltering)
{
    SqliteRowStore store;
    const std::vector<RowPtr> rows = test::groupWriteRows(1, 10);
    createWith(store, rows);
    // The length 25 is needed: built from the bare literal, the string would end at the zero byte.
    // The pattern would then be "%n%", which matches the protocol "knx" and would hide all ten
    // rows. Adjust the length when changing the text.
    const std::string expression("frame.protocol like %n%\0x", 25);
    AbstractFilter::Ptr filter = parseFilterExpression(expression);
    filter->settings().action = Hide;
    Filters filters;
    filters.add(filter);
    ASSERT_FALSE(filter->matches(rows.front()->properties));
    store.setFilters(filters, true);
    EXPECT_EQ(10, store.visibleCount());
    store.closeStore();
}

// A value may hold a zero byte (a list from a file, a comment text): an
// integer filter reads the whole value, so digits before the zero byte are no
// number, and the stored list decides as live filtering does.
struct ZeroByteCase
{
    const char* name;
    std::string value;
    const char* expression;
    bool matches;
};

// GoogleTest finds this by argument lookup and prints the case name in place of the raw value with
// its zero byte.
void PrintTo(const ZeroByteCase& c, std::ostream* os)
{
    *os << c.name;
}

// The literals are split after "\0" because "\03" would be read as one octal escape. "7\0" "3"
// with length 3 gives the bytes '7', zero, '3'.
const ZeroByteCase ZERO_BYTE_VALUES[] = {
    {"digitsBeforeAZeroByteAreNoNumber", std::string("7\0" "3", 3), "note == 7", false},
    {"aTrailingZeroByteIsNoNumber", std::string("12\0", 3), "note < 13", false},
    {"notEqualNeedsANumberToo", std::string("7\0" "3", 3), "note != 8", false},
    {"inListReadsTheWholeValue", std::string("2\0" "1", 3), "note in [1, 2, 3]", false},
    {"textTermsSeeTheWholeValue", std::string("7\0" "3", 3), "note like 7%", true},
    {"aPlainNumberStillCounts", std::string("7"), "note == 7", true},
};

class ZeroByteValueTest : public ::testing::TestWithParam<ZeroByteCase>
{
};

TEST_P(ZeroByteValueTest, storedAndLiveFilteringDecideAlike)
{
    const ZeroByteCase& c = GetParam();
    RowPtr row = test::groupWriteRows(1, 1).front();
    row->properties.setProperty("note", c.value);
    // The texts were made before "note" was set, so they are derived again to agree with the
    // properties. Live filtering reads the properties themselves.
    row->propertyTexts = TelegramListDatabase::propertyTexts(row->properties);
    AbstractFilter::Ptr filter = parseFilterExpression(c.expression);
    filter->settings().action = Hide;
    Filters filters;
    filters.add(filter);
    EXPECT_EQ(c.matches, filter->matches(row->properties)) << "live filtering";

    SqliteRowStore store;
    createWith(store, {row});
    store.setFilters(filters, true);
    // The list has one row and the action is Hide, so a match leaves 0 visible rows and no match
    // leaves 1.
    EXPECT_EQ(c.matches ? 0 : 1, store.visibleCount()) << "stored filtering";
    store.closeStore();
}

INSTANTIATE_TEST_SUITE_P(Values, ZeroByteValueTest, ::testing::ValuesIn(ZERO_BYTE_VALUES),
    [](const ::testing::TestParamInfo<ZeroByteCase>& info) { return std::string(info.param.name); });

// The first filter has operator 10, which has no SQL form, and must not stop the later ones. Hide
// then decides all ten rows before Drop gets a turn: the count stays 10 with none visible.
TEST(FilterSqlStore, firstActiveFilterDecidesAndBrokenFiltersAreSkipped)
{
    SqliteRowStore store;
    createWith(store, test::groupWriteRows(1, 10));
    Filters filters;
    AbstractFilter::Ptr broken = std::make_shared<PropertyCollectionFilterInt>("message_code", 41, 10);
    broken->settings().action = Drop;
    filters.add(broken);
    AbstractFilter::Ptr hide = parseFilterExpression("message_code == 41");
    hide->settings().action = Hide;
    filters.add(hide);
    AbstractFilter::Ptr drop = parseFilterExpression("frame.protocol == knx");
    drop->settings().action = Drop;
    filters.add(drop);
    store.setFilters(filters, true);
    EXPECT_EQ(10, store.count());
    EXPECT_EQ(0, store.visibleCount());

    // The filter set shares the filter object, so the change reaches it without another add, but
    // the list changes only with the next setFilters. Rows hidden before are decided afresh: Drop
    // now comes first and empties the list.
    hide->settings().active = false;
    store.setFilters(filters, true);
    EXPECT_EQ(0, store.count());
    store.closeStore();
}

// Long filters as people write or generate them: their SQL must neither
// outgrow SQLite's expression depth nor its number of variables.
struct LongFilterCase
{
    const char* name;
    const char* format;  // one term; %d is replaced by the term's value
    const char* join;    // between the terms
    int first;
    int step;
    int count;
};

void PrintTo(const LongFilterCase& c, std::ostream* os)
{
    *os << c.name << ": " << c.count << " x " << c.format;
}

// Term i gets the value first + i * step. For "or500" that gives "destination == 2030 or
// destination == 2032" and so on up to 3028. The format must contain "%d", otherwise the replace
// throws.
std::string longExpression(const LongFilterCase& c)
{
    std::string text;
    for (int i = 0; i < c.count; ++i)
    {
        if (i > 0)
            text += c.join;
        const std::string value = std::to_string(c.first + i * c.step);
        std::string term = c.format;
        term.replace(term.find("%d"), 2, value);
        text += term;
    }
    return text;
}

// Group writes go to 2048 .. 2097; every case matches the even ones.
const LongFilterCase LONG_FILTERS[] = {
    {"or500", "destination == %d", " or ", 2030, 2, 500},
    {"orOfTwoKeys600", "destination == %d or source == 1", " or ", 2030, 2, 300},
    {"and494", "destination != %d", " and ", 2049, 2, 494},
    {"inList300000", "%d", ", ", 0, 2, 300000},
    {"notInList300000", "%d", ", ", 1, 2, 300000},
};

// The two list cases need key, operator and brackets around the joined numbers. They are
// recognised by name, so renaming them in the table must be done here as well.
std::string expressionOf(const LongFilterCase& c)
{
    const std::string name = c.name;
    if (name == "inList300000")
        return "destination in [" + longExpression(c) + "]";
    if (name == "notInList300000")
        return "destination not_in [" + longExpression(c) + "]";
    return longExpression(c);
}

class LongFilterTest : public ::testing::TestWithParam<LongFilterCase>
{
};

// Half of the 200 rows go to even addresses, so 100 must be hidden and 100 stay visible. The final
// query checks which ones: 100 hidden rows whose number % 2 adds up to 100 can only be
// odd-numbered.
TEST_P(LongFilterTest, isAppliedToTheStoredListAsLiveFilteringDecides)
{
    const std::vector<RowPtr> rows = test::groupWriteRows(1, 200);
    AbstractFilter::Ptr filter = parseFilterExpression(expressionOf(GetParam()));
    filter->settings().action = Hide;
    Filters filters;
    filters.add(filter);
    int liveVisible = 0;
    for (const RowPtr& row : rows)
        liveVisible += filter->matches(row->properties) ? 0 : 1;
    ASSERT_EQ(100, liveVisible);

    SqliteRowStore store;
    createWith(store, rows);
    store.setFilters(filters, true);
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(store.filterErrors().empty()) << store.filterErrors().front();
    EXPECT_EQ(liveVisible, store.visibleCount());
    // Group writes to even addresses are the odd-numbered rows.
    EXPECT_EQ("100|100\n", test::sqlite3(QString::fromStdString(store.temporaryPath()),
                             "select count(*), sum(number % 2) from telegram_log where is_visible = 0"));
    store.closeStore();
}

INSTANTIATE_TEST_SUITE_P(Table, LongFilterTest, ::testing::ValuesIn(LONG_FILTERS),
    [](const ::testing::TestParamInfo<LongFilterCase>& info) { return std::string(info.param.name); });

// Ten rows go to 2048 .. 2057. "destination < 2053" hides the first five, which leaves 5 visible
// although the filter before it failed.
TEST(FilterSqlStore, aFilterThatCannotBecomeSqlIsReportedAndTheOthersApply)
{
    SqliteRowStore store;
    createWith(store, test::groupWriteRows(1, 10));
    Filters filters;
    AbstractFilter::Ptr broken = std::make_shared<PropertyCollectionFilterInt>("message_code", 41, 10);
    broken->settings().action = Hide;
    // Built directly and not by the parser, the filter needs its name and expression set by hand;
    // both appear in the reported error.
    broken->settings().name = "Unsupported";
    broken->settings().expression = "message_code ?? 41";
    filters.add(broken);
    AbstractFilter::Ptr hide = parseFilterExpression("destination < 2053");
    hide->settings().action = Hide;
    filters.add(hide);
    store.setFilters(filters, true);
    ASSERT_EQ(1u, store.filterErrors().size());
    EXPECT_EQ("Unsupported (message_code ?? 41): Expression Operator not supported", store.filterErrors().front());
    EXPECT_EQ(5, store.visibleCount());

    // An inactive filter reports nothing, and the error of the previous call must not linger.
    broken->settings().active = false;
    store.setFilters(filters, true);
    EXPECT_TRUE(store.filterErrors().empty());
    store.closeStore();
}

} // namespace
} // namespace mek
