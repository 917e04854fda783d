/*
 * Checks the gateway's telegram list: the cells of its model, the dialog with its file and
 * commands, and the save keys it shares with the main window. Reports are built from simulated
 * message bytes by the real decoder, then handed to the model directly or emitted by the session,
 * and the cells are read back. BusMonitorDialogTest supplies the session, dialog and model tester
 * that the parameterized suites for reports, stored texts and cell failures build on. The
 * full-disk test runs in a child process, and the save-key tests need a network of their own.
 */
#include "BusMonitorDialog.h"
#include "BusMonitorModel.h"

#include "gateway/RemoteControl.h"
#include "ravo2/BusMonitor.h"
#include "ravo2/BusMonitorConstants.h"
#include "support/CemiTelegrams.h"
#include "support/GatewaySimulator.h"
#include "support/LogCapture.h"
#include "support/ModalDriver.h"
#include "support/NetworkNamespace.h"
#include "support/QtPrinters.h"
#include "support/SmallDisk.h"
#include "support/TelegramRows.h"

#include "lumora/access/busmonitor/TelegramView.h"

#include <QAbstractItemModelTester>
#include <QAbstractItemView>
#include <QApplication>
#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QGroupBox>
#include <QMessageBox>
#include <QPixmap>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <new>
#include <thread>

namespace {

using ravo2::test::Bytes;
namespace constants = ravo2::BusMonitorConstants;

/// A report as the session emits it: the gateway's 14 message bytes decoded
/// by the report decoder, with the KNX telegram that carried them.
lumora::utility::PropertyCollection report(uint8_t recordType, const Bytes& fields)
{
    // The callers in this file pass ten field bytes each, so the other four of the 14 come from
    // reportMessage.
    const Bytes message = ravo2::test::GatewaySimulator::reportMessage(constants::MESSAGE_RECORD, recordType, fields);
    lumora::utility::PropertyCollection collection;
    ravo2::BusMonitor::decodeMessage(message, collection);
    Bytes apdu = lumora::test::cemi::apdu(0x00, constants::APCI_USER_MESSAGE, message);
    // The decoder fills the raw and decoded properties from the message alone; the telegram around
    // it is added by hand. Tests that need an odd report change single properties of the returned
    // collection.
    collection.setProperty("packet.buffer", lumora::test::cemi::lData(0x29, 0x1105, 0x0000, false, apdu));
    return collection;
}

/// EnOcean fields: data, RORG, RSSI byte, id.
Bytes enOcean(uint8_t rorg, uint8_t rssi, const Bytes& id)
{
    // RORG 0xF6, RSSI 60 and id 01 8A 2B 3C give 08 00 00 09 F6 3C 01 8A 2B 3C. Teach-in reports
    // carry their EEP in the first three bytes instead, so the cases below spell those fields out.
    Bytes fields{0x08, 0x00, 0x00, 0x09, rorg, rssi};
    fields.insert(fields.end(), id.begin(), id.end());
    return fields;
}

// One report with what its row has to show. An empty icon path stands for a cell without
// decoration.
struct ReportCase
{
    std::string name;
    lumora::utility::PropertyCollection report;
    QString direction;  // icon path, empty for none
    QString type;
    QString id;
    QString eep;
    QString rssi;       // icon path, empty for none
};

// GoogleTest finds this overload through the argument's namespace and prints the case's name where
// it would otherwise dump the object's bytes.
void PrintTo(const ReportCase& c, std::ostream* os)
{
    *os << c.name;
}

std::vector<ReportCase> reportCases()
{
    // The group object number is taken from the fifth and sixth field bytes, high byte first: 00
    // 0C gives 12, and 01 00 gives 256, which a reader of one byte would miss. The RSSI byte runs
    // against the icon number: 20 gives signal4, 60 signal3, 80 signal2 and 90 signal1. A data
    // report knows its RORG alone ("F6------"), while a teach-in gives the full EEP ("A5-02-05").
    return {
        {"KnxUpWithGroupObject12", report(constants::KNX_UP, {0x01, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x01, 0x08, 0x01, 0}),
            ":/images/up.png", "KNX", "GO nr: 12", "", ""},
        {"EnOceanDownLevel3", report(constants::ENO_DOWN, enOcean(0xF6, 60, {0x01, 0x8A, 0x2B, 0x3C})),
            ":/images/down.png", "Eno Data", "01 8A 2B 3C", "F6------", ":/images/signal3.png"},
        {"EnOceanUpStrong", report(constants::ENO_UP, enOcean(0xD5, 20, {0xFF, 0x00, 0x10, 0xA0})),
            ":/images/up.png", "Eno Data", "FF 00 10 A0", "D5------", ":/images/signal4.png"},
        {"TeachInWithFullEep", report(constants::ENO_TEACH_IN, {0xA5, 0x02, 0x05, 0, 0, 90, 0x05, 0x06, 0x07, 0x08}),
            ":/images/up.png", "Eno Teach-In", "05 06 07 08", "A5-02-05", ":/images/signal1.png"},
        {"SecureTeachIn", report(constants::ENO_SECURITY_TEACH_IN, {0xD2, 0x01, 0x12, 0, 0, 80, 0x0A, 0x0B, 0x0C, 0x0D}),
            ":/images/up.png", "Eno Teach-In (Sec)", "0A 0B 0C 0D", "D2-01-12", ":/images/signal2.png"},
        {"KnxMarkGoesDown", report(constants::KNX_MARKER, {0, 0, 0, 0, 0x01, 0x00, 0x01, 0x08, 0x01, 0}),
            ":/images/down.png", "KNX", "GO nr: 256", "", ""},
    };
}

// The order of the members matters: the dialog is made from the session and the tester from the
// dialog's model. They are destroyed in reverse, so the tester goes before the model it watches.
class BusMonitorDialogTest : public ::testing::Test
{
protected:
    QString text(int row, int column) { return model().data(model().index(row, column)).toString(); }
    BusMonitorModel& model() { return *dialog->model(); }

