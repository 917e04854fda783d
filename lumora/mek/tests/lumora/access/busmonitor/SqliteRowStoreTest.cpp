/*
 * Exercises a telegram store that gathers rows in memory and lets a writer thread put them into a
 * temporary SQLite file in batches. Most tests add numbered rows, wait with eventually() until the
 * writer has caught up, then compare the store's answers with what the sqlite3 helper reads from
 * the file. The hundredth waiting row wakes the writer; smaller remainders are written by a close,
 * a save or an applied filter set. Failures are provoked from outside, by renaming a table, by
 * packets that throw when described, or by killing a capturing child process. Hooks and error
 * handlers run on the writer thread, so the state they touch is guarded by a mutex or is atomic.
 */
#include "lumora/access/busmonitor/SqliteRowStore.h"

#include "access/core/KnxPacket.h"
#include "filter/FilterExpression.h"
#include "support/CemiTelegrams.h"
#include "support/Eventually.h"
#include "support/LogCapture.h"
#include "support/TelegramRows.h"

#include <Poco/Exception.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <iostream>
#include <memory>
#include <new>
#include <ostream>
#include <thread>
#include <vector>

namespace mek {
namespace {

using lumora::test::eventually;
using test::groupWriteRows;

// Gives each test an open, empty store and a scratch folder for the files it saves.
class SqliteRowStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal assertion here makes gtest skip the test body, so no test runs without its
        // scratch folder.
        ASSERT_TRUE(dir.isValid());
        store.create();
    }

    // Rows go in one at a time, as in a capture, so the writer may start in the middle of a long
    // vector.
    void add(const std::vector<RowPtr>& rows)
    {
        for (const RowPtr& row : rows)
            store.addRow(row);
    }

    QString file(const char* name) const { return dir.filePath(name); }

    // Declared before the store and therefore destroyed after it: the folder is still there while
    // the store shuts down.
    QTemporaryDir dir;
    SqliteRowStore store;
};

TEST_F(SqliteRowStoreTest, writesInBatchesOfAHundredAndTheRestOnClose)
{
    // The writer starts a batch only when asked to; each start records how
    // many rows were waiting, so an early start on 99 rows would show.
    auto waiting = std::make_shared<std::vector<int>>();
    auto waitingMutex = std::make_shared<std::mutex>();
    store.setWriterHook([this, waiting, waitingMutex] {
        // The count is taken before the test's own mutex is locked, so the hook does not call into
        // the store while holding it.
        const int pending = store.pendingCount();
        std::lock_guard<std::mutex> lock(*waitingMutex);
        waiting->push_back(pending);
    });
    add(groupWriteRows(1, 99));
    // count() covers written rows and pendingCount() the waiting ones, so 99 rows, one short of a
    // batch, show as 0 and 99.
    EXPECT_EQ(0, store.count());
    EXPECT_EQ(99, store.pendingCount());
    add(groupWriteRows(100, 1));
    EXPECT_TRUE(eventually([&]() { return store.count() == 100; }));
    {
        std::lock_guard<std::mutex> lock(*waitingMutex);
        EXPECT_EQ(std::vector<int>{100}, *waiting) << "one batch, started when the hundredth row arrived";
    }
    store.setWriterHook(std::function<void()>());
    add(groupWriteRows(101, 5));
    // The path is fetched while the store is open; the file is still readable under it after the
    // close.
    const QString path = QString::fromStdString(store.temporaryPath());
    store.closeStore();
    // The hundred rows of the batch and the five waiting at the close make 105, and the highest
    // number 105 shows that the last row arrived too.
    EXPECT_EQ("105|105\n", test::sqlite3(path, "select count(*), max(number) from telegram_log"));
}

