/*
 * Tests the model that numbers bus telegrams, passes them through its filters and shows the
 * visible ones as table rows over an SQLite store. Packets enter through addTelegram: from the
 * test's own thread their rows can be read at once, from another thread they wait for the event
 * loop. Results are read back as cells, item roles, store counts and, through the sqlite3 tool, as
 * saved files. Other cases make packets, stores, logs and files fail and check that the model goes
 * on. Keyrings sit in a shared manager, so a test that adds one removes it again.
 */
#include "lumora/access/busmonitor/BusmonitorModel.h"

#include "access/core/KnxPacket.h"
#include "filter/FilterExpression.h"
#include "knxsecurity/DataSecurity.h"
#include "knxsecurity/KeyringManager.h"
#include "support/CemiTelegrams.h"
#include "support/Eventually.h"
#include "support/LogCapture.h"
#include "support/TelegramRows.h"

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QFont>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <Poco/Exception.h>

#include <atomic>
#include <functional>
#include <new>
#include <stdexcept>
#include <thread>

namespace mek {
namespace {

using lumora::test::Bytes;
namespace cemi = lumora::test::cemi;

// Gives each test a fresh model, watched by Qt's model tester. In Fatal mode a breach of the item
// model contract, such as an insert whose signals do not match the row count, ends the test
// program on the spot instead of failing one expectation.
class BusMonitorModelTest : public ::testing::Test
{
protected:
    QString text(int row, int column) { return model.data(model.index(row, column)).toString(); }

    void capture(const lumora::connector::PacketPtr& packet, int direction = 0)
    {
        model.addTelegram(packet, direction);
    }

