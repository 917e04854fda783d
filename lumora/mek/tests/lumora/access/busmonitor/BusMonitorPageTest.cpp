#include "lumora/access/busmonitor/BusMonitorPage.h"

#include "core/DocumentMainWindow.h"
#include "core/MdiArea.h"
#include "filter/Filter.h"
#include "filter/FilterExpression.h"
#include "filter/FilterView.h"
#include "lumora/access/busmonitor/BusmonitorHeader.h"
#include "lumora/access/busmonitor/BusmonitorModel.h"
#include "lumora/access/busmonitor/FrameInterpretationModel.h"
#include "lumora/access/busmonitor/FrameInterpretationView.h"
#include "lumora/access/busmonitor/SqliteRowStore.h"
#include "lumora/access/busmonitor/TelegramView.h"
#include "lumora/access/connection/AccessPortManager.h"
#include "lumora/access/connection/AccessPortSelectBar.h"
#include "support/Eventually.h"
#include "support/FakeAccessPort.h"
#include "support/LogCapture.h"
#include "support/ModalDriver.h"
#include "support/NetworkNamespace.h"
#include "support/SmallDisk.h"
#include "support/TelegramRows.h"
#include "support/WindowClicks.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QTabBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QToolButton>
#include <QWindow>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

namespace mek {
namespace {

using Column = BusMonitorModel::Column;

// A packet whose capture time is the given number of microseconds after 2026-01-01.
lumora::connector::PacketPtr at(const lumora::connector::PacketPtr& packet, int64_t microseconds)
{
    packet->getProperties().setProperty("frame.timestamp", Poco::Timestamp(1767225600000000LL + microseconds));
    return packet;
}

// Runs statements on a telegram-list file through a connection of the
// test's own, as another program would; false when one fails.
bool runSql(const std::string& file, const char* statements)
{
    sqlite3* connection = nullptr;
    const bool opened = sqlite3_open(file.c_str(), &connection) == SQLITE_OK;
    const bool done = opened && sqlite3_exec(connection, statements, nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(connection);
    return done;
}

// A telegram list file of count group writes, saved as the page saves it,
// then changed by statements as a list from elsewhere may be.
void writeStoredList(const QString& path, int count, const char* statements)
{
    {
        SqliteRowStore store;
        store.create();
        for (const RowPtr& row : test::groupWriteRows(1, count))
            store.addRow(row);
        store.saveStore(path.toStdString());
        store.closeStore();
    }
    ASSERT_TRUE(runSql(path.toStdString(), statements)) << statements;
}

// Name, expression and active flag of every filter of a set, in order.
std::vector<std::string> filterNames(const Filters& filters)
{
    std::vector<std::string> names;
    for (const auto& filter : filters)
        names.push_back(filter->settings().name + " (" + filter->settings().expression + ")"
            + (filter->settings().active ? "" : " off"));
    return names;
}

// The set with a Hide filter of this name and expression added at its end.
Filters withHideFilter(Filters filters, const char* name, const char* expression)
{
    AbstractFilter::Ptr hide = parseFilterExpression(expression);
    hide->settings().name = name;
    hide->settings().action = Hide;
    filters.add(hide);
    return filters;
}

class BusMonitorPageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        page.resize(1200, 600);
        page.newDocument();
    }

    void capture(const lumora::connector::PacketPtr& packet)
    {
        model()->addTelegram(packet, 0);
        QCoreApplication::processEvents();
    }

    void captureGroupWrites(int count)
    {
        for (int i = 0; i < count; ++i)
            model()->addTelegram(test::groupWritePacket(0x1101, uint16_t(0x0800 + i % 100), uint16_t(i)), 0);
        QCoreApplication::processEvents();
    }

    /// count group writes (groups 0/0/0 to 0/0/99, in turn) that the writer
    /// has stored by the time it returns (give it a batch, 100 or more).
    SqliteRowStore& captureStoredGroupWrites(int count)
    {
        captureGroupWrites(count);
        auto& store = dynamic_cast<SqliteRowStore&>(model()->store());
        EXPECT_TRUE(lumora::test::eventually([&]() { return store.count() == count; }, 10000)) << "not stored";
        return store;
    }

    BusMonitorModel* model() { return page.model(); }
    TelegramView* view() { return page.telegramView(); }
    template <typename T>
    T* child(const char* name) { return page.findChild<T*>(name); }

    /// Texts of the status events sent while step runs.
    QStringList statusTexts(const std::function<void()>& step)
    {
        QSignalSpy spy(&page, &AbstractDocument::statusEvent);
        step();
        QStringList texts;
        for (const QList<QVariant>& event : spy)
            texts << event.at(0).toString() + "|" + event.at(1).toString();
        return texts;
    }

    QTemporaryDir dir;
    BusMonitorPage page;
};

TEST_F(BusMonitorPageTest, documentTypeAndForm)
{
    EXPECT_EQ("TelList", page.typeName());
    EXPECT_TRUE(page.fileName().startsWith("TelList"));
    EXPECT_EQ(QStringList({"qlog"}), page.fileExtensions());
    EXPECT_EQ(QStringList({"Quarrow Telegram List"}), page.fileDescriptions());
    EXPECT_EQ(QStringList({"txt", "csv"}), page.exportExtensions());
    EXPECT_EQ(QStringList({"Text file", "CSV file"}), page.exportDescriptions());
    EXPECT_EQ("Telegram List", BusMonitorPage().windowTitle());

    auto* header = qobject_cast<BusmonitorHeader*>(view()->horizontalHeader());
    ASSERT_NE(nullptr, header);
    EXPECT_EQ(QAbstractItemView::InternalMove, header->dragDropMode());
    EXPECT_EQ(400, header->sectionSize(Column::TELEGRAM));
    EXPECT_EQ(500, header->sectionSize(Column::AL_DATA));
    EXPECT_TRUE(view()->isColumnHidden(Column::START));
    EXPECT_TRUE(view()->isColumnHidden(Column::NO));
    EXPECT_FALSE(view()->isColumnHidden(Column::LL_ACK));
    EXPECT_EQ(Qt::Checked, view()->autoScrollState());
    EXPECT_FALSE(view()->verticalHeader()->isVisible());
    EXPECT_EQ("Clear the telegram view", child<QToolButton>("buttonClear")->toolTip());
    EXPECT_FALSE(child<QGroupBox>("groupBoxDetailView")->isVisibleTo(&page));
    EXPECT_TRUE(child<QGroupBox>("groupBoxCaptureInterfaces")->isVisibleTo(&page));
    EXPECT_EQ(page.accessPortButton()->holder(), child<AccessPortSelectBar>("accessPortBar")->holder());
    EXPECT_FALSE(page.accessPortButton()->holder()->isExclusive());
    EXPECT_TRUE(page.isPrintable());
}

TEST_F(BusMonitorPageTest, settingsMenuOffersStoringPropertiesOnlyWithExtendedOptions)
{
    ASSERT_EQ(2, page.settingsMenu()->actions().size());
    EXPECT_EQ("Show KNX LL-ACKs", page.settingsMenu()->actions().at(0)->text());
    EXPECT_EQ("Show KNX L_Data.con", page.settingsMenu()->actions().at(1)->text());

    BusMonitorPage extended(true);
    const QList<QAction*> actions = extended.settingsMenu()->actions();
    ASSERT_EQ(4, actions.size());
    EXPECT_TRUE(actions.at(2)->isSeparator());
    EXPECT_EQ("Store the filter properties", actions.at(3)->text());
    EXPECT_TRUE(actions.at(3)->isChecked());
    actions.at(3)->toggle();
    EXPECT_FALSE(extended.model()->isStoreProperties());
}

/// The page and a port of the process-wide manager, ticked in its selector.
class BusMonitorPageCaptureTest : public BusMonitorPageTest
{
protected:
    void SetUp() override
    {
        BusMonitorPageTest::SetUp();
        port = std::make_shared<test::FakeAccessPort>("Page port");
        port->setNotificationHandler(std::make_unique<lumora::connector::ConnectorNotificationHandler>(*port));
        portId = MultiAccessPortManager::instance()->addUserPort(port);
    }

    void TearDown() override { MultiAccessPortManager::instance()->removeUserPort(portId); }