TEST_F(SqliteRowStoreTest, sequentialUntilAHiddenRowOrAGap)
{
    // Numbers 1 to 100 without a gap let a row be found by position alone: index 41 is number 42,
    // and the row map stays empty.
    add(groupWriteRows(1, 100));
    ASSERT_TRUE(eventually([&]() { return store.writtenCount() == 100; }));
    EXPECT_TRUE(store.isSequential());
    EXPECT_EQ(0u, store.rowMapSize());
    EXPECT_EQ(42, store.row(41)->number);

    std::vector<RowPtr> rows = groupWriteRows(101, 100);
    // The vector starts at number 101, so index 10 is number 111 and index 20 was number 121
    // before it became 500.
    rows[10]->isVisible = false;   // number 111 hidden by a filter
    rows[10]->isFiltered = true;
    rows[20]->number = 500;        // a gap
    add(rows);
    ASSERT_TRUE(eventually([&]() { return store.writtenCount() == 200; }));
    EXPECT_FALSE(store.isSequential());
    // Once the sequence breaks, the map holds one entry for each visible row: 200 written less the
    // hidden one gives 199, while count() still includes it.
    EXPECT_EQ(199u, store.rowMapSize());
    EXPECT_EQ(199, store.visibleCount());
    EXPECT_EQ(200, store.count());
    EXPECT_EQ(112, store.row(110)->number);   // from the block
    // Indexes 0 to 109 are numbers 1 to 110. With 111 hidden, later indexes are shifted by one
    // more: index 110 is 112, index 119 would be 121 but was renumbered to 500, and index 198 is
    // 200.
    EXPECT_EQ(110, store.readRow(109)->number);
    EXPECT_EQ(112, store.readRow(110)->number);
    EXPECT_EQ(500, store.readRow(119)->number);
    EXPECT_EQ(200, store.readRow(198)->number);
    // The 199 visible rows end at index 198. With a row map in use, an index past the end throws;
    // the sequential store in the next test returns null for one.
    EXPECT_THROW(store.readRow(199), std::out_of_range);
    lumora::utility::PropertyCollection properties;
    EXPECT_THROW(store.readProperties(199, properties), std::out_of_range);
}

TEST_F(SqliteRowStoreTest, rowsReadBackCarryTheirPropertiesAsTexts)
{
    add(groupWriteRows(1, 100));
    // Applying the same filters with true writes what is waiting and empties the block, so the
    // properties read below come from the file and not from the packets.
    store.setFilters(store.filters(), true);
    lumora::utility::PropertyCollection properties;
    store.properties(0, properties);
    EXPECT_EQ("knx", properties.getPropertyString("frame.protocol"));
    EXPECT_EQ(std::string("41"), properties.getProperty("message_code").convert<std::string>());
    // Values come back from the file as text whatever they were before, so callers must convert
    // them, as the line above does.
    EXPECT_TRUE(properties.getProperty("message_code").isString());
    store.setLoadProperties(true);
    // With loading switched on, readRow() fills in the row's properties itself, without a separate
    // readProperties() call.
    EXPECT_FALSE(store.readRow(5)->properties.isEmpty());
    EXPECT_EQ(nullptr, store.readRow(1000));
    // The list is passed in with an entry to show that propertyNames() appends and keeps what the
    // caller already has.
    std::vector<std::string> names{"first"};
    store.propertyNames(names);
    EXPECT_EQ("first", names.front());
    EXPECT_GT(names.size(), 10u);
}

TEST_F(SqliteRowStoreTest, recentRowsComeFromTheBlockAndMissingRowsAreNotCached)
{
    // Five rows are too few to wake the writer, so they can only come from memory and count()
    // stays 0.
    add(groupWriteRows(1, 5));
    EXPECT_EQ(3, store.row(2)->number);       // from the block, not yet written
    EXPECT_EQ(0, store.count());
    store.setFilters(store.filters(), true);  // written, block emptied
    EXPECT_EQ(nullptr, store.row(5));         // not stored yet
    add(groupWriteRows(6, 1));
    EXPECT_EQ(6, store.row(5)->number);       // from the block
    store.setFilters(store.filters(), true);
    EXPECT_EQ(6, store.row(5)->number);       // from the file: the earlier miss was not cached
}