    QTemporaryDir dir;
    BusMonitorModel model;
    // Declared after the model it watches, so it is built later and destroyed first.
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};
};

TEST_F(BusMonitorModelTest, startsWithInternalAndOwnCopiesOfCommentFilters)
{
    std::vector<std::string> names;
    for (const auto& filter : model.filters())
        names.push_back(filter->settings().name);
    EXPECT_EQ((std::vector<std::string>{"Hide KNX LL-ACKs", "Hide KNX L-Data.con", "Error Comment", "Warning Comment",
                  "Comment"}),
        names);
    // The internal filters come first and the LL-ACK one starts inactive, so link layer
    // acknowledgements are not hidden until someone switches it on.
    EXPECT_FALSE(model.filters().begin()[0]->settings().active);
    EXPECT_EQ(InternalLDataCon, model.filters().begin()[1]->settings().type);
    // Compares pointers, not settings: the first global filter is the model's third, behind the
    // two internal ones. Each model needs objects of its own, or a change to a filter in one list
    // would show up in the others.
    EXPECT_NE(GlobalFilters::instance().begin()[0].get(), model.filters().begin()[2].get());
    BusMonitorModel other;
    EXPECT_NE(other.filters().begin()[2].get(), model.filters().begin()[2].get());
}

TEST_F(BusMonitorModelTest, numbersEveryTelegramAndDropsAndHidesByFilter)
{
    Filters filters = model.filters();
    // Addresses are compared as plain numbers: 2049 is 0x0801, the group address 1/0/1, and 2050
    // is 0x0802, or 1/0/2.
    AbstractFilter::Ptr drop = parseFilterExpression("destination == 2049");
    drop->settings().action = Drop;
    AbstractFilter::Ptr hide = parseFilterExpression("destination == 2050");
    hide->settings().action = Hide;
    filters.add(drop);
    filters.add(hide);
    model.setFilters(filters);

    QSignalSpy modified(&model, &BusMonitorModel::modified);
    capture(test::groupWritePacket(0x1101, 0x0800, 1), 1);
    capture(test::groupWritePacket(0x1101, 0x0801, 2));   // dropped: number 2 is used up
    capture(test::groupWritePacket(0x1101, 0x0802, 3));   // hidden
    capture(test::groupWritePacket(0x1101, 0x0800, 4));
    // Of four telegrams one is dropped and one hidden, which leaves two rows. Their numbers 1 and
    // 4 show that both filtered telegrams used up a number.
    EXPECT_EQ(2, model.rowCount());
    EXPECT_EQ("0001", text(0, BusMonitorModel::NUM));
    EXPECT_EQ("0004", text(1, BusMonitorModel::NUM));
    EXPECT_EQ("1.1.1", text(0, BusMonitorModel::SRC_ADDR));
    EXPECT_EQ("1/0/0", text(0, BusMonitorModel::DEST_ADDR));
    EXPECT_EQ("GrpValWrite", text(0, BusMonitorModel::APCI));
    EXPECT_EQ("test port", text(0, BusMonitorModel::INTERFACE));
    EXPECT_EQ("Tx", QString(model.row(0)->direction));
    EXPECT_TRUE(model.isModified());
    // The signal tells of the change from unmodified to modified, not of each telegram, so four
    // captures emit it once.
    EXPECT_EQ(1, modified.count());
    // A hidden telegram still goes to the store and a dropped one does not: three of the four wait
    // to be written.
    EXPECT_EQ(3, model.store().pendingCount());

    model.removeAllTelegrams();
    EXPECT_EQ(0, model.rowCount());
    capture(test::groupWritePacket(0x1101, 0x0800, 5));
    // Clearing the list also starts the numbering again at 1.
    EXPECT_EQ("0001", text(0, BusMonitorModel::NUM));
}

TEST_F(BusMonitorModelTest, aBurstFromAPortThreadIsOneInsert)
{
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    std::thread port([&]() {
        for (int i = 0; i < 50; ++i)
            capture(test::groupWritePacket(0x1101, 0x0800, static_cast<uint16_t>(i)));
    });
    // Joining without running the event loop keeps all 50 telegrams pending, so the counts below
    // show the state before the model's own thread has taken them over.
    port.join();
    EXPECT_TRUE(model.hasPendingRows());
    EXPECT_EQ(0, model.rowCount());
    QCoreApplication::processEvents();
    // One insert for the whole burst spares attached views an update for each of the 50 rows.
    EXPECT_EQ(1, inserted.count());
    EXPECT_EQ(50, model.rowCount());
    EXPECT_EQ("0050", text(49, BusMonitorModel::NUM));
}

// A capture runs the description of every packet: a kind of packet that
// fails there (secure telegrams that a registered keyring holds another key
// for, or what the row takes from the packet) is logged once for each kind
// of failure, not once for each packet.
struct PacketFailureCase
{
    std::string name;
    // Builds a packet from a running value, so the packets of one case differ in content but fail
    // in the same way.
    std::function<lumora::connector::PacketPtr(uint16_t)> packet;
    // The log text expected exactly once, however many packets of the case fail.
    std::string logged;
    Poco::Message::Priority priority;
};

/// A KNX packet that fails in a way no frame reports (memory gone for a
/// moment): in its first description, or, described without its bytes, in
/// the bytes the row keeps.
class PacketFailingUnexpectedly : public lumora::access::KnxPacket
{
public:
    enum Where
    {
        DESCRIPTION,
        BYTES
    };

    PacketFailingUnexpectedly(const Bytes& cemi, Where where): KnxPacket(cemi), _where(where)
    {
        setTimestamp();
        setConnectorDescription("test port");
    }

    void toProperties(lumora::utility::PropertyCollection& properties) override
    {
        // The exchange sets the flag and returns its old value in one step, so just the first call
        // for a packet throws, even with calls from several threads. Later calls succeed and add
        // no properties.
        if (_where == DESCRIPTION && !_described.exchange(true))
            throw std::bad_alloc();
    }