    test::FakeAccessPort::Ptr port;
    int portId = -1;
};

TEST_F(BusMonitorPageCaptureTest, captureIsWiredOnceInMultiPortMode)
{
    page.accessPortButton()->multiAccessPort()->addAccessPort(portId);
    page.connectCapture();
    page.connectCapture();
    port->notifyRx(test::groupWritePacket(0x1101, 0x0801, 1));
    port->notifyTx(test::groupWritePacket(0x1101, 0x0802, 2));
    QCoreApplication::processEvents();
    ASSERT_EQ(2, model()->rowCount());
    EXPECT_EQ("Rx", model()->row(0)->direction);
    EXPECT_EQ("Tx", model()->row(1)->direction);

    page.disconnectCapture();
    port->notifyRx(test::groupWritePacket(0x1101, 0x0803, 3));
    QCoreApplication::processEvents();
    EXPECT_EQ(2, model()->rowCount());
}

TEST_F(BusMonitorPageCaptureTest, destroyingAPageWithoutCloseDetachesItWhileThePortDelivers)
{
    auto* doomed = new BusMonitorPage(false);
    doomed->newDocument();
    doomed->accessPortButton()->multiAccessPort()->addAccessPort(portId);
    std::atomic<bool> stop{false};
    lumora::test::Gate delivering;
    std::thread deliverer([&]() {
        for (int i = 0; i < 20000 && !stop; ++i)
        {
            port->notifyRx(test::groupWritePacket(0x1101, 0x0801, uint16_t(i)));
            delivering.open();
        }
    });
    // The page goes while the port delivers.
    EXPECT_TRUE(delivering.wait());
    delete doomed;
    stop = true;
    deliverer.join();
    // The port goes on delivering to the page that is still there (its
    // selector ticked the new port by itself).
    QCoreApplication::processEvents();
    const int rows = model()->rowCount();
    port->notifyRx(test::groupWritePacket(0x1101, 0x0801, 1));
    QCoreApplication::processEvents();
    EXPECT_EQ(rows + 1, model()->rowCount());
}

TEST_F(BusMonitorPageTest, singlePortModeTakesThePortInUseOnceAndHidesTheSelector)
{
    page.setSinglePortMode();
    page.connectCapture();
    EXPECT_TRUE(page.isSinglePortMode());
    EXPECT_FALSE(child<QGroupBox>("groupBoxCaptureInterfaces")->isVisibleTo(&page));
    std::thread port([]() { emit AccessPortManager::instance()->packetIndication(test::groupWritePacket(0x1101, 0x0801, 1), 0); });
    port.join();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(1, model()->rowCount());

    // A saved and reopened list goes on capturing, still once.
    const QString path = dir.filePath("single.qlog");
    ASSERT_TRUE(page.saveFile(path));
    ASSERT_TRUE(page.loadFile(path));
    EXPECT_FALSE(page.accessPortButton()->holder()->isAutoSelect());
    emit AccessPortManager::instance()->packetIndication(test::groupWritePacket(0x1101, 0x0802, 2), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(2, model()->rowCount());

    page.disconnectCapture();
    emit AccessPortManager::instance()->packetIndication(test::groupWritePacket(0x1101, 0x0803, 3), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(2, model()->rowCount());
}

TEST_F(BusMonitorPageTest, anAcceptedCloseDetaches)
{
    page.setSinglePortMode();
    ASSERT_TRUE(page.saveFile(dir.filePath("closed.qlog")));
    EXPECT_TRUE(page.close());
    emit AccessPortManager::instance()->packetIndication(test::groupWritePacket(0x1101, 0x0801, 1), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(0, model()->rowCount());
}

TEST_F(BusMonitorPageTest, selectionStatusCountsRowsAndTheTimeSpan)
{
    for (int i = 0; i < 6; ++i)
        capture(at(test::groupWritePacket(0x1101, 0x0801, uint16_t(i)), i * 65120000LL));
    QItemSelectionModel* selection = view()->selectionModel();
    EXPECT_EQ(QStringList({"1 rows selected, first row = 5  last row = 5|0"}), statusTexts([&]() {
        selection->select(model()->index(4, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }));
    EXPECT_EQ(QStringList({"2 rows selected, first row = 2  last row = 5, timespan = 0h 03min 15s 360ms|0"}),
        statusTexts([&]() {
            selection->select(model()->index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }));
    EXPECT_EQ(QStringList({"|0"}), statusTexts([&]() { selection->clearSelection(); }));
}

TEST_F(BusMonitorPageTest, activationReportsTheRowCount)
{
    EXPECT_EQ(QStringList({"|2000"}), statusTexts([&]() { page.onActivated(); }));
    captureGroupWrites(3);
    EXPECT_EQ(QStringList({"3 rows|2000"}), statusTexts([&]() { page.onActivated(); }));
}

TEST_F(BusMonitorPageTest, storeErrorsAreShownInTheStatusBar)
{
    EXPECT_EQ(QStringList({"The telegram list could not be written: disk full|0"}),
        statusTexts([&]() { emit model()->storeError("disk full"); }));
}

TEST_F(BusMonitorPageTest, showActionsSwitchTheInternalFiltersAndFollowALoadedList)
{
    capture(test::knxPacket({0x2B, 0x00, 0xCC}));
    captureGroupWrites(2);
    ASSERT_EQ(3, model()->rowCount());
    QSignalSpy modified(&page, &AbstractDocument::modified);

    view()->llAckAction()->setChecked(false);
    EXPECT_EQ(2, model()->rowCount());
    auto active = [this](int type) {
        for (const auto& filter : model()->filters())
            if (filter->settings().type == type)
                return filter->settings().active;
        return false;
    };
    EXPECT_TRUE(active(InternalLlAck));
    EXPECT_FALSE(active(InternalLDataCon));
    EXPECT_TRUE(page.isModified());

    const QString path = dir.filePath("hidden.qlog");
    ASSERT_TRUE(page.saveFile(path));
    BusMonitorPage reader;
    ASSERT_TRUE(reader.loadFile(path));
    EXPECT_FALSE(reader.telegramView()->llAckAction()->isChecked());
    EXPECT_TRUE(reader.telegramView()->lDataConAction()->isChecked());
    EXPECT_EQ(2, reader.model()->rowCount());

    view()->llAckAction()->setChecked(true);
    EXPECT_EQ(3, model()->rowCount());
}

TEST_F(BusMonitorPageTest, createFilterWithoutFiltersForTheColumnShowsTheError)
{
    test::ModalDriver driver;
    page.createFilter(0xFFFF);
    EXPECT_EQ(0, driver.answered());

    captureGroupWrites(1);
    view()->setCurrentIndex(model()->index(0, Column::TIMESTAMP));
    driver.thenPress(QMessageBox::Ok);
    page.createFilter(0xFFFF);
    EXPECT_EQ(QStringList({"Exception|There are currently no filters enabled for this column"}), driver.seen());
}

TEST_F(BusMonitorPageTest, detailViewShowsTheCurrentTelegramOrTheComment)
{
    page.show();
    captureGroupWrites(1);
    capture(test::commentPacket("KNX bus connected", 2));
    view()->setCurrentIndex(model()->index(0, Column::TELEGRAM));
    auto* tree = page.interpretationView();
    auto* tagView = child<QPlainTextEdit>("detailTagView");

    emit view()->doubleClicked(model()->index(0, Column::TELEGRAM));
    EXPECT_TRUE(child<QToolButton>("buttonDetailView")->isChecked());
    EXPECT_TRUE(child<QGroupBox>("groupBoxDetailView")->isVisible());
    EXPECT_TRUE(tree->isVisible());
    EXPECT_FALSE(tagView->isVisible());
    EXPECT_EQ("KNX cEMI", tree->model()->index(0, 0).data().toString());

    view()->setCurrentIndex(model()->index(1, Column::TELEGRAM));
    EXPECT_FALSE(tree->isVisible());
    EXPECT_TRUE(tagView->isVisible());
    EXPECT_EQ("KNX bus connected", tagView->toPlainText());

    child<QToolButton>("buttonCloseDetailView")->click();
    EXPECT_FALSE(child<QToolButton>("buttonDetailView")->isChecked());
    EXPECT_FALSE(child<QGroupBox>("groupBoxDetailView")->isVisible());
}

TEST_F(BusMonitorPageTest, clearRemovesEveryTelegram)
{
    captureGroupWrites(4);
    child<QToolButton>("buttonClear")->click();
    EXPECT_EQ(0, model()->rowCount());
    EXPECT_TRUE(page.isModified());
}

TEST_F(BusMonitorPageTest, copyLayoutsLeaveOutTheHiddenColumns)
{
    captureGroupWrites(2);
    view()->copyAll();
    const QStringList lines = QApplication::clipboard()->text().split("\r\n");
    ASSERT_EQ(4, lines.size());
    EXPECT_EQ("Num\t\tTelegram\tInterface\t\tTimestamp\tService\tSrc-Addr\tDest-Addr\tControl\tPrio\tH-Cnt\tTPCI\t"
              "TL-Seq\tSec-Service\tSec-SeqNr\tAPCI\tAL-Data\tAdditional-Info\tLL-Ack",
        lines.at(0));
    EXPECT_EQ(20, lines.at(1).split('\t').size());
    EXPECT_TRUE(lines.at(1).startsWith("0001\t\t29 00 BC E0 11 01 08 00 03 00 80 00 00\ttest port\t\t"));
    EXPECT_EQ("", lines.at(3));

    view()->selectionModel()->select(model()->index(1, Column::SRC_ADDR), QItemSelectionModel::ClearAndSelect);
    view()->selectionModel()->select(model()->index(0, Column::DEST_ADDR), QItemSelectionModel::Select);
    view()->selectionModel()->select(model()->index(0, Column::START), QItemSelectionModel::Select);
    view()->copy();
    EXPECT_EQ("1/0/0\r\n1.1.1", QApplication::clipboard()->text());
}

TEST_F(BusMonitorPageTest, autoScrollFollowsNewRowsUntilTheUserScrollsAway)
{
    page.show();
    captureGroupWrites(200);
    // The first rows only give the scroll bar its range; the next ones scroll.
    captureGroupWrites(10);
    QScrollBar* bar = view()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->maximum(), bar->value());

    bar->setValue(0);
    EXPECT_EQ(Qt::PartiallyChecked, view()->autoScrollState());
    captureGroupWrites(50);
    EXPECT_EQ(0, bar->value());

    bar->setValue(bar->maximum());
    EXPECT_EQ(Qt::Checked, view()->autoScrollState());
    captureGroupWrites(50);
    EXPECT_EQ(bar->maximum(), bar->value());
}

TEST_F(BusMonitorPageTest, filterButtonShowsTheFilterListOfTheModelsSet)
{
    page.show();
    FilterView* filters = page.filterView();
    EXPECT_FALSE(filters->isVisible());
    child<QToolButton>("buttonFilter")->click();
    EXPECT_TRUE(filters->isVisible());
    EXPECT_EQ(model()->filters().size(), filters->filters().size());
    EXPECT_FALSE(filters->isFilterActive(InternalLlAck));
    child<QToolButton>("buttonFilter")->click();
    EXPECT_FALSE(filters->isVisible());
}

TEST_F(BusMonitorPageTest, createFilterBuildsTheFilterFromTheCurrentTelegramAndApplies)
{
    captureGroupWrites(3);
    const std::size_t before = model()->filters().size();
    view()->setCurrentIndex(model()->index(1, Column::DEST_ADDR));
    emit view()->createFilter(KnxDestinationAddress);
    ASSERT_EQ(before + 1, model()->filters().size());
    const auto& created = *(model()->filters().end() - 1);
    EXPECT_EQ(KnxDestinationAddress, created->settings().type);
    EXPECT_NE(std::string::npos, created->settings().expression.find("2049")) << created->settings().expression;
    EXPECT_TRUE(page.isModified());
    EXPECT_FALSE(page.filterView()->isVisible());
}

TEST_F(BusMonitorPageTest, showActionWaitsForApplyWhileFilterEditsArePending)
{
    capture(test::knxPacket({0x2B, 0x00, 0xCC}));
    captureGroupWrites(2);
    page.filterView()->addFilter(parseFilterExpression("destination == 1"));  // pending, not applied
    view()->llAckAction()->setChecked(false);
    EXPECT_EQ(3, model()->rowCount());
    page.filterView()->onApply();
    EXPECT_EQ(2, model()->rowCount());
    EXPECT_FALSE(view()->llAckAction()->isChecked());
}

const char* const csvHeader = "Num;;Telegram;Interface;;Timestamp;Service;Start;No;Src-Addr;Dest-Addr;Control;Prio;"
                              "H-Cnt;TPCI;TL-Seq;Sec-Service;Sec-SeqNr;APCI;AL-Data;Additional-Info;LL-Ack;\n";

TEST_F(BusMonitorPageTest, exportWritesTheHeaderLineOfEveryColumn)
{
    ASSERT_TRUE(page.exportFile(dir.filePath("list.csv")));
    QFile csv(dir.filePath("list.csv"));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    EXPECT_EQ(csvHeader, csv.readAll().toStdString());

    ASSERT_TRUE(page.exportFile(dir.filePath("list.TXT")));
    QFile txt(dir.filePath("list.TXT"));
    ASSERT_TRUE(txt.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString(csvHeader).replace(';', '\t'), QString::fromUtf8(txt.readAll()));
}

TEST_F(BusMonitorPageTest, csvExportReadsBackInPythonWithTheSameRowsAndFields)
{
    captureGroupWrites(3);
    capture(test::commentPacket("a; \"quoted\"\ncomment", 2));
    const QString path = dir.filePath("list.csv");
    ASSERT_TRUE(page.exportFile(path));
    const QJsonArray rows = QJsonDocument::fromJson(test::pythonCsvRows(path, ";").toUtf8()).array();
    ASSERT_EQ(5, rows.size());
    for (const QJsonValue& row : rows)
        EXPECT_EQ(23, row.toArray().size());  // 22 cells, each followed by ";"
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < Column::COLUMN_COUNT; ++column)
            EXPECT_EQ(model()->index(row, column).data().toString(), rows[row + 1].toArray()[column].toString());
    EXPECT_EQ("a; \"quoted\"\ncomment", rows[4].toArray()[Column::TELEGRAM].toString());
}

TEST_F(BusMonitorPageTest, exportToAnUnopenableFileShowsTheErrorAndFails)
{
    test::ModalDriver driver;
    driver.thenPress(QMessageBox::Ok);
    EXPECT_FALSE(page.exportFile(dir.filePath("missing/list.csv")));
    ASSERT_EQ(1, driver.seen().size());
    EXPECT_TRUE(driver.seen().first().startsWith("Exception|")) << driver.seen().first().toStdString();
}

TEST_F(BusMonitorPageTest, printoutHoldsTheVisibleColumnsOfEveryRow)
{
    captureGroupWrites(2);
    QProgressDialog progress;
    QString html;
    QTextStream stream(&html);
    ASSERT_TRUE(page.writeHtml(stream, progress));
    stream.flush();
    EXPECT_EQ(20, html.count("</th>"));
    EXPECT_TRUE(html.contains("<th>Num</th><th></th><th width=200>Telegram</th><th>Interface</th>"));
    EXPECT_FALSE(html.contains("<th>Start</th>"));
    EXPECT_EQ(2, html.count("<tr><td>000"));
    EXPECT_TRUE(html.contains("<td>1.1.1</td><td>1/0/1</td>"));
}

TEST_F(BusMonitorPageTest, printingStopsAboveTenThousandRows)
{
    captureGroupWrites(10000);
    test::ModalDriver driver;
    // 10000 rows reach the print dialog, which the driver rejects: nothing printed.
    EXPECT_NO_THROW(page.print());
    EXPECT_EQ(1, driver.answered());

    captureGroupWrites(1);
    try
    {
        page.print();
        ADD_FAILURE() << "no exception for 10001 rows";
    }
    catch (const std::exception& e)
    {
        EXPECT_STREQ("The telegram view is too large for printing. (Max rows = 10000)", e.what());
    }
    EXPECT_EQ(1, driver.answered());
}

// A file that is no telegram list, opened the way the main window opens
// one: a page in single-port mode, then load.
struct BrokenListCase
{
    const char* name;
    void (*write)(const QString& path);
};

void PrintTo(const BrokenListCase& c, std::ostream* os)
{
    *os << c.name;
}

void writeText(const QString& path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("just some notes, no database\n");
}

// A saved list cut off in the middle: SQLite reads its schema, but not its rows.
void writeTruncatedList(const QString& path)
{
    {
        SqliteRowStore store;
        store.create();
        for (const RowPtr& row : test::groupWriteRows(1, 500))
            store.addRow(row);
        store.saveStore(path.toStdString());
        store.closeStore();
    }
    QFile file(path);
    ASSERT_GT(file.size(), 4096 * 8);
    ASSERT_TRUE(file.resize(file.size() / 2));
}

const BrokenListCase BROKEN_LISTS[] = {
    {"notADatabase", writeText},
    {"truncatedList", writeTruncatedList},
};

class BusMonitorPageFailedOpenTest : public ::testing::TestWithParam<BrokenListCase>
{
};

TEST_P(BusMonitorPageFailedOpenTest, leavesNoRecordingPageThatAsksToSave)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("broken.qlog");
    GetParam().write(path);
    auto page = std::make_unique<BusMonitorPage>(false, nullptr);
    page->setSinglePortMode();
    test::ModalDriver driver;
    // The bus goes on while the error box is shown.
    driver.then([](QWidget* box) {
        emit AccessPortManager::instance()->packetIndication(test::groupWritePacket(0x1101, 0x0801, 1), 0);
        QCoreApplication::processEvents();
        static_cast<QMessageBox*>(box)->button(QMessageBox::Ok)->click();
    });
    EXPECT_FALSE(page->loadFile(path));
    EXPECT_EQ(1, driver.answered());
    ASSERT_EQ(1, driver.seen().size());
    emit AccessPortManager::instance()->packetIndication(test::groupWritePacket(0x1101, 0x0802, 2), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(0, page->model()->rowCount());
    EXPECT_FALSE(page->isModified());
    EXPECT_TRUE(page->close());
    EXPECT_EQ(1, driver.answered()) << driver.seen().join("; ").toStdString();
}

// The program's main window makes a single-port page for a list and loads it.
class ListMainWindow : public DocumentMainWindow
{
public:
    AbstractDocument* createDocument(const QString& extension) override
    {
        if (extension != "qlog")
            return nullptr;
        auto* page = new BusMonitorPage(false, nullptr);
        page->setSinglePortMode();
        return page;
    }
    bool canOpen(const QString& extension) override { return extension == "qlog"; }
    void fileTypes(std::map<QString, QString>& types) override { types["Quarrow Telegram List"] = "qlog"; }
};

TEST_P(BusMonitorPageFailedOpenTest, theMainWindowKeepsNoPageAfterTheErrorBox)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("broken.qlog");
    GetParam().write(path);
    ListMainWindow window;
    test::ModalDriver driver;
    driver.then([](QWidget* box) {
        emit AccessPortManager::instance()->packetIndication(test::groupWritePacket(0x1101, 0x0801, 1), 0);
        QCoreApplication::processEvents();
        static_cast<QMessageBox*>(box)->button(QMessageBox::Ok)->click();
    });
    window.open(path);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.mdiArea()->subWindowList().isEmpty());
    EXPECT_EQ(1, driver.answered()) << driver.seen().join("; ").toStdString();
}

INSTANTIATE_TEST_SUITE_P(Files, BusMonitorPageFailedOpenTest, ::testing::ValuesIn(BROKEN_LISTS),
    [](const ::testing::TestParamInfo<BrokenListCase>& info) { return std::string(info.param.name); });

// A filter that the stored list cannot take is not skipped in silence: Apply
// shows which one, and the table still follows the filters that were applied.
TEST_F(BusMonitorPageTest, applyShowsAFilterThatTheStoredListCannotTake)
{
    captureGroupWrites(10);
    Filters filters = model()->filters();
    AbstractFilter::Ptr broken = std::make_shared<PropertyCollectionFilterInt>("message_code", 41, 10);
    broken->settings().name = "Unsupported";
    broken->settings().expression = "message_code ?? 41";
    broken->settings().action = Hide;
    filters.add(broken);
    AbstractFilter::Ptr hide = parseFilterExpression("destination < 2053");
    hide->settings().name = "Low groups";
    hide->settings().action = Hide;
    filters.add(hide);
    page.filterView()->setGlobalFilters(filters);
    test::ModalDriver driver;
    page.filterView()->onApply();
    EXPECT_EQ(1, driver.answered());
    ASSERT_EQ(1, driver.seen().size());
    EXPECT_NE(-1, driver.seen().front().indexOf("Unsupported")) << driver.seen().front().toStdString();
    EXPECT_EQ(-1, driver.seen().front().indexOf("Low groups")) << driver.seen().front().toStdString();
    EXPECT_EQ(5, model()->rowCount());
    EXPECT_FALSE(QApplication::overrideCursor());
}

// Someone else's wait cursor (the port scan's) outlives every error the page
// shows: an operation restores only the cursor it set itself, and only once.
struct PageErrorCase
{
    const char* name;
    void (*act)(BusMonitorPage& page, const QString& folder);
};

void PrintTo(const PageErrorCase& c, std::ostream* os)
{
    *os << c.name;
}

// Apply, as the settings menu's "show LL-ACKs" runs it, of a set in which one
// filter is beyond the stored list.
void applyAFilterTheStoredListCannotTake(BusMonitorPage& page, const QString&)
{
    Filters filters = page.model()->filters();
    AbstractFilter::Ptr broken = std::make_shared<PropertyCollectionFilterInt>("message_code", 41, 10);
    broken->settings().expression = "message_code ?? 41";
    broken->settings().action = Hide;
    filters.add(broken);
    page.filterView()->setGlobalFilters(filters);
    page.telegramView()->llAckAction()->trigger();
}

void createAFilterOnAColumnWithout(BusMonitorPage& page, const QString&)
{
    page.model()->addTelegram(test::groupWritePacket(0x1101, 0x0801, 1), 0);
    QCoreApplication::processEvents();
    page.telegramView()->setCurrentIndex(page.model()->index(0, Column::TIMESTAMP));
    emit page.telegramView()->createFilter(0xFFFF);
}

void exportIntoAMissingFolder(BusMonitorPage& page, const QString& folder)
{
    page.exportTo(folder + "/missing/list.csv");
}

const PageErrorCase PAGE_ERRORS[] = {
    {"applyWithAFilterTheStoredListCannotTake", applyAFilterTheStoredListCannotTake},
    {"createFilterOnAColumnWithoutFilters", createAFilterOnAColumnWithout},
    {"exportIntoAMissingFolder", exportIntoAMissingFolder},
};

class BusMonitorPageErrorCursorTest : public BusMonitorPageTest, public ::testing::WithParamInterface<PageErrorCase>
{
};

TEST_P(BusMonitorPageErrorCursorTest, anErrorLeavesTheCursorThatSomeoneElseSet)
{
    QApplication::setOverrideCursor(Qt::BusyCursor);
    test::ModalDriver driver;
    driver.thenPress(QMessageBox::Ok);
    GetParam().act(page, dir.path());
    EXPECT_EQ(1, driver.answered()) << "the error was shown";
    ASSERT_TRUE(QApplication::overrideCursor()) << "the other cursor was taken away";
    EXPECT_EQ(Qt::BusyCursor, QApplication::overrideCursor()->shape());
    QApplication::restoreOverrideCursor();
    EXPECT_FALSE(QApplication::overrideCursor()) << "a cursor of the page was left behind";
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

INSTANTIATE_TEST_SUITE_P(Errors, BusMonitorPageErrorCursorTest, ::testing::ValuesIn(PAGE_ERRORS),
    [](const ::testing::TestParamInfo<PageErrorCase>& info) { return std::string(info.param.name); });

// Another program reading the working file holds its lock past the time the
// list waits for it: the commit of the new decisions fails. The user is told,
// and the table shows what the stored list holds, its previous decisions.
TEST_F(BusMonitorPageTest, applyThatTheStoredListCannotCommitIsReported)
{
    SqliteRowStore& store = captureStoredGroupWrites(100);
    ASSERT_EQ(100, store.count());
    page.filterView()->setGlobalFilters(withHideFilter(model()->filters(), "Low groups", "destination < 2053"));

    sqlite3* reader = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_open_v2(store.temporaryPath().c_str(), &reader, SQLITE_OPEN_READONLY, nullptr));
    ASSERT_EQ(SQLITE_OK, sqlite3_exec(reader, "BEGIN; select count (*) from telegram_log;", nullptr, nullptr, nullptr));
    test::ModalDriver driver;
    driver.thenPress(QMessageBox::Ok);
    view()->llAckAction()->trigger();
    sqlite3_exec(reader, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(reader);

    ASSERT_EQ(1, driver.seen().size()) << "Apply said nothing";
    EXPECT_NE(-1, driver.seen().front().indexOf("Commit of the filter decisions failed")) << driver.seen().front().toStdString();
    EXPECT_EQ(100, model()->rowCount()) << "the table shows decisions the list does not hold";
    EXPECT_EQ(100, store.visibleCount());
    EXPECT_FALSE(QApplication::overrideCursor());
}

// A failed Apply leaves the list as it was and says so: the filter set
// stays the one in effect (the filter list shows it), the rows keep their
// decisions, and a save writes that set with them. Each case makes the
// working file refuse the Apply for real, through a connection of its own.
struct FailedApplyCase
{
    const char* name;
    const char* refuse;  // statements on the other connection, held open during the Apply
    const char* undo;    // statements on it afterwards
    const char* cause;   // part of the message shown
};

void PrintTo(const FailedApplyCase& c, std::ostream* os)
{
    *os << c.name;
}

const FailedApplyCase FAILED_APPLIES[] = {
    {"anotherProgramWritesTheList", "BEGIN IMMEDIATE; insert into filter (name) values ('other');", "ROLLBACK",
        "Begin of the filter decisions failed"},
    {"aTriggerRefusesTheClearing",
        "create trigger refuse_clearing before update of is_filtered on telegram_log when new.is_filtered = 0 "
        "begin select raise(abort, 'clearing refused'); end",
        "drop trigger refuse_clearing", "Update rows to clear filter state failed"},
    {"anotherProgramReadsTheList", "BEGIN; select count (*) from telegram_log;", "ROLLBACK",
        "Commit of the filter decisions failed"},
};

class BusMonitorPageFailedApplyTest : public BusMonitorPageTest, public ::testing::WithParamInterface<FailedApplyCase>
{
};

TEST_P(BusMonitorPageFailedApplyTest, leavesTheFiltersTheRowsAndTheFileAsTheyWere)
{
    const FailedApplyCase& c = GetParam();
    SqliteRowStore& store = captureStoredGroupWrites(100);  // groups 2048 to 2147
    ASSERT_EQ(100, store.count());
    page.filterView()->setGlobalFilters(withHideFilter(model()->filters(), "Low groups", "destination < 2053"));
    {
        test::ModalDriver driver;
        page.filterView()->onApply();
        ASSERT_EQ(0, driver.answered()) << driver.seen().join("; ").toStdString();
    }
    ASSERT_EQ(95, model()->rowCount());
    const std::vector<std::string> before = filterNames(model()->filters());

    page.filterView()->setGlobalFilters(withHideFilter(model()->filters(), "High groups", "destination > 2060"));

    sqlite3* other = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_open(store.temporaryPath().c_str(), &other));
    ASSERT_EQ(SQLITE_OK, sqlite3_exec(other, c.refuse, nullptr, nullptr, nullptr)) << sqlite3_errmsg(other);
    test::ModalDriver driver;
    driver.thenPress(QMessageBox::Ok);
    page.filterView()->onApply();
    sqlite3_exec(other, c.undo, nullptr, nullptr, nullptr);
    sqlite3_close(other);

    ASSERT_EQ(1, driver.seen().size()) << "Apply said nothing";
    EXPECT_NE(-1, driver.seen().front().indexOf(c.cause)) << driver.seen().front().toStdString();
    EXPECT_EQ(before, filterNames(model()->filters())) << "the list took filters it did not apply";
    EXPECT_EQ(before, filterNames(page.filterView()->filters())) << "the filter list shows filters not in effect";
    EXPECT_EQ(95, model()->rowCount());
    EXPECT_EQ(95, store.visibleCount());
    EXPECT_FALSE(QApplication::overrideCursor());

    const QString path = dir.filePath("saved.qlog");
    ASSERT_TRUE(page.saveFile(path));
    BusMonitorPage reopened;
    ASSERT_TRUE(reopened.loadFile(path));
    EXPECT_EQ(before, filterNames(reopened.model()->filters())) << "the file holds filters its rows never had";
    EXPECT_EQ(95, reopened.model()->rowCount());
}

// The user opens a stored list with two filters, renames both and changes
// the expression of one in the filter list, and presses Apply while the list
// is refused: the list keeps the set in effect, also the name of the filter
// whose expression stayed, and the filter list keeps what was typed, not
// applied, so that Apply can be pressed again without typing it anew once
// the list is free.
TEST_P(BusMonitorPageFailedApplyTest, keepsWhatTheUserTypedForAnotherApply)
{
    const FailedApplyCase& c = GetParam();
    captureStoredGroupWrites(100);  // groups 2048 to 2147
    page.filterView()->setGlobalFilters(withHideFilter(
        withHideFilter(model()->filters(), "Low groups", "destination < 2053"), "High groups", "destination > 2140"));
    {
        test::ModalDriver driver;
        page.filterView()->onApply();
        ASSERT_EQ(0, driver.answered()) << driver.seen().join("; ").toStdString();
    }
    const QString path = dir.filePath("low-high.qlog");
    ASSERT_TRUE(page.saveFile(path));

    BusMonitorPage opened;
    opened.resize(1200, 600);
    ASSERT_TRUE(opened.loadFile(path));
    ASSERT_EQ(88, opened.model()->rowCount());
    const std::vector<std::string> before = filterNames(opened.model()->filters());
    auto& store = dynamic_cast<SqliteRowStore&>(opened.model()->store());
    // The list works on a copy of the file, which its writer makes.
    ASSERT_TRUE(lumora::test::eventually(
        [&]() { return QFileInfo(QString::fromStdString(store.temporaryPath())).size() == QFileInfo(path).size(); },
        10000));

    opened.show();
    QApplication::setActiveWindow(&opened);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&opened));
    auto* filterButton = opened.findChild<QToolButton*>("buttonFilter");
    test::clickThroughWindow(*filterButton, filterButton->rect().center(), 1);
    FilterView* filters = opened.filterView();
    ASSERT_TRUE(filters->isVisible());
    const auto settle = [] {
        // Layouts settle in a few turns of the event loop (each may post the next).
        for (int turn = 0; turn < 5; ++turn)
            QApplication::processEvents();
    };
    settle();
    QTableView* table = filters->tableView();
    const int low = filters->model()->rowCount() - 2;
    const int high = low + 1;
    // A cell as the filter list shows it now.
    const auto shown = [&](int row, int column) {
        return filters->model()->index(row, column).data().toString().toStdString();
    };
    ASSERT_EQ("Low groups", shown(low, FilterModel::NameColumn));
    ASSERT_EQ("High groups", shown(high, FilterModel::NameColumn));
    // Where a filter's name shows now.
    const auto nameCell = [&](int row) {
        const QModelIndex cell = filters->model()->index(row, FilterModel::NameColumn);
        table->scrollTo(cell);
        return table->visualRect(cell).center();
    };
    // Selects all in the focus widget and types the words over it, with a
    // pause after each.
    QWindow* window = opened.windowHandle();
    const auto typeOver = [&](std::initializer_list<const char*> words) {
        QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
        for (const char* word : words)
        {
            for (const char* key = word; *key; ++key)
                QTest::keyClick(window, *key);
            QTest::qWait(300);  // a person's pause between words
        }
    };
    // A click on a filter shows its details below the list; a double click
    // on its name then opens the name, which the words and Return replace.
    const auto rename = [&](int row, std::initializer_list<const char*> words) {
        test::clickThroughWindow(*table->viewport(), nameCell(row), 1);
        settle();
        QTest::qWait(300);
        test::clickThroughWindow(*table->viewport(), nameCell(row), 2);
        ASSERT_TRUE(
            QTest::qWaitFor([] { return qobject_cast<QLineEdit*>(QApplication::focusWidget()) != nullptr; }, 2000))
            << "the name opens no line editor";
        typeOver(words);
        QTest::keyClick(window, Qt::Key_Return);
        ASSERT_TRUE(
            QTest::qWaitFor([] { return qobject_cast<QLineEdit*>(QApplication::focusWidget()) == nullptr; }, 2000))
            << "the editor stayed open after Return";
    };

    ASSERT_NO_FATAL_FAILURE(rename(high, {"Top", " groups"}));
    ASSERT_NO_FATAL_FAILURE(rename(low, {"Middle", " groups"}));
    // A click into the expression of the details, the new expression.
    auto* expressionEdit = filters->findChild<QPlainTextEdit*>("editExpression");
    ASSERT_NE(nullptr, expressionEdit);
    ASSERT_TRUE(expressionEdit->isVisible()) << "no details of the filter";
    ASSERT_EQ("destination < 2053", expressionEdit->toPlainText().toStdString());
    test::clickThroughWindow(*expressionEdit->viewport(), QPoint(10, 10), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == expressionEdit; }, 2000));
    typeOver({"destination", " > 2060"});
    const std::vector<std::string> typed{"Middle groups", "destination > 2060", "Top groups"};
    const auto typedShown = [&] {
        return std::vector<std::string>{shown(low, FilterModel::NameColumn),
            shown(low, FilterModel::ExpressionColumn), shown(high, FilterModel::NameColumn)};
    };
    ASSERT_EQ(typed, typedShown()) << "the details reach the list at once";
    auto* apply = filters->findChild<QToolButton*>("buttonApply");
    ASSERT_TRUE(apply->isEnabled());

    sqlite3* other = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_open(store.temporaryPath().c_str(), &other));
    ASSERT_EQ(SQLITE_OK, sqlite3_exec(other, c.refuse, nullptr, nullptr, nullptr)) << sqlite3_errmsg(other);
    {
        test::ModalDriver driver;
        driver.thenPress(QMessageBox::Ok);
        test::clickThroughWindow(*apply, apply->rect().center(), 1);
        EXPECT_TRUE(QTest::qWaitFor([&] { return driver.answered() == 1; }, 20000)) << "Apply said nothing";
        ASSERT_EQ(1, driver.seen().size());
        EXPECT_NE(-1, driver.seen().front().indexOf(c.cause)) << driver.seen().front().toStdString();
    }
    sqlite3_exec(other, c.undo, nullptr, nullptr, nullptr);
    sqlite3_close(other);

    EXPECT_EQ(before, filterNames(opened.model()->filters())) << "the list took filters it did not apply";
    EXPECT_EQ(before, filterNames(filters->filters())) << "Revert would not go back to the filters in effect";
    EXPECT_EQ(88, opened.model()->rowCount());
    EXPECT_EQ(typed, typedShown()) << "what the user typed is gone";
    EXPECT_TRUE(filters->model()->isModified()) << "the typed filters show as applied";
    EXPECT_TRUE(apply->isEnabled()) << "Apply cannot be tried again";
    EXPECT_TRUE(filters->findChild<QToolButton*>("buttonRevert")->isEnabled());
    EXPECT_FALSE(QApplication::overrideCursor());

    // The list is free again: Apply, without typing anything anew.
    QTest::qWait(300);
    test::ModalDriver driver;
    test::clickThroughWindow(*apply, apply->rect().center(), 1);
    EXPECT_EQ(0, driver.answered()) << driver.seen().join("; ").toStdString();
    const std::vector<std::string> after = filterNames(opened.model()->filters());
    ASSERT_GE(after.size(), 2u);
    EXPECT_EQ((std::vector<std::string>{"Middle groups (destination > 2060)", "Top groups (destination > 2140)"}),
        std::vector<std::string>(after.end() - 2, after.end()));
    EXPECT_EQ(13, opened.model()->rowCount()) << "groups 2048 to 2060 are left";
    EXPECT_FALSE(apply->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(Failures, BusMonitorPageFailedApplyTest, ::testing::ValuesIn(FAILED_APPLIES),
    [](const ::testing::TestParamInfo<FailedApplyCase>& info) { return std::string(info.param.name); });

// A list from elsewhere whose stored security field is no number: each kind
// of failure to show its row is logged once, not on every repaint.
TEST_F(BusMonitorPageTest, aRowThatCannotBeShownIsLoggedOncePerKind)
{
    const QString path = dir.filePath("foreign.qlog");
    {
        SqliteRowStore store;
        store.create();
        for (const RowPtr& row : test::groupWriteRows(1, 3))
            store.addRow(row);
        store.saveStore(path.toStdString());
        store.closeStore();
    }
    sqlite3* file = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_open(path.toUtf8().constData(), &file));
    ASSERT_EQ(SQLITE_OK, sqlite3_exec(file,
        "insert into telegram_prop (telegram_id, attr, val) select id, 'apdu.frame.name', 'SecureApdu' from telegram_log where number = 2;"
        "insert into telegram_prop (telegram_id, attr, val) select id, 'apdu.scf', '---' from telegram_log where number = 2;",
        nullptr, nullptr, nullptr));
    sqlite3_close(file);

    lumora::test::LogCapture log("mek.BusmonitorModel");
    ASSERT_TRUE(page.loadFile(path));
    page.show();
    for (int repaint = 0; repaint < 5; ++repaint)
    {
        view()->viewport()->repaint();
        for (int role : {Qt::DisplayRole, Qt::DecorationRole, Qt::FontRole, Qt::BackgroundRole})
            model()->index(1, Column::PROTOCOL).data(role);
    }
    EXPECT_EQ("0003", model()->index(2, Column::NUM).data().toString()) << "the rows around it show";
    EXPECT_EQ(1u, log.count("Showing a telegram row failed: ")) << ::testing::PrintToString(log.texts());
    EXPECT_EQ(1u, log.count("Reading a telegram cell failed: ")) << ::testing::PrintToString(log.texts());
}