TEST(RowBlockTest, keepsAtMostAThousandRowsAndTrimsAnEighth)
{
    RowBlock block;
    // One row more than the limit of 1000 triggers a single trim of 1000 / 8 = 125 rows: 1001 -
    // 125 = 876 remain.
    std::vector<RowPtr> rows = groupWriteRows(1, 1001);
    for (const RowPtr& row : rows)
        block.append(row);
    EXPECT_EQ(876, block.size());
    // The base index is the list position of the oldest row kept. Positions 0 to 124 are gone and
    // give null, and position 125 holds number 126.
    EXPECT_EQ(125, block.baseIndex());
    EXPECT_EQ(nullptr, block.at(124));
    EXPECT_EQ(126, block.at(125)->number);
    block.clear();
    // Clearing also resets the base, so the next row appended is at position 0 again.
    EXPECT_EQ(0, block.baseIndex());
}

TEST_F(SqliteRowStoreTest, savedFileHasTheFormatAndOpeningNeverChangesIt)
{
    Filters filters;
    filters.add(parseFilterExpression("frame_format like l_ack"));
    store.setFilters(filters, false);
    // Thirty rows do not fill a batch, so the 30 found in the saved file show that saving also
    // writes the waiting rows.
    add(groupWriteRows(1, 30));
    const QString saved = file("list.qlog");
    store.saveStore(saved.toStdString());
    // The whole schema is compared as text, so a change to a column's name, type or order, or to
    // an index, fails here even if rows still read back.
    EXPECT_EQ("CREATE TABLE telegram_log (id integer primary key, number integer, protocol varchar(32), message_code "
              "varchar(32), interface varchar(32), service varchar(32), source_address varchar(32), destination_address "
              "varchar(32), control varchar(32), priority varchar(32), routing_count varchar(32), tpci varchar(32), "
              "sequence_no varchar(32), apci varchar(32), al_data varchar(32), additional_info varchar(32), ll_ack "
              "varchar(32), direction varchar(32), start_item integer, number_of_items integer, telegram_string "
              "varchar(32), timestamp integer, color varchar(32), is_bold integer, is_italic integer, is_visible "
              "integer, is_filtered integer);\n"
              "CREATE TABLE telegram_prop (id integer primary key, telegram_id integer, attr varchar(64), val "
              "varchar(128), FOREIGN KEY(telegram_id) REFERENCES telegram_log(id) ON DELETE CASCADE);\n"
              "CREATE TABLE filter (id integer primary key, active integer, action integer, font_style integer, "
              "user_id integer, name varchar(32), color varchar(32), expression varchar(32));\n"
              "CREATE INDEX idx1 ON telegram_log(number);\n"
              "CREATE INDEX idx2 ON telegram_log(is_filtered);\n"
              "CREATE INDEX idx3 ON telegram_prop(attr);\n"
              "CREATE INDEX idx4 ON telegram_prop(telegram_id);\n",
        test::sqlite3(saved, ".schema").toStdString());
    // The fields follow the column order of the filter table: id 1, active 1, action 2, font style
    // 0, user id 0, no name, no color, then the expression.
    EXPECT_EQ("1|1|2|0|0|||frame_format like l_ack\n", test::sqlite3(saved, "select * from filter").toStdString());
    EXPECT_EQ("30\n", test::sqlite3(saved, "select count(*) from telegram_log"));

    // Taken before the file is opened; the reader then adds rows, applies a filter set and closes,
    // and the digest must still match at the end.
    const QByteArray digest = test::fileDigest(saved);
    SqliteRowStore reader;
    EXPECT_EQ(30, reader.openStore(saved.toStdString()));
    EXPECT_EQ(1u, reader.filters().size());
    EXPECT_EQ(17, reader.row(16)->number);
    add(groupWriteRows(31, 150));
    // The numbers go on from the 30 rows opened, so the reader ends with 30 + 150 = 180.
    for (const RowPtr& row : groupWriteRows(31, 150))
        reader.addRow(row);
    Filters hideAll;
    hideAll.add(parseFilterExpression("frame.protocol == knx"));
    // The expression matches the rows' protocol and the action hides them: visibleCount() drops to
    // 0 while count() keeps all 180.
    hideAll.begin()[0]->settings().action = Hide;
    reader.setFilters(hideAll, true);
    EXPECT_EQ(0, reader.visibleCount());
    EXPECT_EQ(180, reader.count());
    reader.closeStore();
    EXPECT_EQ(digest, test::fileDigest(saved));
}