    std::size_t size() const override
    {
        // Throws on each call, unlike the description, so asking the packet again does not help.
        if (_where == BYTES)
            throw std::bad_alloc();
        return KnxPacket::size();
    }

private:
    Where _where;
    std::atomic<bool> _described{false};
};

lumora::connector::PacketPtr failingPacket(uint16_t value, PacketFailingUnexpectedly::Where where)
{
    // Splits the value into high and low byte for the telegram's data: 19 becomes 0x00 0x13.
    return std::make_shared<PacketFailingUnexpectedly>(cemi::lData(cemi::L_DATA_IND, 0x1101, 0x0800, true,
        cemi::apdu(0x00, 0x080, {static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)})), where);
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// struct; failures then print the case's name instead of its raw bytes.
void PrintTo(const PacketFailureCase& c, std::ostream* os) { *os << c.name; }

class BusMonitorModelPacketFailureTest : public BusMonitorModelTest,
                                         public ::testing::WithParamInterface<PacketFailureCase>
{
protected:
    void SetUp() override
    {
        auto keyring = std::make_shared<lumora::knxsecurity::Keyring>();
        // Key bytes of 0x11 for the group address that the secure case encrypts with 0x5A, so a
        // key is found but decryption fails. The other cases do not use this address.
        keyring->setGroupKey(0x0A03, Bytes(16, 0x11));
        lumora::knxsecurity::KeyringManager::instance().addKeyring("wrong key", keyring);
    }
    // The manager is shared by the whole test program; a keyring left behind would change how
    // later tests see secure telegrams to the same address.
    void TearDown() override { lumora::knxsecurity::KeyringManager::instance().removeKeyring("wrong key"); }
};

TEST_P(BusMonitorModelPacketFailureTest, isLoggedOncePerKindOfFailure)
{
    lumora::test::LogCapture log("mek.BusmonitorModel");
    // Twenty failures of one kind must leave a single message, so a busy bus cannot flood the log.
    for (uint16_t value = 0; value < 20; ++value)
        capture(GetParam().packet(value));
    capture(test::groupWritePacket(0x1101, 0x0800, 1));
    EXPECT_EQ(1u, log.count(GetParam().logged)) << ::testing::PrintToString(log.texts());
    EXPECT_EQ(GetParam().priority, log.priorityOf(GetParam().logged));
    QCoreApplication::processEvents();
    // Looks at the last row because the test leaves open whether the failing packets get rows of
    // their own; the good one came last either way.
    EXPECT_EQ("1/0/0", text(model.rowCount() - 1, BusMonitorModel::DEST_ADDR)) << "a good packet still shows";
}

INSTANTIATE_TEST_SUITE_P(Packets, BusMonitorModelPacketFailureTest,
    ::testing::Values(
        PacketFailureCase{"SecureTelegramWithAnotherKey",
            [](uint16_t value) {
                const Bytes plain = cemi::lData(cemi::L_DATA_IND, 0x1101, 0x0A03, true,
                    cemi::apdu(0x00, 0x080, {static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)}));
                // The sequence number runs from 1 to 20 with the value, so each secured frame is
                // different.
                return test::knxPacket(lumora::knxsecurity::DataSecurity::encrypt(
                    plain, Bytes(16, 0x5A), Bytes{0, 0, 0, 0, 0, static_cast<uint8_t>(value + 1)}));
            },
            "Warning in fillPropertyCollection Security check failed: DataSecurity::decryptFrame failed",
            Poco::Message::PRIO_WARNING},
        PacketFailureCase{"TimestampOfAnotherType",
            [](uint16_t value) {
                lumora::connector::PacketPtr packet = test::groupWritePacket(0x1101, 0x0800, value);
                // Puts a string where the model expects a timestamp type. The packet itself is
                // well formed, so the failure comes up only when the row takes its values from the
                // properties.
                packet->getProperties().setProperty("frame.timestamp", std::string("yesterday"));
                return packet;
            },
            "Error in onPacketIndication Bad cast exception", Poco::Message::PRIO_ERROR},
        PacketFailureCase{"DescriptionFailingUnexpectedly",
            [](uint16_t value) { return failingPacket(value, PacketFailingUnexpectedly::DESCRIPTION); },
            "Unknown error in fillPropertyCollection", Poco::Message::PRIO_ERROR},
        PacketFailureCase{"BytesFailingUnexpectedly",
            [](uint16_t value) { return failingPacket(value, PacketFailingUnexpectedly::BYTES); },
            "Unknown error in onPacketIndication", Poco::Message::PRIO_ERROR}),
    [](const ::testing::TestParamInfo<PacketFailureCase>& info) { return info.param.name; });