    std::shared_ptr<RemoteControl> remote = std::make_shared<RemoteControl>(nullptr, 60000);
    std::unique_ptr<BusMonitorDialog> dialog{new BusMonitorDialog(remote)};
    // In this mode a broken model rule, such as a wrong row signal, ends the program at once, so
    // tests on this fixture also check the model's consistency while they add rows.
    QAbstractItemModelTester tester{dialog->model(), QAbstractItemModelTester::FailureReportingMode::Fatal};
};

class BusMonitorReportTest : public BusMonitorDialogTest, public ::testing::WithParamInterface<ReportCase>
{
};

/// Icons compare by content: the same image file gives the same pixels.
QImage imageOf(const QVariant& icon)
{
    // QImage's comparison takes the pixel format into account, so both helpers convert to the same
    // one. An invalid variant gives a null image, which equals the null image that imageFile
    // returns for an empty path.
    return icon.isValid() ? icon.value<QPixmap>().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied) : QImage();
}

QImage imageFile(const QString& path)
{
    return path.isEmpty() ? QImage() : QImage(path).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

TEST_P(BusMonitorReportTest, showsTheEnOceanColumnsOfOneReport)
{
    const ReportCase& c = GetParam();
    model().addIndication(c.report);
    ASSERT_EQ(1, model().rowCount());
    EXPECT_EQ(c.type, text(0, BusMonitorModel::TYPE_COLUMN));
    EXPECT_EQ(c.id, text(0, BusMonitorModel::ID_COLUMN));
    EXPECT_EQ(c.eep, text(0, BusMonitorModel::EEP_COLUMN));
    // The data text is not compared here; the cell has to be filled exactly when the decoder
    // produced a "decoded.Data" property.
    EXPECT_EQ(c.report.hasProperty("decoded.Data"), !text(0, BusMonitorModel::DATA_COLUMN).isEmpty());
    const auto decoration = [&](int column) { return model().data(model().index(0, column), Qt::DecorationRole); };
    EXPECT_EQ(imageFile(c.direction), imageOf(decoration(BusMonitorModel::DIRECTION_COLUMN)));
    EXPECT_EQ(imageFile(c.rssi), imageOf(decoration(BusMonitorModel::RSSI_COLUMN)));
}

// The case name becomes part of the test's name, so it has to be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Reports, BusMonitorReportTest, ::testing::ValuesIn(reportCases()),
    [](const ::testing::TestParamInfo<ReportCase>& info) { return info.param.name; });