// A list from elsewhere in which every row holds another bad value in its
// security field: the log tells each kind of failure once, whatever the
// values, also past the number of kinds it remembers.
TEST_F(BusMonitorPageTest, manyDifferentBadValuesAreLoggedOncePerKind)
{
    const QString path = dir.filePath("foreign.qlog");
    writeStoredList(path, 80,
        "insert into telegram_prop (telegram_id, attr, val) select id, 'apdu.frame.name', 'SecureApdu' from telegram_log;"
        "insert into telegram_prop (telegram_id, attr, val) select id, 'apdu.scf', 'bad ' || number from telegram_log;");
    lumora::test::LogCapture log("mek.BusmonitorModel");
    ASSERT_TRUE(page.loadFile(path));
    ASSERT_EQ(80, model()->rowCount());
    page.show();
    for (int repaint = 0; repaint < 3; ++repaint)
    {
        view()->viewport()->repaint();
        for (int row = 0; row < model()->rowCount(); ++row)
            for (int role : {Qt::DisplayRole, Qt::BackgroundRole})
                model()->index(row, Column::PROTOCOL).data(role);
    }
    EXPECT_EQ(1u, log.count("Showing a telegram row failed: ")) << log.texts().size() << " lines";
    EXPECT_EQ(1u, log.count("Reading a telegram cell failed: ")) << log.texts().size() << " lines";
}