/// A store whose close closes its list, then fails in a way no store
/// reports (the failure of a library under it, memory gone).
class StoreFailingAtClose : public SqliteRowStore
{
public:
    void close(const std::string& name) override
    {
        // Closes for real before throwing, so the list is properly closed and only the report of
        // it fails.
        SqliteRowStore::close(name);
        throw std::runtime_error("file system vanished");
    }
};

class ModelOnItsOwnStore : public BusMonitorModel
{
public:
    // Hands a store of the test's choice to the base class. The test keeps its own shared pointer,
    // so the store outlives the model.
    explicit ModelOnItsOwnStore(std::shared_ptr<SqliteRowStore> store): BusMonitorModel(std::move(store), nullptr) {}
};

// Out of the model's destructor nothing may pass: that would end the program
// where a telegram list is closed.
TEST(BusMonitorModelEndTest, aStoreFailingAtCloseInAnyWayIsLoggedAndTheModelGoes)
{
    lumora::test::LogCapture log("mek.BusmonitorModel");
    auto store = std::make_shared<StoreFailingAtClose>();
    {
        // The block ends the model's life before the log is counted, so whatever its destructor
        // reports is already there.
        ModelOnItsOwnStore model(store);
        model.addTelegram(test::groupWritePacket(0x1101, 0x0800, 1), 0);
    }
    EXPECT_EQ(1u, log.count("Unable to close the telegram list: file system vanished")) << ::testing::PrintToString(log.texts());
}

// Not even a log that fails as it tells of the failed close may take a
// failure out of the model's destructor.
TEST(BusMonitorModelEndTest, aLogFailingWhileTheModelGoesEndsNothing)
{
    lumora::test::LogCapture log("mek.BusmonitorModel");
    // The handler throws while the destructor is already dealing with the failed close, so a
    // second exception starts inside the handling of the first. The count below shows that the
    // message was still recorded, and once only.
    log.onMessage("Unable to close the telegram list", [] { throw Poco::WriteFileException("log disk full"); });
    auto store = std::make_shared<StoreFailingAtClose>();
    {
        ModelOnItsOwnStore model(store);
        model.addTelegram(test::groupWritePacket(0x1101, 0x0800, 1), 0);
    }
    EXPECT_EQ(1u, log.count("Unable to close the telegram list: file system vanished")) << ::testing::PrintToString(log.texts());
}

TEST_F(BusMonitorModelTest, commentsShowTheirTextInTheirColours)
{
    capture(test::commentPacket("KNX bus lost", 0));
    Filters filters;
    AbstractFilter::Ptr italic = parseFilterExpression("level == 7");
    italic->settings().fontStyle = 3;
    italic->settings().color = "yellow";
    filters.add(italic);
    // The model's own filters follow the new one, which puts the italic format ahead of the
    // general comment filter.
    for (const auto& filter : model.filters())
        filters.add(filter);
    model.setFilters(filters);
    model.resetRowCount();
    capture(test::commentPacket("custom", 7));
    ASSERT_EQ(2, model.rowCount());
    EXPECT_EQ("KNX bus lost", text(0, BusMonitorModel::TELEGRAM));
    EXPECT_EQ("Comment", text(0, BusMonitorModel::SERVICE));
    const QModelIndex first = model.index(0, BusMonitorModel::TELEGRAM);
    // Level 0 matches the error filter, whose colour becomes the background, with white text on
    // top. The yellow filter below sets no text colour, so the role stays invalid and the view
    // uses its default.
    EXPECT_EQ(QColor("tomato"), model.data(first, Qt::BackgroundRole).value<QColor>());
    EXPECT_EQ(QColor(Qt::white), model.data(first, Qt::ForegroundRole).value<QColor>());
    EXPECT_TRUE(model.data(first, Qt::FontRole).value<QFont>().bold());
    // A comment has neither a direction nor a protocol, so those cells must stay empty and not
    // show a default icon or text.
    EXPECT_FALSE(model.data(model.index(0, BusMonitorModel::DIRECTION), Qt::DecorationRole).isValid());
    EXPECT_TRUE(model.data(model.index(0, BusMonitorModel::PROTOCOL), Qt::DisplayRole).isNull());
    const QModelIndex second = model.index(1, BusMonitorModel::TELEGRAM);
    EXPECT_TRUE(model.data(second, Qt::FontRole).value<QFont>().italic());
    EXPECT_FALSE(model.data(second, Qt::ForegroundRole).isValid());
}