// Each report starts as a well-formed one and has a single property changed or removed, so its
// rejection can be put down to that property. The last one holds the right digits for an id, but
// as a text and not as bytes.
TEST_F(BusMonitorDialogTest, dropsReportsOfUnknownTypeAndEnOceanReportsWithoutFourByteId)
{
    lumora::utility::PropertyCollection unknownType = report(constants::ENO_UP, enOcean(0xF6, 60, {1, 2, 3, 4}));
    unknownType.setProperty("raw.TelegramType", 9);
    lumora::utility::PropertyCollection noType = report(constants::ENO_UP, enOcean(0xF6, 60, {1, 2, 3, 4}));
    noType.removeProperty("raw.TelegramType");
    lumora::utility::PropertyCollection shortId = report(constants::ENO_UP, enOcean(0xF6, 60, {1, 2, 3, 4}));
    shortId.setProperty("raw.Id", Bytes{1, 2, 3});
    lumora::utility::PropertyCollection noId = report(constants::ENO_DOWN, enOcean(0xF6, 60, {1, 2, 3, 4}));
    noId.removeProperty("raw.Id");
    lumora::utility::PropertyCollection textId = report(constants::ENO_TEACH_IN, enOcean(0xF6, 60, {1, 2, 3, 4}));
    textId.setProperty("raw.Id", std::string("01 02 03 04"));
    for (const auto& dropped : {unknownType, noType, shortId, noId, textId})
        model().addIndication(dropped);
    EXPECT_EQ(0, model().rowCount());
    // A rejected report must not leave the document looking changed, or the user would be asked to
    // save nothing new.
    EXPECT_FALSE(dialog->isModified());

    // The counter-check: the same helper's report with nothing altered is accepted.
    model().addIndication(report(constants::ENO_UP, enOcean(0xF6, 60, {1, 2, 3, 4})));
    EXPECT_EQ(1, model().rowCount());
}

TEST_F(BusMonitorDialogTest, greysEnOceanRowsWhoseIdIsNoLinkOfTheGateway)
{
    remote->model(0)->resizeChannels(2);
    auto channel = std::make_shared<Channel>();
    channel->mode = Channel::MODE_SENSOR;
    // Three link slots with an empty one in the middle, so that the third id lies behind the gap.
    channel->setLinks({{0x01, 0x8A, 0x2B, 0x3C}, {}, {0x05, 0x06, 0x07, 0x08}});
    remote->model(0)->setChannel(1, channel);

    model().addIndication(report(constants::ENO_UP, enOcean(0xF6, 60, {0x01, 0x8A, 0x2B, 0x3C})));
    // This id differs from the linked one in its last bit (3D against 3C), so a comparison that
    // skipped the last byte would leave the row uncoloured.
    model().addIndication(report(constants::ENO_UP, enOcean(0xF6, 60, {0x01, 0x8A, 0x2B, 0x3D})));
    model().addIndication(report(constants::KNX_UP, {0x01, 0, 0, 0, 0, 0x0C, 0x01, 0x08, 0x01, 0}));
    ASSERT_EQ(3, model().rowCount());
    // Two columns of the base table and the list's own ID column, since the grey has to cover the
    // row across both groups. The KNX report in row 2 has no EnOcean id and stays uncoloured.
    for (int column : {0, 5, 25})
    {
        EXPECT_FALSE(model().data(model().index(0, column), Qt::BackgroundRole).isValid()) << column;
        EXPECT_EQ(QColor("lightgray"), model().data(model().index(1, column), Qt::BackgroundRole).value<QColor>())
            << column;
        EXPECT_FALSE(model().data(model().index(2, column), Qt::BackgroundRole).isValid()) << column;
    }
    EXPECT_TRUE(model().isKnownId(0x018A2B3C));
    EXPECT_FALSE(model().isKnownId(0x05060708)) << "a slot without four bytes ends the channel's links";
}

TEST_F(BusMonitorDialogTest, aStoredListShowsTheSameColumnsAndEveryEnOceanRowGrey)
{
    model().addIndication(report(constants::ENO_TEACH_IN, {0xA5, 0x02, 0x05, 0, 0, 90, 0x05, 0x06, 0x07, 0x08}));
    model().addIndication(report(constants::KNX_DOWN, {0x01, 0, 0, 0, 0, 0x0C, 0x01, 0x08, 0x01, 0}));
    ASSERT_TRUE(dialog->isModified());
    // The columns from type to EEP hold texts and are compared as such; the direction and RSSI
    // columns show icons, which are compared separately after loading.
    QStringList shown;
    for (int row = 0; row < 2; ++row)
        for (int column = BusMonitorModel::TYPE_COLUMN; column <= BusMonitorModel::EEP_COLUMN; ++column)
            shown << text(row, column);

    QTemporaryDir dir;
    const QString path = dir.filePath("reports.svlog");
    QSignalSpy modified(dialog.get(), &mek::AbstractDocument::modified);
    ASSERT_TRUE(dialog->saveFile(path));
    EXPECT_FALSE(dialog->isModified());
    // The signal may come more than once during a save. What counts is the last one, which has to
    // say that nothing is left to save.
    ASSERT_GE(modified.count(), 1);
    EXPECT_FALSE(modified.last().at(0).toBool());

    // Without a session there are no links to compare ids with, so the EnOcean row turns grey
    // whatever its id, while the KNX row does not.
    BusMonitorDialog stored{nullptr};
    ASSERT_TRUE(stored.loadFile(path));
    BusMonitorModel& loaded = *stored.model();
    ASSERT_EQ(2, loaded.rowCount());
    QStringList again;
    for (int row = 0; row < 2; ++row)
        for (int column = BusMonitorModel::TYPE_COLUMN; column <= BusMonitorModel::EEP_COLUMN; ++column)
            again << loaded.data(loaded.index(row, column)).toString();
    EXPECT_EQ(shown, again);
    EXPECT_EQ(imageFile(":/images/signal1.png"),
        imageOf(loaded.data(loaded.index(0, BusMonitorModel::RSSI_COLUMN), Qt::DecorationRole)));
    EXPECT_EQ(imageFile(":/images/down.png"),
        imageOf(loaded.data(loaded.index(1, BusMonitorModel::DIRECTION_COLUMN), Qt::DecorationRole)));
    EXPECT_EQ(QColor("lightgray"), loaded.data(loaded.index(0, 0), Qt::BackgroundRole).value<QColor>());
    EXPECT_FALSE(loaded.data(loaded.index(1, 0), Qt::BackgroundRole).isValid());
}