TEST_F(SqliteRowStoreTest, refusesFilesThatAreNoTelegramList)
{
    add(groupWriteRows(1, 100));
    ASSERT_TRUE(eventually([&]() { return store.count() == 100; }));
    const QString text = file("notes.qlog");
    {
        QFile out(text);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("just some notes\n");
    }
    const QString other = file("other.qlog");
    // A valid SQLite database without the telegram tables must be refused just like the plain text
    // file.
    test::sqlite3(other, "create table things (id integer primary key, name text)");
    for (const QString& path : {text, other})
    {
        const QByteArray digest = test::fileDigest(path);
        try
        {
            store.openStore(path.toStdString());
            FAIL() << "opened " << path.toStdString();
        }
        catch (const Poco::Exception& e)
        {
            // Finding the text at position 0 checks the beginning of the message only, so further
            // detail may follow the path.
            EXPECT_EQ(0u, e.message().find("Not a telegram list: " + path.toStdString())) << e.message();
        }
        EXPECT_EQ(digest, test::fileDigest(path));
    }
    // The refused opens left the current list alone: its 100 rows are still there, and the next
    // hundred bring it to 200.
    EXPECT_EQ(100, store.count());
    EXPECT_THROW(store.openStore(file("missing.qlog").toStdString()), Poco::FileNotFoundException);
    add(groupWriteRows(101, 100));
    EXPECT_TRUE(eventually([&]() { return store.count() == 200; }));
    // Root can read a file whatever its permission bits say, so the unreadable case is only tried
    // as an ordinary user.
    if (geteuid() != 0)
    {
        QFile::setPermissions(text, QFileDevice::WriteOwner);
        try
        {
            store.openStore(text.toStdString());
            FAIL();
        }
        catch (const Poco::Exception& e)
        {
            EXPECT_EQ("Unable to read database " + text.toStdString(), e.message());
        }
    }
}

TEST_F(SqliteRowStoreTest, failedSaveKeepsCapturingIntoTheOpenList)
{
    add(groupWriteRows(1, 50));
    // The target folder does not exist, so the save fails while 50 rows have been added and no
    // batch is full.
    EXPECT_THROW(store.saveStore(file("no/such/folder/list.qlog").toStdString()), Poco::Exception);
    EXPECT_TRUE(store.isOpen());
    add(groupWriteRows(51, 100));
    // The 50 rows from before the failed save and the 100 after it must all be written, 150 in
    // total.
    EXPECT_TRUE(eventually([&]() { return store.count() == 150; }));
    EXPECT_EQ(150, store.lastNumber());
    store.saveStore(file("list.qlog").toStdString());
    EXPECT_EQ("150\n", test::sqlite3(file("list.qlog"), "select count(*) from telegram_log"));
}

TEST_F(SqliteRowStoreTest, failedWriteIsReportedAndNoRowIsLost)
{
    std::vector<std::string> errors;
    std::mutex mutex;
    // The handler runs on the writer thread while the test polls the vector, hence the mutex
    // around both accesses.
    store.setErrorHandler([&](const std::string& text) {
        std::lock_guard<std::mutex> lock(mutex);
        errors.push_back(text);
    });
    const QString path = QString::fromStdString(store.temporaryPath());
    // Renaming the table from outside makes the writer's insert fail while the store itself stays
    // open.
    test::sqlite3(path, "alter table telegram_log rename to parked");
    add(groupWriteRows(1, 100));
    ASSERT_TRUE(eventually([&]() {
        std::lock_guard<std::mutex> lock(mutex);
        return !errors.empty();
    }));
    EXPECT_NE(std::string::npos, errors.front().find("Unable to write telegrams: "));
    // The failed batch stays in the queue as a whole; a row dropped or written in part would show
    // as a smaller number.
    EXPECT_EQ(100, store.pendingCount());
    test::sqlite3(path, "alter table parked rename to telegram_log");
    // One further row is enough to make the writer try again, and it then writes the kept 100 and
    // the new one, 101 together.
    add(groupWriteRows(101, 1));
    EXPECT_TRUE(eventually([&]() { return store.count() == 101; }));
    // The handler refers to local variables, and the store outlives them, so it has to be removed
    // before the test returns.
    store.setErrorHandler(nullptr);
}