// A stored list shows what the live list showed: a number the file holds
// as text is read as the live path reads numbers, digits only. A sign, a
// blank or a thousands separator makes the value unreadable (the row or the
// detail view cannot show it), never another number.
struct StoredTextCase
{
    const char* name;
    const char* key;
    const char* text;
    const char* securityService;  // the row's "Sec-Service" column
    bool detailFails;             // selecting the row with the detail view open shows the error
};

void PrintTo(const StoredTextCase& c, std::ostream* os)
{
    *os << c.name;
}

const StoredTextCase STORED_TEXTS[] = {
    {"securityFieldDigits", "apdu.scf", "2", "S-Sync.req", false},
    {"securityFieldPlusSign", "apdu.scf", "+2", "", true},
    {"securityFieldLeadingBlank", "apdu.scf", " 2", "", true},
    {"securityFieldThousandsSeparator", "apdu.scf", "0,003", "", true},
    {"messageCodeDigits", "message_code", "41", "S-Sync.req", false},
    {"messageCodePlusSign", "message_code", "+41", "S-Sync.req", true},
    {"messageCodeTrailingBlank", "message_code", "41 ", "S-Sync.req", true},
};

class BusMonitorPageStoredTextTest : public BusMonitorPageTest, public ::testing::WithParamInterface<StoredTextCase>
{
};