TEST_F(BusMonitorModelTest, headerTexts)
{
    EXPECT_EQ("Src-Addr", model.headerData(9, Qt::Horizontal).toString());
    EXPECT_EQ("KNX Source Address", model.headerData(9, Qt::Horizontal, Qt::ToolTipRole).toString());
    EXPECT_EQ("Protocol", model.headerData(1, Qt::Horizontal, Qt::UserRole).toString());
    // Column 1 has a name under UserRole but no display text, so code that needs a name for each
    // column has to ask for UserRole.
    EXPECT_FALSE(model.headerData(1, Qt::Horizontal).isValid());
    EXPECT_FALSE(model.headerData(22, Qt::Horizontal).isValid());
    // Qt alignment flags: 0x81 is left and 0x84 is horizontally centred, both with vertical
    // centring. Column 22 has no text but still answers with the left alignment.
    EXPECT_EQ(0x81, model.headerData(22, Qt::Horizontal, Qt::TextAlignmentRole).toInt());
    EXPECT_EQ(0x84, model.headerData(15, Qt::Horizontal, Qt::TextAlignmentRole).toInt());
    EXPECT_FALSE(model.headerData(0, Qt::Vertical).isValid());
}

TEST_F(BusMonitorModelTest, decryptsSecureTelegramsWithARegisteredKeyring)
{
    const Bytes key(16, 0x5A);
    const Bytes plain = cemi::lData(cemi::L_DATA_IND, 0x1101, 0x0A03, true, cemi::apdu(0x00, 0x080, {0x0C, 0x1A}));
    const Bytes secured = lumora::knxsecurity::DataSecurity::encrypt(plain, key, Bytes{0, 0, 0, 0, 0, 7});
    capture(test::knxPacket(secured));
    // Without a keyring the security layer can still be read, but the service inside shows only as
    // encrypted.
    EXPECT_EQ("S-Data", text(0, BusMonitorModel::SEC_SERVICE));
    EXPECT_EQ("Encrypted", text(0, BusMonitorModel::APCI));

    auto keyring = std::make_shared<lumora::knxsecurity::Keyring>();
    keyring->setGroupKey(0x0A03, key);
    lumora::knxsecurity::KeyringManager::instance().addKeyring("test", keyring);
    capture(test::knxPacket(secured));
    // Removed before the checks, so row 1 must carry what was decrypted when it was captured.
    lumora::knxsecurity::KeyringManager::instance().removeKeyring("test");
    const std::shared_ptr<Row> row = model.row(1);
    EXPECT_EQ("GroupValueWrite", row->properties.getPropertyString("apdu.frame.name"));
    EXPECT_EQ("00 00 00 00 00 07", text(1, BusMonitorModel::SEC_SEQNR).toStdString());
    EXPECT_EQ("GrpValWrite", text(1, BusMonitorModel::APCI));
    // The data 0x0C1A is a KNX two-byte float: exponent 1 and mantissa 0x41A, or 1050, give 0.01 *
    // 1050 * 2 = 21.00.
    EXPECT_NE(-1, text(1, BusMonitorModel::AL_DATA).indexOf(" Float=21.00"));

    // The stored description is the packet's own, without the decrypted keys.
    model.setFilters(model.filters());
    lumora::utility::PropertyCollection stored;
    model.store().readProperties(1, stored);
    EXPECT_EQ("SecureApdu", stored.getPropertyString("apdu.frame.name"));
}