// The writer describes a telegram again to store its properties when the
// capture could not (its description failed there). A telegram that fails
// there again, in whatever way, is stored without properties; the writer,
// the rest of its batch and the capture go on, and the failure is logged once
// for each kind. Shown, such a telegram has no properties either.
struct UndescribedCase
{
    std::string name;
    // Called in place of the description and expected to throw; its exception type is what sets
    // the cases apart.
    std::function<void()> fail;
    std::string logged;
    // Storing and showing a telegram log different texts, so each is counted on its own.
    std::string shownLogged;
};

// gtest finds this overload through the argument's namespace and prints the case name instead of
// the bytes of the struct.
void PrintTo(const UndescribedCase& c, std::ostream* os) { *os << c.name; }

/// A KNX packet whose description fails each time it is asked for.
class UndescribablePacket : public lumora::access::KnxPacket
{
public:
    UndescribablePacket(const std::vector<uint8_t>& cemi, std::function<void()> fail):
        KnxPacket(cemi), _fail(std::move(fail))
    {
        setTimestamp();
        setConnectorDescription("test port");
    }

    // Throws on each call and keeps no result, so the writer and a later display both meet the
    // failure.
    void toProperties(lumora::utility::PropertyCollection&) override { _fail(); }

private:
    std::function<void()> _fail;
};

class SqliteRowStoreUndescribedTest : public SqliteRowStoreTest, public ::testing::WithParamInterface<UndescribedCase>
{
};

TEST_P(SqliteRowStoreUndescribedTest, isStoredWithoutPropertiesAndTheWriterGoesOn)
{
    namespace cemi = lumora::test::cemi;
    lumora::test::LogCapture log("mek.lumora.access.busmonitor.SqliteRowStore");
    // Shared with the handler, which the writer may call after a failed wait.
    struct Reported
    {
        std::mutex mutex;
        std::vector<std::string> errors;
    };
    const auto reported = std::make_shared<Reported>();
    store.setErrorHandler([reported](const std::string& text) {
        std::lock_guard<std::mutex> lock(reported->mutex);
        reported->errors.push_back(text);
    });
    std::vector<RowPtr> rows = groupWriteRows(1, 100);
    // The three bad rows lie apart within one batch, so good rows before, between and after them
    // must be written as well.
    for (const int index : {10, 50, 90})
    {
        // As the capture leaves a row whose description failed: no properties.
        rows[index]->packet = std::make_shared<UndescribablePacket>(
            cemi::lData(cemi::L_DATA_IND, 0x1101, 0x0900, true, cemi::apdu(0x00, 0x080, {0x00, 0x01})),
            GetParam().fail);
        // Emptied properties are what make the writer ask the packet again; with the old ones left
        // in place the failure would not be reached.
        rows[index]->properties = lumora::utility::PropertyCollection();
    }
    add(rows);
    ASSERT_TRUE(eventually([&]() { return store.writtenCount() == 100; })) << "the batch with the undescribed rows";
    store.setErrorHandler(nullptr);
    {
        std::lock_guard<std::mutex> lock(reported->mutex);
        EXPECT_TRUE(reported->errors.empty()) << ::testing::PrintToString(reported->errors);
    }
    lumora::utility::PropertyCollection undescribed;
    // Index 10 is one of the failing rows and index 11 its good neighbor, which must keep its
    // properties.
    store.readProperties(10, undescribed);
    EXPECT_TRUE(undescribed.isEmpty());
    lumora::utility::PropertyCollection described;
    store.readProperties(11, described);
    EXPECT_EQ("knx", described.getPropertyString("frame.protocol"));
    // Three rows failed in the same way but only one line is logged; the two rows shown below
    // likewise share one line.
    EXPECT_EQ(1u, log.count(GetParam().logged)) << ::testing::PrintToString(log.texts());
    // Shown (the properties pane, the row's context menu): the recent rows
    // are described from their packets.
    for (const int index : {10, 50})
    {
        lumora::utility::PropertyCollection shown;
        EXPECT_NO_THROW(store.properties(index, shown));
        EXPECT_TRUE(shown.isEmpty());
    }
    EXPECT_EQ(1u, log.count(GetParam().shownLogged)) << ::testing::PrintToString(log.texts());

    // This row waits alone until the close writes it, which shows the store still works after the
    // failures: 101 rows, highest number 101.
    add(groupWriteRows(101, 1));
    const QString path = QString::fromStdString(store.temporaryPath());
    store.closeStore();
    EXPECT_EQ("101|101\n", test::sqlite3(path, "select count(*), max(number) from telegram_log"));
}