TEST_P(BusMonitorPageStoredTextTest, isReadAsTheLivePathReadsNumbers)
{
    const StoredTextCase& c = GetParam();
    const QString path = dir.filePath("foreign.qlog");
    const std::string statements = std::string(
        "insert into telegram_prop (telegram_id, attr, val) select id, 'apdu.frame.name', 'SecureApdu' from telegram_log;"
        "insert into telegram_prop (telegram_id, attr, val) select id, 'apdu.scf', '2' from telegram_log;")
        + "update telegram_prop set val = '" + c.text + "' where attr = '" + c.key + "';";
    writeStoredList(path, 1, statements.c_str());
    ASSERT_TRUE(page.loadFile(path));
    ASSERT_EQ(1, model()->rowCount());
    EXPECT_EQ(c.securityService, model()->index(0, Column::SEC_SERVICE).data().toString().toStdString());

    page.show();
    child<QToolButton>("buttonDetailView")->click();
    test::ModalDriver driver;
    driver.thenPress(QMessageBox::Ok);
    view()->setCurrentIndex(model()->index(0, Column::TELEGRAM));
    EXPECT_EQ(c.detailFails ? 1 : 0, driver.answered()) << driver.seen().join("; ").toStdString();
    if (c.detailFails && !driver.seen().isEmpty())
    {
        EXPECT_NE(-1, driver.seen().front().indexOf(QString("Not a valid unsigned integer: ") + c.text))
            << driver.seen().front().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Texts, BusMonitorPageStoredTextTest, ::testing::ValuesIn(STORED_TEXTS),
    [](const ::testing::TestParamInfo<StoredTextCase>& info) { return std::string(info.param.name); });

// The number columns of a stored row hold what the list wrote: integers. A
// file from elsewhere may hold text in them, which is read as digits only,
// as the other numbers of a stored list are: a row whose number, time stamp
// or style flag is no number cannot be shown (and is logged once), never
// shows as number 0 or unstyled. The rows around it show.
struct StoredRowCase
{
    const char* name;
    const char* update;        // of the second of three rows
    const char* secondNumber;  // its number as shown; empty when it cannot be read
};

void PrintTo(const StoredRowCase& c, std::ostream* os)
{
    *os << c.name;
}

const StoredRowCase STORED_ROWS[] = {
    {"numberDigits", "number = '7'", "0007"},
    {"numberWithLetter", "number = '2a'", ""},
    {"numberWithComma", "number = '1,0'", ""},
    {"timestampWord", "timestamp = 'noon'", ""},
    {"boldWord", "is_bold = 'yes'", ""},
    {"visibleHexadecimal", "is_visible = '0x1'", ""},
};

class BusMonitorPageStoredRowTest : public BusMonitorPageTest, public ::testing::WithParamInterface<StoredRowCase>
{
};

TEST_P(BusMonitorPageStoredRowTest, numberColumnsAreReadAsDigitsOnly)
{
    const StoredRowCase& c = GetParam();
    const QString path = dir.filePath("foreign.qlog");
    const std::string statement = std::string("update telegram_log set ") + c.update + " where number = 2;";
    writeStoredList(path, 3, statement.c_str());
    lumora::test::LogCapture log("mek.BusmonitorModel");
    ASSERT_TRUE(page.loadFile(path));
    ASSERT_EQ(3, model()->rowCount());
    page.show();
    for (int repaint = 0; repaint < 3; ++repaint)
        view()->viewport()->repaint();
    EXPECT_EQ("0001", model()->index(0, Column::NUM).data().toString().toStdString());
    EXPECT_EQ(c.secondNumber, model()->index(1, Column::NUM).data().toString().toStdString());
    EXPECT_EQ("0003", model()->index(2, Column::NUM).data().toString().toStdString());
    const std::size_t refusals = log.count("Stored column ");
    if (*c.secondNumber == '\0')
        EXPECT_LE(1u, refusals) << ::testing::PrintToString(log.texts());
    else
        EXPECT_EQ(0u, refusals) << ::testing::PrintToString(log.texts());
    EXPECT_GE(2u, refusals) << "told once for each place, not on every repaint: " << ::testing::PrintToString(log.texts());
}

INSTANTIATE_TEST_SUITE_P(Columns, BusMonitorPageStoredRowTest, ::testing::ValuesIn(STORED_ROWS),
    [](const ::testing::TestParamInfo<StoredRowCase>& info) { return std::string(info.param.name); });

// A stored filter whose action is no number is left out (and logged), not
// taken as the action 0.
TEST_F(BusMonitorPageTest, aStoredFilterWhoseNumbersAreNoNumbersIsLeftOut)
{
    const QString path = dir.filePath("foreign.qlog");
    writeStoredList(path, 1,
        "insert into filter (active, action, font_style, user_id, name, color, expression) values "
        "(1, 2, 0, 0, 'kept', '', 'destination == 2049');"
        "insert into filter (active, action, font_style, user_id, name, color, expression) values "
        "(1, 'drop', 0, 0, 'worded', '', 'destination == 2050');");
    lumora::test::LogCapture log("mek.lumora.access.busmonitor.SqliteRowStore");
    ASSERT_TRUE(page.loadFile(path));
    const std::vector<std::string> names = filterNames(model()->filters());
    EXPECT_NE(names.end(), std::find(names.begin(), names.end(), "kept (destination == 2049)"))
        << ::testing::PrintToString(names);
    for (const std::string& name : names)
        EXPECT_EQ(std::string::npos, name.find("worded")) << ::testing::PrintToString(names);
    EXPECT_EQ(1u, log.count("Reading a stored filter row failed: ")) << ::testing::PrintToString(log.texts());
    EXPECT_EQ(1u, log.count("action")) << ::testing::PrintToString(log.texts());
}

// A list saved through a symbolic link is written into the file the link
// names; the link stays, and the list that was there is replaced whole.
TEST_F(BusMonitorPageTest, savingThroughASymbolicLinkWritesTheLinkedList)
{
    ASSERT_TRUE(QDir(dir.path()).mkpath("lists"));
    const QString linked = dir.filePath("lists/week.qlog");
    const QString link = dir.filePath("current.qlog");
    captureGroupWrites(2);
    ASSERT_TRUE(page.saveFile(linked));
    ASSERT_TRUE(QFile::link("lists/week.qlog", link));
    captureGroupWrites(3);
    ASSERT_TRUE(page.saveFile(link));

    EXPECT_TRUE(QFileInfo(link).isSymLink()) << "the link became a file of its own";
    EXPECT_EQ(QFileInfo(linked).absoluteFilePath(), QFileInfo(link).symLinkTarget());
    EXPECT_EQ(QString("5\n"), test::sqlite3(linked, "select count (*) from telegram_log;")) << "the linked list is the old one";
    EXPECT_EQ(QStringList({"current.qlog", "lists"}), QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name));
    EXPECT_EQ(QStringList({"week.qlog"}), QDir(dir.filePath("lists")).entryList(QDir::Files | QDir::Hidden, QDir::Name));
}