// A stored list shows what the live list showed: the numbers of a report,
// which the file holds as texts, are read as digits only. A sign, a blank
// or a thousands separator makes the value unreadable ("Unknown" type, an
// id of "---"), never another number.
struct StoredReportCase
{
    const char* name;
    // Selects the row of the file's property table through its attr column; text becomes that
    // row's val.
    const char* key;
    const char* text;
    QString type;
    QString id;
};

void PrintTo(const StoredReportCase& c, std::ostream* os)
{
    *os << c.name;
}

// 25832252 is 0x018A2B3C, the id 01 8A 2B 3C. An unreadable type makes the ID cell "Unknown" as
// well, whereas an unreadable id leaves the type as it is and shows "---".
const StoredReportCase STORED_REPORTS[] = {
    {"typeDigits", "eno.telegram_type", "0", "Eno Data", "01 8A 2B 3C"},
    {"typeWithPlusSign", "eno.telegram_type", "+0", "Unknown", "Unknown"},
    {"typeWithLeadingBlank", "eno.telegram_type", " 0", "Unknown", "Unknown"},
    {"idDigits", "eno.id", "25832252", "Eno Data", "01 8A 2B 3C"},
    {"idWithThousandsSeparators", "eno.id", "25,832,252", "Eno Data", "---"},
    {"idWithPlusSign", "eno.id", "+25832252", "Eno Data", "---"},
};

class BusMonitorStoredReportTest : public BusMonitorDialogTest, public ::testing::WithParamInterface<StoredReportCase>
{
};

TEST_P(BusMonitorStoredReportTest, isReadAsTheLivePathReadsNumbers)
{
    const StoredReportCase& c = GetParam();
    model().addIndication(report(constants::ENO_UP, enOcean(0xF6, 60, {0x01, 0x8A, 0x2B, 0x3C})));
    // Makes sure that the report was good before its file is altered, so a wrong cell later comes
    // from the replaced text.
    ASSERT_EQ("Eno Data", text(0, BusMonitorModel::TYPE_COLUMN));
    QTemporaryDir dir;
    const QString path = dir.filePath("reports.svlog");
    ASSERT_TRUE(dialog->saveFile(path));
    // The saved list is an SQLite database, so the text is changed behind the program's back. The
    // statement does not name a report, which is enough because the list holds just one.
    mek::test::sqlite3(path, QString("update telegram_prop set val = '%1' where attr = '%2';").arg(c.text, c.key));

    BusMonitorDialog stored{nullptr};
    ASSERT_TRUE(stored.loadFile(path));
    BusMonitorModel& loaded = *stored.model();
    // A stored report with an unreadable value keeps its row, unlike a live one of unknown type,
    // which the model drops.
    ASSERT_EQ(1, loaded.rowCount());
    EXPECT_EQ(c.type, loaded.data(loaded.index(0, BusMonitorModel::TYPE_COLUMN)).toString());
    EXPECT_EQ(c.id, loaded.data(loaded.index(0, BusMonitorModel::ID_COLUMN)).toString());
}

INSTANTIATE_TEST_SUITE_P(Texts, BusMonitorStoredReportTest, ::testing::ValuesIn(STORED_REPORTS),
    [](const ::testing::TestParamInfo<StoredReportCase>& info) { return std::string(info.param.name); });

/// A value that has no text.
struct Opaque
{
};

/// A value whose copy fails, once armed, in a way no library reports
/// (memory gone).
struct CopyFailing
{
    // Shared by the copies, because the value that fails is a copy deep inside a report. It stays
    // off while the reports are built and added, as that copies the value too.
    static std::atomic<bool> armed;