// The first case throws a Poco exception, logged with its name and message, and the second a
// standard one that is no Poco exception, logged by its what() text. The last argument turns the
// case name into the test's suffix, so names must be letters and digits.
INSTANTIATE_TEST_SUITE_P(Rows, SqliteRowStoreUndescribedTest,
    ::testing::Values(
        UndescribedCase{"FailingAsAFrame", [] { throw Poco::DataFormatException("frame too short"); },
            "Describing a telegram to store it failed: Bad data format: frame too short",
            "Describing a telegram to show it failed: Bad data format: frame too short"},
        UndescribedCase{"FailingInAnyOtherWay", [] { throw std::bad_alloc(); },
            "Describing a telegram to store it failed: std::bad_alloc",
            "Describing a telegram to show it failed: std::bad_alloc"}),
    [](const ::testing::TestParamInfo<UndescribedCase>& info) { return info.param.name; });

TEST_F(SqliteRowStoreTest, failedCloseBeforeAnOpenKeepsTheListOpenAndCapturing)
{
    const QString other = file("other.qlog");
    {
        // A second store saves a proper list of ten rows, so the open below is refused because of
        // the current list and not because of the file.
        SqliteRowStore second;
        second.create();
        for (const RowPtr& row : groupWriteRows(1, 10))
            second.addRow(row);
        second.saveStore(other.toStdString());
        second.closeStore();
    }
    // Atomic because the writer thread increments it while the test polls it.
    std::atomic<int> errors{0};
    store.setErrorHandler([&](const std::string&) { ++errors; });
    const QString path = QString::fromStdString(store.temporaryPath());
    test::sqlite3(path, "alter table telegram_log rename to parked");
    add(groupWriteRows(1, 100));
    ASSERT_TRUE(eventually([&]() { return errors > 0; }));

    // Closing the list fails with unwritten rows: the open is refused and the
    // list goes on as it was, open and capturing.
    try
    {
        store.openStore(other.toStdString());
        FAIL() << "opened over unwritten rows";
    }
    catch (const Poco::Exception& e)
    {
        EXPECT_EQ(0u, e.message().find("Unable to write telegrams: ")) << e.message();
    }
    EXPECT_TRUE(store.isOpen());
    // The same temporary path shows that the list was kept as it was and not replaced by a new
    // one.
    EXPECT_EQ(path.toStdString(), store.temporaryPath());
    EXPECT_EQ(100, store.pendingCount());
    // Nothing could be written, so the visible rows come from memory: index 99 is number 100, the
    // last one kept.
    EXPECT_EQ(100, store.visibleRowCount());
    EXPECT_EQ(100, store.row(99)->number);
    test::sqlite3(path, "alter table parked rename to telegram_log");
    // The next row asks for a batch again: the writer writes the hundred kept
    // rows with it. The rows after it wait for the next batch of a hundred.
    add(groupWriteRows(101, 1));
    EXPECT_TRUE(eventually([&]() { return store.count() == 101; }));
    add(groupWriteRows(102, 99));
    // One short of a batch, so these 99 stay in memory; with the 101 written rows,
    // visibleRowCount() gives 200 because it includes waiting rows.
    EXPECT_EQ(99, store.pendingCount());
    EXPECT_EQ(200, store.visibleRowCount());
    store.setErrorHandler(nullptr);
}