// The program's main window as the user reaches its File actions: by their
// keys as well as from the menu.
class KeyedListMainWindow : public ListMainWindow
{
public:
    KeyedListMainWindow()
    {
        addAction(_saveAction);
        addAction(_saveAsAction);
    }

    QAction* saveAsAction() const { return _saveAsAction; }

    BusMonitorPage* page() const
    {
        QMdiSubWindow* active = mdiArea()->activeSubWindow();
        return active ? qobject_cast<BusMonitorPage*>(active->widget()) : nullptr;
    }

    QString tabText() const
    {
        auto* tabs = mdiArea()->findChild<QTabBar*>();
        return tabs && tabs->count() == 1 ? tabs->tabText(0) : QString("(no single tab)");
    }
};

class BusMonitorPageWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QSettings().remove("recentFileList");
        window.resize(1000, 700);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window, 5000));
    }

    // Opens path as the user does: File > Open and the path chosen in the dialog.
    void openInTheDialog(const QString& path)
    {
        test::ModalDriver driver;
        driver.thenChooseFile(path);
        window.open();
        EXPECT_EQ(1, driver.answered());
    }

    // New telegrams, then a pause before the user's next step.
    void captureGroupWrites(int count)
    {
        for (int i = 0; i < count; ++i)
            window.page()->model()->addTelegram(test::groupWritePacket(0x1101, uint16_t(0x0900 + i), uint16_t(i)), 0);
        QTest::qWait(300);
    }

    void pressKeys(Qt::Key key, Qt::KeyboardModifiers modifiers)
    {
        QTest::keyClick(window.windowHandle(), key, modifiers);
        QTest::qWait(300);
    }

    QTemporaryDir dir;
    KeyedListMainWindow window;
};