    CopyFailing() = default;
    // Declaring this constructor also takes away the implicit move constructor, so moving a value
    // comes through here as well and fails when armed.
    CopyFailing(const CopyFailing&)
    {
        if (armed)
            throw std::bad_alloc();
    }
    CopyFailing& operator=(const CopyFailing&) = default;
};

std::atomic<bool> CopyFailing::armed{false};

// data() runs for every cell on every repaint: reports whose data cannot be
// shown are logged once for each kind of failure, not once for each cell
// and paint, in the table's own words, as errors.
struct CellFailureCase
{
    const char* name;
    // A function and not a ready value, so each report gets a value made inside the test, while
    // copying still works.
    std::function<Poco::Dynamic::Var()> data;
    std::string logged;
};

void PrintTo(const CellFailureCase& c, std::ostream* os)
{
    *os << c.name;
}

class BusMonitorCellFailureTest : public BusMonitorDialogTest, public ::testing::WithParamInterface<CellFailureCase>
{
};

TEST_P(BusMonitorCellFailureTest, cellsThatCannotBeShownAreLoggedOncePerKindOfFailure)
{
    lumora::test::LogCapture log("BusmonitorModel");
    // Two reports with the same fault, to tell a log entry per kind of failure from one per row.
    for (int i = 0; i < 2; ++i)
    {
        lumora::utility::PropertyCollection strange = report(constants::ENO_UP, enOcean(0xF6, 60, {1, 2, 3, 4}));
        strange.setProperty("decoded.Data", GetParam().data());
        model().addIndication(strange);
    }
    ASSERT_EQ(2, model().rowCount());
    // The views have to be visible, since a hidden widget ignores repaint().
    dialog->show();
    CopyFailing::armed = true;
    // Serves as a scope guard: a shared_ptr calls its deleter even for a null pointer, so the flag
    // is switched off on each way out of the test and cannot spoil a later one.
    const std::shared_ptr<void> disarm(nullptr, [](void*) { CopyFailing::armed = false; });
    // The direct reads alone ask for the failing cell six times (three rounds, two rows), and the
    // repaints come on top. One log entry may result from them together.
    for (int paint = 0; paint < 3; ++paint)
    {
        for (QAbstractItemView* view : dialog->findChildren<QAbstractItemView*>())
            view->viewport()->repaint();
        for (int row = 0; row < 2; ++row)
            EXPECT_EQ("", text(row, BusMonitorModel::DATA_COLUMN).toStdString());
    }
    EXPECT_EQ("Eno Data", text(1, BusMonitorModel::TYPE_COLUMN).toStdString()) << "the other cells show";
    EXPECT_EQ(1u, log.count(GetParam().logged)) << ::testing::PrintToString(log.texts());
    EXPECT_EQ(Poco::Message::PRIO_ERROR, log.priorityOf(GetParam().logged));
}

// The first value raises an exception with a text of its own, which the log entry repeats. The
// second raises std::bad_alloc, for which the entry has a fixed wording.
INSTANTIATE_TEST_SUITE_P(Values, BusMonitorCellFailureTest,
    ::testing::Values(
        CellFailureCase{"WithoutText", [] { return Poco::Dynamic::Var(Opaque{}); },
            "Error in data Bad cast exception: Can not convert to std::string"},
        CellFailureCase{"FailingToCopy", [] { return Poco::Dynamic::Var(CopyFailing{}); }, "Unknown error in data"}),
    [](const ::testing::TestParamInfo<CellFailureCase>& info) { return std::string(info.param.name); });

TEST_F(BusMonitorDialogTest, rssiOutsideTheFourLevelsHasNoIcon)
{
    lumora::utility::PropertyCollection strange = report(constants::ENO_UP, enOcean(0xF6, 60, {1, 2, 3, 4}));
    // Replaces the value after decoding, so the model meets a level for which there is no signal
    // icon.
    strange.setProperty("decoded.RSSI", 7);
    model().addIndication(strange);
    EXPECT_FALSE(model().data(model().index(0, BusMonitorModel::RSSI_COLUMN), Qt::DecorationRole).isValid());
}