// The writer parks between starting a batch and writing it while the owner
// applies a filter set: the batch must be filtered with the new set.
TEST_F(SqliteRowStoreTest, anApplyWhileTheWriterStartsABatchFiltersThatBatch)
{
    // Shared with the hook, which may still run on the writer after a failed assertion.
    struct Gate
    {
        std::mutex mutex;
        std::condition_variable changed;
        bool parked = false;
        bool released = false;

        // The flag is set under the mutex so that the parked writer cannot miss it between testing
        // its condition and going to sleep.
        void release()
        {
            {
                std::lock_guard<std::mutex> lock(mutex);
                released = true;
            }
            changed.notify_all();
        }
    };
    auto gate = std::make_shared<Gate>();
    store.setWriterHook([gate]() {
        std::unique_lock<std::mutex> lock(gate->mutex);
        // After the release, later batches pass straight through the hook.
        if (gate->released)
            return;
        gate->parked = true;
        gate->changed.notify_all();
        // Waiting gives up the mutex, which lets the test see parked and set released. The limit
        // of ten seconds keeps a failed test from holding the writer for good.
        gate->changed.wait_for(lock, std::chrono::seconds(10), [&]() { return gate->released; });
    });
    // Releases the writer when the scope is left, also through a failed assertion, and then takes
    // the hook off the store.
    struct Unpark
    {
        SqliteRowStore& store;
        std::shared_ptr<Gate> gate;
        ~Unpark()
        {
            gate->release();
            store.setWriterHook(nullptr);
        }
    } unpark{store, gate};

    add(groupWriteRows(1, 100));   // the hundredth row wakes the writer
    {
        std::unique_lock<std::mutex> lock(gate->mutex);
        // Only once the writer is known to be parked does the filter change fall between the start
        // of the batch and its writing.
        ASSERT_TRUE(gate->changed.wait_for(lock, std::chrono::seconds(10), [&]() { return gate->parked; }));
    }
    Filters filters;
    filters.add(parseFilterExpression("destination < 2058"));   // 10 of every 50 group addresses
    filters.begin()[0]->settings().action = Hide;
    store.setFilters(filters, true);
    gate->release();
    ASSERT_TRUE(eventually([&]() { return store.writtenCount() == 100 && store.pendingEmpty(); }));
    // Ten of every 50 addresses match, so 20 of the 100 rows are hidden and 80 remain. With
    // nothing waiting, both counts agree.
    EXPECT_EQ(80, store.visibleCount());
    EXPECT_EQ(80, store.visibleRowCount());
    EXPECT_EQ("20\n", test::sqlite3(QString::fromStdString(store.temporaryPath()),
                          "select count(*) from telegram_log where is_filtered = 1 and is_visible = 0"));
    // The first ten numbers are hidden, so the first visible row is number 11.
    EXPECT_EQ(11, store.row(0)->number);
}

TEST_F(SqliteRowStoreTest, resetEmptiesTheListAndKeepsTheFilters)
{
    Filters filters;
    filters.add(parseFilterExpression("level == 0"));
    store.setFilters(filters, false);
    // A full batch and 20 more rows, added without waiting for the writer, so clear() may meet
    // written and waiting rows alike.
    add(groupWriteRows(1, 120));
    store.clear();
    EXPECT_EQ(0, store.count());
    EXPECT_EQ(0, store.lastNumber());
    EXPECT_EQ(0, store.writtenCount());
    EXPECT_TRUE(store.isSequential());
    // The filter is still in the store's file after the clear, not only in memory.
    EXPECT_EQ("level == 0\n", test::sqlite3(QString::fromStdString(store.temporaryPath()), "select expression from filter"));
}

TEST_F(SqliteRowStoreTest, saveAsRules)
{
    const std::string path = store.temporaryPath();
    store.closeStore();
    // Saving a list onto its own path is accepted and returns that same path.
    EXPECT_EQ(path, store.saveAs(path, path));
    SqliteRowStore fresh;
    try
    {
        fresh.saveAs("", file("x.qlog").toStdString());
        FAIL();
    }
    catch (const Poco::Exception& e)
    {
        EXPECT_EQ("Empty temporary store", e.message());
    }
}