QString rowCount(const QString& list)
{
    return test::sqlite3(list, "select count (*) from telegram_log;").trimmed();
}

// A list opened through a symbolic link keeps the link's name: its tab shows
// the name the user chose, Save writes through the link again, and the
// recent files hold the path as opened. Opened once more under the linked
// file's own name or from the recent files, it is the same document.
TEST_F(BusMonitorPageWindowTest, aListOpenedThroughALinkShowsTheLinksNameAndIsSavedThroughIt)
{
    ASSERT_TRUE(QDir(dir.path()).mkpath("lists"));
    const QString week = dir.filePath("lists/week-19.qlog");
    writeStoredList(week, 2, "select 1;");
    const QString link = dir.filePath("current.qlog");
    ASSERT_TRUE(QFile::link("lists/week-19.qlog", link));

    openInTheDialog(link);
    ASSERT_NE(nullptr, window.page());
    EXPECT_EQ("current.qlog", window.tabText().toStdString());
    EXPECT_EQ(QStringList{link}, QSettings().value("recentFileList").toStringList());

    window.open(week);
    for (QAction* recent : window.findChildren<QAction*>())
        if (recent->data().toString() == link && recent->isVisible())
            recent->trigger();
    EXPECT_EQ(1, window.mdiArea()->subWindowList().size()) << "the linked list is open twice";
    EXPECT_EQ((QStringList{link, week}), QSettings().value("recentFileList").toStringList());

    captureGroupWrites(3);
    pressKeys(Qt::Key_S, Qt::ControlModifier);
    EXPECT_FALSE(window.page()->isModified()) << "Ctrl+S did not save";
    EXPECT_TRUE(QFileInfo(link).isSymLink()) << "the link became a file of its own";
    EXPECT_EQ("5", rowCount(week).toStdString());
    EXPECT_EQ("current.qlog", window.tabText().toStdString());
    EXPECT_EQ((QStringList{"current.qlog", "lists"}),
        QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name));
}