TEST_F(BusMonitorDialogTest, showsNumberTimeAndTheSixOwnColumnsWithTheirHeaders)
{
    // The 22 columns of the base table (0 to 21) and the list's own six (22 to 27). From the base
    // table just number (0) and time (5) stay visible.
    EXPECT_EQ(28, model().columnCount());
    QList<int> visible;
    for (int column = 0; column < model().columnCount(); ++column)
        if (!dialog->tableView()->isColumnHidden(column))
            visible << column;
    EXPECT_EQ((QList<int>{0, 5, 22, 23, 24, 25, 26, 27}), visible);
    QStringList headers;
    // The names are read under UserRole because the direction column has no display text: its
    // header shows a picture, as the checks below require.
    for (int column = 22; column < 28; ++column)
        headers << model().headerData(column, Qt::Horizontal, Qt::UserRole).toString();
    EXPECT_EQ((QStringList{"Direction", "Type", "Data", "ID", "EEP/RORG", "RSSI"}), headers);
    EXPECT_FALSE(model().headerData(22, Qt::Horizontal, Qt::DisplayRole).isValid());
    EXPECT_FALSE(model().headerData(22, Qt::Horizontal, Qt::DecorationRole).value<QPixmap>().isNull());
    EXPECT_EQ(220, dialog->tableView()->columnWidth(5));
}

TEST_F(BusMonitorDialogTest, reportsFromTheSessionThreadArriveQueuedAndClearEmptiesTheList)
{
    QSignalSpy modified(dialog.get(), &mek::AbstractDocument::modified);
    auto* save = dialog->findChild<QToolButton*>("buttonSave");
    ASSERT_NE(nullptr, save);
    EXPECT_FALSE(save->isEnabled());
    // The signal is emitted on a foreign thread while the dialog lives on this one, so Qt has to
    // queue the call instead of running it in place.
    std::thread session([this] {
        emit remote->busMonitorIndication(report(constants::ENO_UP, enOcean(0xF6, 60, {1, 2, 3, 4})));
    });
    session.join();
    // The thread has ended and no event has been handled here yet. A row at this point would mean
    // that the model was changed from the session's thread.
    EXPECT_EQ(0, model().rowCount()) << "nothing happens on the session's thread";
    // The queued call arrives through the event loop, which is turned by hand for at most five
    // seconds, so a lost report fails the test instead of hanging it.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (model().rowCount() == 0 && std::chrono::steady_clock::now() < end)
        QCoreApplication::processEvents();
    ASSERT_EQ(1, model().rowCount());
    EXPECT_TRUE(save->isEnabled());
    EXPECT_GE(modified.count(), 1);

    dialog->findChild<QToolButton*>("telegramViewClear")->click();
    EXPECT_EQ(0, model().rowCount());
}

TEST_F(BusMonitorDialogTest, keepsItsNameAndRetranslatesItsCommandsOnALanguageChange)
{
    dialog->newDocument();
    const QString title = dialog->windowTitle();
    ASSERT_TRUE(title.startsWith("SolvaneTelList"));
    EXPECT_TRUE(dialog->hasNumberedName());
    // Sent without exchanging a translator, so the texts read the same afterwards. The check is
    // that retranslating neither resets the title nor loses a text or key.
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(dialog.get(), &change);
    EXPECT_EQ(title, dialog->windowTitle());
    EXPECT_EQ("Commands", dialog->findChild<QGroupBox*>("groupBox_2")->title());
    EXPECT_EQ(QStringList{"svlog"}, dialog->fileExtensions());
    EXPECT_EQ(QStringList{"SolvaneTool Telegram List"}, dialog->fileDescriptions());

    // The keys are read again with the texts: Ctrl+Alt+S in the table still
    // presses Save as, which asks where to save.
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    mek::test::ModalDriver driver;  // cancels the file dialog
    QTest::keyClick(dialog->tableView(), Qt::Key_S, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return driver.answered() == 1; }, 5000)) << "Ctrl+Alt+S does not press Save as";
}

// Runs in a child process on a small disk of its own (see
// savingOntoAFullDiskKeepsThePreviousList): saves the reports, fills the
// disk, then saves more reports over them, the way the user does.
TEST(BusMonitorDialogFullDisk, DISABLED_failedSaveKeepsThePreviousList)
{
    const QString folder = QString::fromStdString(lumora::test::smallDiskFolder());
    if (folder.isEmpty())
        GTEST_SKIP() << "runs only on the small disk";
    const QString path = folder + "/reports.svlog";
    BusMonitorDialog dialog(nullptr);
    auto receive = [&](int count) {
        // The id byte wraps after 255, so ids repeat in the longer run. That does not matter here,
        // where the number of reports has to make the file grow.
        for (int i = 0; i < count; ++i)
            dialog.model()->addIndication(report(constants::ENO_UP, enOcean(0xF6, 60, {0x01, 0x8A, 0x2B, uint8_t(i)})));
    };
    receive(5);
    ASSERT_TRUE(dialog.saveFile(path));
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // The whole file is kept as bytes, so the later comparison notices even a change that would
    // still load.
    const QByteArray previous = saved.readAll();
    saved.close();
    ASSERT_TRUE(lumora::test::fillDisk(folder.toStdString()));

    // The list now holds 305 reports against the five in the file, so saving needs space that the
    // filled disk cannot give.
    receive(300);
    mek::test::ModalDriver driver;
    // The failed save reports its cause in a message box, which would block the test if nobody
    // answered it.
    driver.thenPress(QMessageBox::Ok);
    EXPECT_FALSE(dialog.saveFile(path));
    ASSERT_EQ(1, driver.seen().size());
    EXPECT_NE(-1, driver.seen().front().indexOf("no space left on device", 0, Qt::CaseInsensitive)) << driver.seen().front().toStdString();
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_TRUE(saved.readAll() == previous) << "the list that was there is damaged";
    // Hidden files are listed too: besides the filler and the old list, a failed save must not
    // leave a temporary or journal file behind.
    EXPECT_EQ(QStringList({"filler", "reports.svlog"}), QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name));
}