TEST_F(BusMonitorModelTest, opensAndSavesListsAndGoesOnNumbering)
{
    for (int i = 0; i < 3; ++i)
        capture(test::groupWritePacket(0x1101, 0x0800, static_cast<uint16_t>(i)));
    const QString path = dir.filePath("list.qlog");
    model.save(path.toStdString());
    EXPECT_FALSE(model.isModified());
    // Filters are saved in the order of the model's set. The internal ones carry the ids 65280 and
    // 65281, and the second id picks the row deleted below.
    EXPECT_EQ("1|0|1|0|65280|Hide KNX LL-ACKs||frame_format like l_ack\n"
              "2|0|1|0|65281|Hide KNX L-Data.con||message_code == 46\n"
              "3|1|2|1|0|Error Comment|tomato|level == 0\n"
              "4|1|2|1|0|Warning Comment|orange|level == 1\n"
              "5|1|2|1|0|Comment|darkgray|frame.protocol == tag\n",
        test::sqlite3(path, "select * from filter").toStdString());

    // Changes the file behind the model's back: a gap in the numbering, and one internal filter
    // missing as if the list had been saved without it.
    test::sqlite3(path, "update telegram_log set number = 500 where number = 3; delete from filter where user_id = 65281");
    BusMonitorModel reader;
    reader.open(path.toStdString());
    EXPECT_EQ(3, reader.rowCount());
    // The missing internal filter is added again in front of those read from the file, so it comes
    // before the LL-ACK filter that used to be first.
    EXPECT_EQ("Hide KNX L-Data.con", reader.filters().begin()[0]->settings().name);
    EXPECT_EQ("Hide KNX LL-ACKs", reader.filters().begin()[1]->settings().name);
    reader.addTelegram(test::groupWritePacket(0x1101, 0x0800, 9), 0);
    // Numbering goes on from the last stored number, 500 + 1, and not from the row count, which
    // would give 4.
    EXPECT_EQ("0501", reader.data(reader.index(3, BusMonitorModel::NUM)).toString());
    EXPECT_EQ("0500", reader.data(reader.index(2, BusMonitorModel::NUM)).toString());
    EXPECT_EQ("1/0/0", reader.data(reader.index(0, BusMonitorModel::DEST_ADDR)).toString());
}

} // namespace
} // namespace mek

namespace mek {
namespace {

TEST_F(BusMonitorModelTest, anUnreadableFileEndsTheResetAndKeepsTheList)
{
    capture(test::groupWritePacket(0x1101, 0x0800, 1));
    const QString path = dir.filePath("broken.qlog");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The file needs some content: SQLite takes an empty file for a new, empty database and would
    // open it.
    file.write("this is no telegram list, only text that SQLite cannot read as a database file");
    file.close();
    QSignalSpy aboutToReset(&model, &QAbstractItemModel::modelAboutToBeReset);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

    EXPECT_ANY_THROW(model.open(path.toStdString()));
    // Compares the two counts with each other, not with a fixed number. A reset that begins must
    // also end when open throws, or attached views would stay in the middle of it.
    EXPECT_EQ(aboutToReset.count(), reset.count());
    // The list goes on: a second reset and new telegrams work as before.
    model.resetRowCount();
    EXPECT_EQ(aboutToReset.count(), reset.count());
    capture(test::groupWritePacket(0x1101, 0x0800, 2));
    // The telegram captured before the failed open is still there, next to the new one.
    EXPECT_EQ(2, model.rowCount());
}

// Comment telegrams; a Hide filter on one text goes in front of the model's set.
class BusMonitorModelFilterTest : public BusMonitorModelTest
{
protected:
    void captureComments(const std::vector<std::string>& texts)
    {
        for (const std::string& comment : texts)
            capture(test::commentPacket(comment, 7));
    }

    // Only sets the filters. The tests call resetRowCount themselves when the visible rows are to
    // be worked out anew.
    void hide(const std::string& expression)
    {
        Filters filters;
        AbstractFilter::Ptr filter = parseFilterExpression(expression);
        filter->settings().action = Hide;
        filters.add(filter);
        for (const auto& existing : model.filters())
            filters.add(existing);
        model.setFilters(filters);
    }