TEST_F(SqliteRowStoreTest, filterSetIsSwappedWholeWhileCaptureReadsIt)
{
    std::atomic<bool> stop{false};
    std::atomic<int> matched{0};
    const lumora::utility::PropertyCollection comment = test::commentPacket("x", 0)->toPropertyCollection();
    std::thread capture([&]() {
        while (!stop)
        {
            // The local copy of the handle keeps one set in use for the whole match, while the
            // other thread may put a new one in its place.
            RowStore::FilterSet set = store.filterSet();
            if (set->match(comment).active)
                ++matched;
        }
    });
    Filters filters;
    filters.add(parseFilterExpression("level == 0"));
    for (int i = 0; i < 200; ++i)
    {
        // Even rounds switch the filter on and odd ones off. The last round is 199, so the set
        // left in the store is inactive.
        filters.begin()[0]->settings().active = (i % 2) == 0;
        store.setFilters(filters, false);
    }
    // The thread uses local variables by reference, so it has to be stopped and joined before they
    // go away.
    stop = true;
    capture.join();
    EXPECT_FALSE(store.filters().begin()[0]->settings().active);
    filters.begin()[0]->settings().active = true;   // the caller's edit does not reach the store
    EXPECT_FALSE(store.filters().begin()[0]->settings().active);
}

// Runs in a child process (see killedDuringCaptureLeavesEveryCommittedRow):
// captures until it is killed, reporting each committed count.
TEST(SqliteRowStoreChild, DISABLED_captureUntilKilled)
{
    SqliteRowStore store;
    store.create();
    // The parent reads these lines through a pipe, and std::endl flushes each one, since text left
    // in a buffer would be lost with the kill.
    std::cout << "store " << store.temporaryPath() << std::endl;
    int number = 0;
    for (int round = 0; round < 2000; ++round)
    {
        // Each round is exactly one batch, numbered on from the last: 1 to 100, then 101 to 200.
        // None is left waiting for more rows.
        for (const RowPtr& row : groupWriteRows(number + 1, 100))
            store.addRow(row);
        number += 100;
        // A number is reported only after the store has counted those rows as written, so the
        // parent can hold the file to it.
        if (eventually([&]() { return store.count() == number; }, 5000))
            std::cout << "committed " << number << std::endl;
    }
}

TEST(SqliteRowStoreKill, killedDuringCaptureLeavesEveryCommittedRow)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::SeparateChannels);
    // Starts this same test program again, limited to the capturing test.
    child.start(QCoreApplication::applicationFilePath(),
        {"--gtest_also_run_disabled_tests", "--gtest_filter=SqliteRowStoreChild.DISABLED_captureUntilKilled"});
    ASSERT_TRUE(child.waitForStarted(10000));
    QString path;
    int committed = 0;
    QByteArray pending;
    ASSERT_TRUE(eventually([&]() {
        QCoreApplication::processEvents();
        child.waitForReadyRead(10);
        // A read may end in the middle of a line, so the output is collected and only cut at line
        // breaks; an unfinished rest waits for the next read.
        pending += child.readAllStandardOutput();
        while (pending.contains('\n'))
        {
            const int end = pending.indexOf('\n');
            const QString line = QString::fromUtf8(pending.left(end));
            pending.remove(0, end + 1);
            if (line.startsWith("store "))
                path = line.mid(6);
            if (line.startsWith("committed "))
                committed = line.mid(10).toInt();
        }
        // At least ten batches are reported before the kill, which then falls at an arbitrary
        // point of the capture.
        return committed >= 1000;
    }, 60000));
    ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
    ASSERT_TRUE(child.waitForFinished(10000));
    ASSERT_FALSE(path.isEmpty());

    SqliteRowStore reader;
    const int rows = reader.openStore(path.toStdString());
    // The child may have committed another batch after the last report read here, so the file can
    // hold more rows than reported but not fewer.
    EXPECT_GE(rows, committed);
    // Numbers start at 1 and have no gaps, so the row count, the last number and the number at
    // index rows - 1 must be equal; a batch written in part from its middle would break this.
    EXPECT_EQ(rows, reader.lastNumber());
    EXPECT_EQ(rows, reader.visibleCount());
    EXPECT_EQ(rows, reader.row(rows - 1)->number);
    reader.closeStore();
    // The killed child could not tidy up, so the database and the journal files SQLite may have
    // left beside it are removed here, after the reader has closed.
    for (const char* suffix : {"", "-journal", "-wal"})
        QFile::remove(path + suffix);
}

} // namespace
} // namespace mek