// The gateway's EnOcean list saves as the bus monitor does: a full disk
// fails the save with its cause and keeps the list saved before.
TEST(BusMonitorDialogFullDiskTest, savingOntoAFullDiskKeepsThePreviousList)
{
    std::string output;
    int exitCode = -1;
    if (!lumora::test::runOnSmallDisk("BusMonitorDialogFullDisk.DISABLED_failedSaveKeepsThePreviousList", 512, output,
            exitCode))
        LUMORA_NETNS_UNAVAILABLE(output);
    EXPECT_EQ(0, exitCode) << output;
    // The exit code is 0 as well when the child skipped the test or matched none, so the summary
    // line has to confirm that one test passed.
    EXPECT_NE(std::string::npos, output.find("[  PASSED  ] 1 test")) << output;
}

} // namespace

#include "MainWindow.h"
#include "gateway/DeviceModel.h"
#include "gateway/LinkFile.h"
#include "link/LinkDialog.h"
#include "link/LinkDialogForm.h"
#include "link/LinkTableView.h"
#include "support/WindowSystemInput.h"

#include "core/MdiArea.h"

#include <QDockWidget>
#include <QMdiSubWindow>
#include <QPushButton>

namespace {

// Ctrl+S and Ctrl+Alt+S are both the main window's Save and Save As and the
// keys of the gateway's telegram list in the link document's bus monitor
// view. Pressed by the user, each saves exactly one document: the list's
// while the focus is inside the list, the link document's everywhere else.
struct SaveKeyCase
{
    std::string name;
    bool focusInList;                 // else in the link tree
    Qt::KeyboardModifiers modifiers;  // with the S key
    bool asks;                        // a file dialog asks where to save
    bool savesList;                   // else the link document
};

void PrintTo(const SaveKeyCase& c, std::ostream* os)
{
    *os << c.name;
}

// Ctrl+S asks for a file in the telegram list as well, because that list has just been filled and
// has no file yet. The link document was opened from one and is saved there without a question.
const SaveKeyCase SAVE_KEYS[] = {
    {"SaveInTheLinkTree", false, Qt::ControlModifier, false, false},
    {"SaveAsInTheLinkTree", false, Qt::ControlModifier | Qt::AltModifier, true, false},
    {"SaveInTheTelegramList", true, Qt::ControlModifier, true, true},
    {"SaveAsInTheTelegramList", true, Qt::ControlModifier | Qt::AltModifier, true, true},
};

/// The program's main window with a saved link document opened in it and
/// changed since, its bus monitor view switched on and filled with a report
/// of the gateway (so that the list's Save is on as well). The window
/// searches the network at start: only in a process with a network of its own.
class BusMonitorViewSaveKeyTest : public lumora::test::OwnNetworkTest,
                                  public ::testing::WithParamInterface<SaveKeyCase>
{
protected:
    void SetUp() override
    {
        OwnNetworkTest::SetUp();
        // A skip or fatal failure inside the base SetUp returns from that function alone. Without
        // this check the main window would still be made and search the network.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Works on a copy, since the tests save over the opened document.
        ASSERT_TRUE(QFile::copy(TEST_DATA_DIR "/link/fixture.dvsolvane2", linkPath));
        window = std::make_unique<MainWindow>();
        window->resize(1200, 800);
        window->show();
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        // The untitled document of the start comes first: the opened one
        // is to be the active one.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !window->mdiArea()->subWindowList().isEmpty(); }, 5000));
        window->open(linkPath);
        ASSERT_NE(nullptr, window->mdiArea()->activeSubWindow());
        link = qobject_cast<LinkDialog*>(window->mdiArea()->activeSubWindow()->widget());
        ASSERT_NE(nullptr, link);
        ASSERT_EQ(QFileInfo(linkPath).canonicalFilePath(), link->fileName());
        window->mdiArea()->activeSubWindow()->showMaximized();

        // Gives the link document an unsaved change. The same address is looked for in the written
        // file at the end.
        link->remoteControl()->model(1)->setIndividualAddress(0x1203);
        ASSERT_TRUE(link->isModified());
        solvane::test::postClick(link->form().toggleBusMonitor);
        ASSERT_TRUE(QTest::qWaitFor([&] { return link->form().dockWidget->isVisible(); }, 5000));
        emit link->remoteControl()->busMonitorIndication(
            report(constants::ENO_UP, enOcean(0xF6, 60, {0x01, 0x8A, 0x2B, 0x3C})));
        // The list has to count as modified before a key is pressed: that switches its Save on and
        // is what the test later sees cleared or kept.
        ASSERT_TRUE(QTest::qWaitFor([&] { return link->telegramList()->isModified(); }, 5000));
        // Layouts settle in a few turns of the event loop (each may post the next).
        for (int turn = 0; turn < 5; ++turn)
            QApplication::processEvents();
    }

    /// Where the user's click puts the focus.
    QWidget* focusTarget() const
    {
        // Mouse events of an item view go to its viewport, while the focus lands on the view
        // itself. That is why the test compares the focus widget with this widget's parent.
        if (GetParam().focusInList)
            return link->telegramList()->tableView()->viewport();
        return link->form().linkView->viewport();
    }

    // Declared first because the paths are made from it, and destroyed last, after the window that
    // has a document open in it.
    QTemporaryDir dir;
    const QString linkPath = dir.filePath("link.dvsolvane2");
    // The test parameter is set before the fixture is constructed, so a member initializer may
    // read it. The ending fits the document that is expected to be saved.
    const QString chosenPath = dir.filePath(GetParam().savesList ? "chosen.svlog" : "chosen.dvsolvane2");
    std::unique_ptr<MainWindow> window;
    // Belongs to the window's document area, not to the fixture.
    LinkDialog* link = nullptr;
};

TEST_P(BusMonitorViewSaveKeyTest, savesTheDocumentThatHasTheFocus)
{
    const SaveKeyCase& c = GetParam();
    const QPoint at(20, 10);
    // A posted click outside the window would not reach the view, and the failure would then look
    // like a focus fault.
    ASSERT_TRUE(window->rect().contains(focusTarget()->mapTo(window.get(), at))) << "the click would miss";
    solvane::test::postClick(focusTarget(), at);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == focusTarget()->parentWidget(); }, 5000))
        << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "no focus");
    QTest::qWait(300);  // the hand moves from the mouse to the keys

    mek::test::ModalDriver driver;
    // Prepared for the cases without a question too: a dialog that should not come is then
    // answered and counted, instead of blocking the test.
    driver.thenChooseFile(chosenPath);
    solvane::test::postKey(focusTarget(), Qt::Key_S, c.modifiers);
    if (c.asks)
        EXPECT_TRUE(QTest::qWaitFor([&] { return driver.answered() == 1; }, 5000)) << "no file dialog asked";
    else
        EXPECT_TRUE(QTest::qWaitFor([&] { return !link->isModified(); }, 5000)) << "the link document was not saved";
    QTest::qWait(100);  // an absence check: a second save or dialog would follow at once
    EXPECT_EQ(c.asks ? 1 : 0, driver.answered()) << driver.seen().join("; ").toStdString();

    // Both documents start out modified, so the pair of checks shows that the right one was saved
    // and the other left alone.
    EXPECT_EQ(!c.savesList, !link->isModified()) << "the link document";
    EXPECT_EQ(c.savesList, !link->telegramList()->isModified()) << "the telegram list";
    const QString written = c.asks ? chosenPath : linkPath;
    QFile file(written);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << written.toStdString();
    if (c.savesList)
    {
        // SQLite databases begin with this text, which tells the list's file from a link document
        // written under the list's name.
        EXPECT_TRUE(file.read(16).startsWith("SQLite format 3")) << "the list's file";
        return;
    }
    auto saved = std::make_shared<DeviceModel>();
    ASSERT_TRUE(readLinkFile(saved, written.toStdString()));
    // The address set in SetUp, so the file holds the changed document and not just the copied
    // fixture.
    EXPECT_EQ(0x1203u, saved->individualAddress());
}

INSTANTIATE_TEST_SUITE_P(Keys, BusMonitorViewSaveKeyTest, ::testing::ValuesIn(SAVE_KEYS),
    [](const ::testing::TestParamInfo<SaveKeyCase>& info) { return info.param.name; });

} // namespace