// A link that another user left in a folder everyone may write to (the
// system's temporary folder) does not lead a Save As into a file of the
// user's that it names: the save is refused, naming the link.
TEST_F(BusMonitorPageWindowTest, saveAsOntoAnotherUsersLinkInASharedFolderIsRefusedNamingTheLink)
{
    const uid_t other = 1002;
    ASSERT_TRUE(QDir(dir.path()).mkpath("shared"));
    ASSERT_TRUE(QDir(dir.path()).mkpath("private"));
    const QString shared = dir.filePath("shared");
    ASSERT_EQ(0, ::chmod(shared.toLocal8Bit().constData(), 01777));
    const QString notes = dir.filePath("private/notes.qlog");
    writeStoredList(notes, 4, "select 1;");
    const QString planted = dir.filePath("shared/week.qlog");
    ASSERT_TRUE(QFile::link(notes, planted));
    ASSERT_EQ(0, ::lchown(planted.toLocal8Bit().constData(), other, other));
    const QString mine = dir.filePath("mine.qlog");
    writeStoredList(mine, 1, "select 1;");

    openInTheDialog(mine);
    ASSERT_NE(nullptr, window.page());
    captureGroupWrites(2);
    test::ModalDriver driver;
    driver.then([&planted](QWidget* dialog) {
        auto* files = qobject_cast<QFileDialog*>(dialog);
        ASSERT_NE(nullptr, files);
        auto* name = files->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(nullptr, name);
        name->setText(planted);
        // Later: the dialog asks whether to replace the file, and the
        // driver answers that question too.
        QMetaObject::invokeMethod(files, "accept", Qt::QueuedConnection);
    });
    driver.thenPress(QMessageBox::Yes);
    driver.thenPress(QMessageBox::Ok);
    window.saveAsAction()->trigger();

    ASSERT_EQ(2, driver.seen().size()) << driver.seen().join("; ").toStdString();
    EXPECT_TRUE(driver.seen().first().contains("already exists")) << driver.seen().first().toStdString();
    EXPECT_TRUE(driver.seen().last().contains("symbolic link " + planted + " ")) << driver.seen().last().toStdString();
    EXPECT_EQ("4", rowCount(notes).toStdString()) << "the save went into the file the link names";
    EXPECT_TRUE(QFileInfo(planted).isSymLink());
    EXPECT_EQ("mine.qlog*", window.tabText().toStdString()) << "still the list it was, unsaved";
    EXPECT_TRUE(window.page()->isModified());
    EXPECT_EQ(QStringList{"week.qlog"}, QDir(shared).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System));
}

// A list that several users share through its group stays so after a save:
// the replaced file keeps its owner, its group and its mode.
TEST_F(BusMonitorPageWindowTest, aSavedListKeepsItsOwnerGroupAndMode)
{
    const uid_t owner = 1002;
    const gid_t users = 100;
    const QString list = dir.filePath("shared.qlog");
    writeStoredList(list, 2, "select 1;");
    ASSERT_EQ(0, ::chown(list.toLocal8Bit().constData(), owner, users));
    ASSERT_EQ(0, ::chmod(list.toLocal8Bit().constData(), 0660));

    openInTheDialog(list);
    ASSERT_NE(nullptr, window.page());
    captureGroupWrites(1);
    pressKeys(Qt::Key_S, Qt::ControlModifier);

    EXPECT_FALSE(window.page()->isModified()) << "Ctrl+S did not save";
    EXPECT_EQ("3", rowCount(list).toStdString());
    struct stat info{};
    ASSERT_EQ(0, ::stat(list.toLocal8Bit().constData(), &info));
    EXPECT_EQ(owner, info.st_uid);
    EXPECT_EQ(users, info.st_gid);
    EXPECT_EQ(0660u, info.st_mode & 07777u);
}

// Runs in a child process on a small disk of its own (see
// savingOntoAFullDiskKeepsThePreviousList): saves a list, fills the disk,
// then saves a larger list over the first, the way the user does.
TEST(BusMonitorPageFullDisk, DISABLED_failedSaveKeepsThePreviousList)
{
    const QString folder = QString::fromStdString(lumora::test::smallDiskFolder());
    if (folder.isEmpty())
        GTEST_SKIP() << "runs only on the small disk";
    const QString path = folder + "/list.qlog";
    BusMonitorPage page;
    page.newDocument();
    auto capture = [&](int first, int count) {
        for (int i = 0; i < count; ++i)
            page.model()->addTelegram(test::groupWritePacket(0x1101, uint16_t(0x0800 + i % 100), uint16_t(first + i)), 0);
        QCoreApplication::processEvents();
    };
    capture(0, 5);
    ASSERT_TRUE(page.saveFile(path));
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray previous = saved.readAll();
    saved.close();
    ASSERT_TRUE(lumora::test::fillDisk(folder.toStdString()));

    capture(5, 300);
    test::ModalDriver driver;
    driver.thenPress(QMessageBox::Ok);
    EXPECT_FALSE(page.saveFile(path));
    ASSERT_EQ(1, driver.seen().size());
    EXPECT_NE(-1, driver.seen().front().indexOf("no space left on device", 0, Qt::CaseInsensitive)) << driver.seen().front().toStdString();
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_TRUE(saved.readAll() == previous) << "the list that was there is damaged";
    EXPECT_EQ(QStringList({"filler", "list.qlog"}), QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name));
    EXPECT_EQ(305, page.model()->rowCount()) << "the capture goes on in the list as it was";
}

// A full disk must not cost the list that the user saved before: the save
// fails with its cause and the old file stays as it was, with nothing left
// beside it.
TEST(BusMonitorPageFullDiskTest, savingOntoAFullDiskKeepsThePreviousList)
{
    std::string output;
    int exitCode = -1;
    if (!lumora::test::runOnSmallDisk("BusMonitorPageFullDisk.DISABLED_failedSaveKeepsThePreviousList", 512, output,
            exitCode))
        LUMORA_NETNS_UNAVAILABLE(output);
    EXPECT_EQ(0, exitCode) << output;
    EXPECT_NE(std::string::npos, output.find("[  PASSED  ] 1 test")) << output;
}

} // namespace
} // namespace mek