    // Reads through the model's data and not from the store, so a wrong mapping from visible row
    // to stored telegram would show as a wrong or misplaced text.
    QStringList telegramColumn()
    {
        QStringList texts;
        for (int row = 0; row < model.rowCount(); ++row)
            texts << text(row, BusMonitorModel::TELEGRAM);
        return texts;
    }
};

TEST_F(BusMonitorModelFilterTest, aResetKeepsTheRowsThatArrivedAfterAHideFilter)
{
    captureComments({"a", "x", "b", "c"});
    hide("mek.telegram == x");
    // One hidden and one visible comment arrive after the filter is set, so the reset has to treat
    // rows from before and after it alike: both "x" go, and "d" stays at the end.
    captureComments({"x", "d"});
    model.resetRowCount();
    EXPECT_EQ(QStringList({"a", "b", "c", "d"}), telegramColumn());

    const QString path = dir.filePath("hidden.qlog");
    model.save(path.toStdString());
    // The saved visibility marks must agree with the rows on show, and the second reset checks
    // that saving did not disturb them.
    EXPECT_EQ("a\nb\nc\nd\n", test::sqlite3(path, "select telegram_string from telegram_log where is_visible = 1 order by id"));
    model.resetRowCount();
    EXPECT_EQ(QStringList({"a", "b", "c", "d"}), telegramColumn());
}

// Rows that left the recent-row block while the writer could not write them
// (mapped mode after a Hide filter) are read without an exception in any role.
TEST_F(BusMonitorModelFilterTest, rowsThatLeftTheBlockUnwrittenNeverThrowFromData)
{
    captureComments({"x", "first"});
    hide("mek.telegram == x");
    model.resetRowCount();
    auto& store = dynamic_cast<SqliteRowStore&>(model.store());
    // With "x" hidden, visible row numbers no longer equal store positions. The rest of the test
    // depends on this mapped mode, hence the assertion.
    ASSERT_FALSE(store.isSequential());
    const QString path = QString::fromStdString(store.temporaryPath());
    // Takes the table away under the running store, so its writer cannot write until the name is
    // put back.
    test::sqlite3(path, "alter table telegram_log rename to parked");
    for (int i = 0; i < 1100; ++i)
        capture(test::groupWritePacket(0x1101, 0x0800, static_cast<uint16_t>(i)));
    // The visible comment "first" plus 1100 telegrams; the hidden "x" is not counted.
    ASSERT_EQ(1101, model.rowCount());
    const int roles[] = {Qt::DisplayRole, Qt::DecorationRole, Qt::FontRole, Qt::TextAlignmentRole, Qt::BackgroundRole,
        Qt::ForegroundRole};
    for (int row : {1, 2, 125, 200, 1100})
    {
        for (int column = 0; column < BusMonitorModel::COLUMN_COUNT; ++column)
        {
            // Views call data while painting, and Qt does not support exceptions thrown through
            // its event handling, so a row that cannot be read must give some value instead.
            for (int role : roles)
                EXPECT_NO_THROW(model.data(model.index(row, column), role)) << row << " " << column << " " << role;
        }
    }
    // "x" and "first" took the numbers 1 and 2, and the hidden "x" has no row, so visible row r
    // shows number r + 2: row 1 is 0003 and row 125 is 0127.
    EXPECT_EQ("0003", text(1, BusMonitorModel::NUM));
    EXPECT_EQ("0127", text(125, BusMonitorModel::NUM));

    test::sqlite3(path, "alter table parked rename to telegram_log");
    capture(test::groupWritePacket(0x1101, 0x0800, 9999));
    // Two comments, 1100 telegrams and this last one make 1103, hidden row included. Reaching that
    // count means the telegrams held back while the table was gone were written too.
    ASSERT_TRUE(lumora::test::eventually([&]() { return store.writtenCount() == 1103; }));
    EXPECT_EQ("0003", text(1, BusMonitorModel::NUM));
    EXPECT_EQ("0127", text(125, BusMonitorModel::NUM));
    model.resetRowCount();
    // One less than the 1103 stored, for the hidden "x"; the last row, 1101, therefore still shows
    // number 1103.
    EXPECT_EQ(1102, model.rowCount());
    EXPECT_EQ("1103", text(1101, BusMonitorModel::NUM));
}

} // namespace
} // namespace mek
