#include "link/LinkDialog.h"

#include "BusMonitorDialog.h"
#include "gateway/LinkFile.h"
#include "gateway/RemoteControl.h"
#include "link/ConfigureBaseID.h"
#include "link/ConflictEditorDialog.h"
#include "link/Display.h"
#include "link/LinkDialogForm.h"
#include "link/LinkModel.h"
#include "link/LinkTableView.h"
#include "support/ClippedText.h"
#include "support/FakeAccessPort.h"
#include "support/HeldAnswer.h"
#include "support/LinkFixture.h"
#include "support/LogCapture.h"
#include "support/ModalDriver.h"
#include "support/RemoteSessionBench.h"
#include "support/TestPortGateway.h"
#include "support/WindowSystemInput.h"

#include "ravo2/BusMonitorConstants.h"
#include "ravo2/GatewayProperties.h"

#include "core/BoxQueue.h"
#include "core/MdiMainWindow.h"
#include "lumora/access/connection/MultiAccessPortManager.h"
#include "widgets/KnxAddressSmallWidget.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QtConcurrent/QtConcurrentRun>

#include <Poco/Timer.h>

#include <gtest/gtest.h>

#include <thread>

namespace {

/// Counts the mouse presses a widget receives (a second press soon after
/// a first comes as a double-click).
class PressCounter : public QObject
{
public:
    PressCounter(QWidget* widget, int& count) : _count(count) { widget->installEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
            ++_count;
        return false;
    }

private:
    int& _count;
};

using namespace solvane::test;
using ravo2::test::GatewaySimulator;

constexpr uint16_t GATEWAY = GatewaySimulator::DEFAULT_ADDRESS;

/// Which of the nine session widgets are enabled, in the order start, stop,
/// LCD, id, write, refresh, read learn, address, device name.
std::string enabled(const LinkDialog& dialog)
{
    const LinkDialogForm& ui = dialog.form();
    const QWidget* widgets[] = {ui.startSession, ui.stopSession, ui.remoteControl, ui.configureBaseID, ui.write,
        ui.refresh, ui.addressRead, ui.address, ui.deviceName};
    std::string flags;
    for (const QWidget* widget : widgets)
        flags += widget->isEnabled() ? '1' : '0';
    return flags;
}

const std::string NO_INTERFACE = "000000000";
const std::string ATTACHED = "100000110";
const std::string IN_SESSION = "011100001";
const std::string IN_SESSION_STEP = "000000001";

// The property of channel 0's links: the first the write sends.
constexpr uint8_t FIRST_LINKS = ravo2::property::CHANNEL_LINKS;
const Bytes CHANGED_LINK = {0x05, 0x11, 0x22, 0x33};

/// A link document on an interface with the simulated gateway behind it,
/// registered and opened at the process-wide port manager as the program
/// does. Restarts are short.
class LinkDialogTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        if (portId >= 0)
        {
            ports()->close(portId);
            ports()->removeUserPort(portId);
        }
    }

    static mek::MultiAccessPortManager* ports() { return mek::MultiAccessPortManager::instance(); }

    void attach(LinkDialog& document)
    {
        if (portId < 0)
            portId = ports()->addUserPort(port);
        if (ports()->isOpen(portId))
            document.setAccessPort(portId);  // a document made after the port opened
        ports()->open(portId);
        ASSERT_TRUE(QTest::qWaitFor([&] { return document.remoteControl()->isOpen(); }, 5000));
        document.form().address->setAddress(GATEWAY);
        document.remoteControl()->setRestartWait(200);
        placement.gateway().setRestartTime(std::chrono::milliseconds(50));
    }

    /// The gateway refuses the session's next keep-alive, sent from a thread
    /// of its own as the session's timer does.
    void keepAliveRefused(const std::shared_ptr<RemoteControl>& session)
    {
        ravo2::test::GatewayFault refusal;
        refusal.kind = ravo2::test::GatewayFault::REFUSE;
        refusal.propertyId = ravo2::property::REMOTE_COMMAND;
        placement.gateway().injectFault(refusal);
        std::thread keepAlive([session] {
            Poco::Timer timer;
            session->keepAlive(timer);
        });
        keepAlive.join();
    }

    /// Waits until the document's step chain has ended.
    static bool settled(LinkDialog& document, int timeoutMs = 20000)
    {
        return QTest::qWaitFor([&] { return !document.isStepRunning() && !document.progressDialog(); }, timeoutMs);
    }

    /// Writes bytes to a new file named name in the fixture's folder.
    QString writeFile(const char* name, const QByteArray& bytes)
    {
        const QString path = files.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    void startSession(LinkDialog& document)
    {
        document.form().startSession->click();
        ASSERT_TRUE(settled(document));
        ASSERT_TRUE(document.remoteControl()->isRemoteMode());
    }

    /// The fixture's document in a session, with CHANGED_LINK typed into the
    /// third link of channel 1: what Write then sends first.
    void startWithAChangedLink()
    {
        attach(dialog);
        startSession(dialog);
        ASSERT_TRUE(dialog.linkModel()->setData(dialog.linkModel()->index(0, 8),
            QVariantList{CHANGED_LINK[0], CHANGED_LINK[1], CHANGED_LINK[2], CHANGED_LINK[3]}, Qt::EditRole));
    }

    /// Write, its question answered Yes, and its end.
    void writeAnsweringYes(mek::test::ModalDriver& driver)
    {
        driver.thenPress(QMessageBox::Yes);
        dialog.form().write->click();
        ASSERT_TRUE(settled(dialog));
    }

    mek::test::FakeAccessPort::Ptr port = std::make_shared<mek::test::FakeAccessPort>("Simulated interface");
    ravo2::test::TestPortGateway placement{*port, std::make_shared<GatewaySimulator>()};
    int portId = -1;
    QTemporaryDir files;
    LinkDialog dialog;
};

TEST_F(LinkDialogTest, anUntitledDocumentIsNamedAfterItsAddress)
{
    dialog.newDocument();
    EXPECT_TRUE(dialog.windowTitle().startsWith("Solvane_15-15-255"));
    EXPECT_FALSE(dialog.hasNumberedName());
    dialog.form().address->setAddress(0x1105);
    EXPECT_TRUE(dialog.windowTitle().startsWith("Solvane_1-1-5"));
    EXPECT_EQ(0x1105, dialog.remoteControl()->individualAddress());
    EXPECT_EQ(QStringList{"dvsolvane2"}, dialog.fileExtensions());
    EXPECT_EQ(QStringList{"Solvane Tool Files"}, dialog.fileDescriptions());
}

TEST_F(LinkDialogTest, theDeviceAddressShowsEveryDigit)
{
    dialog.newDocument();
    dialog.form().address->setAddress(0x11F0);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    const mek::KnxAddressEdit& edit = *dialog.form().address->addressEdit();
    EXPECT_EQ(QStringList(), mek::test::clippedParts(edit)) << "1.1.240 must not read as 1.1.40";

    dialog.form().address->setAddress(0xFFFF);
    EXPECT_EQ(QStringList(), mek::test::clippedParts(edit));
    dialog.form().addressFormat->setCurrentIndex(1);
    auto* hex = dialog.form().address->hexSpinBox()->findChild<QLineEdit*>();
    ASSERT_TRUE(hex);
    EXPECT_EQ("FFFF", hex->text());
    EXPECT_TRUE(mek::test::showsWholeText(*hex)) << hex->width() << " pixels";
}

TEST_F(LinkDialogTest, aDeviceNameLongerThanItsFieldShowsItsBeginning)
{
    dialog.newDocument();
    attach(dialog);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    startSession(dialog);
    QLineEdit& name = *dialog.form().deviceName;
    ASSERT_GT(name.fontMetrics().horizontalAdvance(name.text()), name.width()) << "a name that fits shows anyway";
    EXPECT_TRUE(mek::test::showsItsFirstCharacter(name)) << name.text().toStdString();
}

TEST_F(LinkDialogTest, sessionButtonsFollowTheInterfaceAndTheSession)
{
    EXPECT_EQ(NO_INTERFACE, enabled(dialog));
    EXPECT_TRUE(dialog.form().addressFormat->isEnabled());
    EXPECT_TRUE(dialog.form().toggleBusMonitor->isEnabled());
    attach(dialog);
    EXPECT_EQ(ATTACHED, enabled(dialog));
    startSession(dialog);
    EXPECT_EQ(IN_SESSION, enabled(dialog)) << "the reference equals the gateway: nothing to write";
    dialog.form().stopSession->click();
    ASSERT_TRUE(settled(dialog));
    EXPECT_EQ(ATTACHED, enabled(dialog));
    ports()->close(portId);
    EXPECT_TRUE(QTest::qWaitFor([&] { return enabled(dialog) == NO_INTERFACE; }, 5000));
}

TEST_F(LinkDialogTest, anUnknownPortIdKeepsTheAttachedPort)
{
    attach(dialog);
    dialog.setAccessPort(987654);
    EXPECT_TRUE(dialog.remoteControl()->isOpen());
    dialog.setAccessPort(-1);
    EXPECT_FALSE(dialog.remoteControl()->isOpen());
}

TEST_F(LinkDialogTest, loadingAFileShowsItsAddressAndNameUnmodified)
{
    ASSERT_TRUE(dialog.loadFile(TEST_DATA_DIR "/link/fixture.dvsolvane2"));
    const DeviceModel::Ptr reference = dialog.remoteControl()->model(1);
    ASSERT_TRUE(reference);
    EXPECT_FALSE(dialog.isModified());
    EXPECT_EQ(reference->individualAddress(), dialog.form().address->address());
    EXPECT_EQ(QString::fromStdString(reference->deviceName()), dialog.form().deviceName->text());
    EXPECT_EQ(int(reference->channelCount()), dialog.linkModel()->rowCount());
    EXPECT_TRUE(dialog.windowTitle().startsWith("fixture.dvsolvane2"));
}

TEST_F(LinkDialogTest, aBrokenFileLeavesNoReferenceAndAnEmptyTree)
{
    ASSERT_TRUE(dialog.loadFile(TEST_DATA_DIR "/link/fixture.dvsolvane2"));
    const QString broken = writeFile("broken.dvsolvane2", "[General]\nVersion=zz\n[Channel01]\nRecord=%%%\n");
    mek::test::ModalDriver driver;
    driver.thenPress(QMessageBox::Ok);
    EXPECT_FALSE(dialog.loadFile(broken));
    EXPECT_EQ(1, driver.answered()) << "the document base reports the error";
    EXPECT_FALSE(dialog.remoteControl()->model(1));
    EXPECT_EQ(0, dialog.linkModel()->rowCount());
}

TEST_F(LinkDialogTest, savingClearsTheModifiedState)
{
    ASSERT_TRUE(dialog.loadFile(TEST_DATA_DIR "/link/fixture.dvsolvane2"));
    dialog.remoteControl()->model(1)->setIndividualAddress(0x1203);
    EXPECT_TRUE(dialog.isModified()) << "a change of the reference model marks the document";
    QSignalSpy modified(&dialog, &mek::AbstractDocument::modified);
    QTemporaryDir dir;
    const QString path = dir.filePath("saved.dvsolvane2");
    ASSERT_TRUE(dialog.saveFile(path));
    EXPECT_FALSE(dialog.isModified());
    ASSERT_EQ(1, modified.count());
    EXPECT_FALSE(modified.at(0).at(0).toBool());
    auto again = std::make_shared<DeviceModel>();
    ASSERT_TRUE(readLinkFile(again, path.toStdString()));
    EXPECT_EQ(0x1203u, again->individualAddress());
}

// Only a change of the configuration marks the document: the short
// highlight of the rows that link a device the gateway just heard is none.
TEST_F(LinkDialogTest, aBusMonitorReportLeavesALoadedDocumentUnmodified)
{
    ASSERT_TRUE(dialog.loadFile(TEST_DATA_DIR "/link/fixture.dvsolvane2"));
    ASSERT_FALSE(dialog.isModified());
    QSignalSpy modified(&dialog, &mek::AbstractDocument::modified);
    QSignalSpy repainted(dialog.linkModel(), &QAbstractItemModel::dataChanged);
    lumora::utility::PropertyCollection report;
    report.setProperty("raw.TelegramType", 0);
    report.setProperty("raw.Id", Bytes{0x01, 0x82, 0x3A, 0x10});
    emit dialog.remoteControl()->busMonitorIndication(report);
    ASSERT_GE(repainted.count(), 1) << "the linking rows light up";
    dialog.linkModel()->onResetTimer();
    EXPECT_FALSE(dialog.isModified());
    EXPECT_EQ(0, modified.count());
}

// A device the gateway hears while the user types a link id: the rows that
// link it light up and fade half a second later, wherever they are.
struct HeardDeviceCase
{
    std::string name;
    Bytes heard;
};

void PrintTo(const HeardDeviceCase& c, std::ostream* os) { *os << c.name; }

class LinkDialogEditorTest : public LinkDialogTest, public ::testing::WithParamInterface<HeardDeviceCase>
{
};

const Bytes LIGHT_SWITCH = {0x01, 0x9A, 0x44, 0x02};

// The session runs with the simulated gateway; channel 2 (an actuator with
// links) links the light switch in ID 1. The user double-clicks its ID 2 and
// types the first half of an id when the gateway's report arrives; the
// editor keeps the typed half through the highlight and its fading, and the
// rest completes the id that is stored.
TEST_P(LinkDialogEditorTest, anOpenLinkEditorKeepsWhatIsTypedWhileTheGatewayReports)
{
    placement.gateway().configure([](ravo2::test::GatewayState& state) {
        state.channels[1].links = {LIGHT_SWITCH, FREE};
    });
    attach(dialog);
    startSession(dialog);
    dialog.resize(1000, 600);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    LinkTableView* view = dialog.form().linkView;
    const QModelIndex cell = dialog.linkModel()->index(1, 7);
    view->scrollTo(cell);
    const QPoint at = view->visualRect(cell).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
    QPointer<QLineEdit> editor = qobject_cast<QLineEdit*>(view->viewport()->focusWidget());
    if (!editor)
        editor = view->viewport()->findChild<QLineEdit*>();
    ASSERT_TRUE(editor);
    ASSERT_EQ("FF FF FF FF", editor->text().toStdString());
    QTest::keyClicks(editor, "0182");
    const QString typed = editor->text();
    ASSERT_TRUE(typed.startsWith("01 82")) << typed.toStdString();

    ASSERT_TRUE(placement.gateway().report(ravo2::BusMonitorConstants::ENO_UP,
        Bytes{0x08, 0x00, 0x00, 0x00, 0xD5, 40, GetParam().heard[0], GetParam().heard[1], GetParam().heard[2],
            GetParam().heard[3]}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.linkModel()->highlightedId() != -1; }, 5000))
        << "the report reached the link table";
    ASSERT_TRUE(editor);
    EXPECT_EQ(typed.toStdString(), editor->text().toStdString()) << "while the rows light up";
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.linkModel()->highlightedId() == -1; }, 5000));
    ASSERT_TRUE(editor);
    EXPECT_EQ(typed.toStdString(), editor->text().toStdString()) << "after the highlight faded";

    QTest::keyClicks(editor, "3a11");
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();  // the delegate commits queued
    EXPECT_EQ((Bytes{0x01, 0x82, 0x3A, 0x11}), dialog.remoteControl()->model(1)->channel(1)->link(1));
}

INSTANTIATE_TEST_SUITE_P(HeardDevices, LinkDialogEditorTest,
    ::testing::Values(HeardDeviceCase{"LinkedInTheEditedRow", LIGHT_SWITCH},
        HeardDeviceCase{"LinkedInAnotherRow", LINK_A},
        HeardDeviceCase{"LinkedNowhere", {0x05, 0x06, 0x07, 0x08}}),
    [](const ::testing::TestParamInfo<HeardDeviceCase>& info) { return info.param.name; });

TEST_F(LinkDialogTest, openingTheLearnDisplayLeavesASavedDocumentUnmodified)
{
    attach(dialog);
    startSession(dialog);
    QTemporaryDir dir;
    ASSERT_TRUE(dialog.saveFile(dir.filePath("saved.dvsolvane2")));
    ASSERT_FALSE(dialog.isModified());
    QSignalSpy modified(&dialog, &mek::AbstractDocument::modified);
    QStringList shown;
    bool highlighted = false;
    mek::test::ModalDriver driver;
    driver.then([&](QWidget* modal) {
        shown << modal->metaObject()->className();
        // While the display is open the gateway reports a device it hears.
        placement.gateway().report(ravo2::BusMonitorConstants::ENO_UP,
            {0x08, 0x00, 0x00, 0x09, 0xD5, 40, 0x01, 0x82, 0x3A, 0x10});
        highlighted = QTest::qWaitFor([&] { return dialog.linkModel()->highlightedId() != -1; }, 5000);
        qobject_cast<QDialog*>(modal)->reject();
    });
    dialog.form().remoteControl->click();
    ASSERT_TRUE(settled(dialog));
    ASSERT_EQ(QStringList{"Display"}, shown);
    EXPECT_TRUE(highlighted) << "the report reached the link table";
    QCoreApplication::processEvents();
    EXPECT_FALSE(dialog.isModified());
    EXPECT_EQ(0, modified.count());
}

// A link file saved through a symbolic link is written into the file the
// link names; the link stays a link and nothing is left beside the file.
TEST_F(LinkDialogTest, savingThroughASymbolicLinkWritesTheLinkedFile)
{
    ASSERT_TRUE(dialog.loadFile(TEST_DATA_DIR "/link/fixture.dvsolvane2"));
    dialog.remoteControl()->model(1)->setIndividualAddress(0x1203);
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath("gateways"));
    const QString linked = dir.filePath("gateways/hall.dvsolvane2");
    const QString link = dir.filePath("hall.dvsolvane2");
    QFile old(linked);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("[General]\nDeviceName=old\n");
    old.close();
    ASSERT_TRUE(QFile::link("gateways/hall.dvsolvane2", link));

    ASSERT_TRUE(dialog.saveFile(link));
    EXPECT_TRUE(QFileInfo(link).isSymLink()) << "the link became a file of its own";
    auto again = std::make_shared<DeviceModel>();
    ASSERT_TRUE(readLinkFile(again, linked.toStdString()));
    EXPECT_EQ(0x1203u, again->individualAddress()) << "the linked file keeps the old configuration";
    EXPECT_EQ(QStringList{"hall.dvsolvane2"},
        QDir(dir.filePath("gateways")).entryList(QDir::Files | QDir::Hidden | QDir::System));
}

// A save that fails tells the user why, leaves the cause in the log and
// keeps the document modified, so that closing still offers to save it.
TEST_F(LinkDialogTest, aFailedSaveShowsTheCauseAndKeepsTheDocumentModified)
{
    ASSERT_TRUE(dialog.loadFile(TEST_DATA_DIR "/link/fixture.dvsolvane2"));
    dialog.remoteControl()->model(1)->setIndividualAddress(0x1203);
    ASSERT_TRUE(dialog.isModified());
    QTemporaryDir dir;
    const QString target = dir.filePath("taken.dvsolvane2");
    ASSERT_TRUE(QDir(dir.path()).mkpath("taken.dvsolvane2/inside"));
    lumora::test::LogCapture log("solvane.gateway.LinkFile");
    QSignalSpy modified(&dialog, &mek::AbstractDocument::modified);
    mek::test::ModalDriver driver;
    driver.thenPress(QMessageBox::Ok);
    EXPECT_FALSE(dialog.saveFile(target));
    ASSERT_EQ(1, driver.seen().size());
    EXPECT_TRUE(driver.seen().first().startsWith("Exception|")) << driver.seen().first().toStdString();
    EXPECT_TRUE(driver.seen().first().contains(target)) << driver.seen().first().toStdString();
    EXPECT_EQ(1u, log.count(target.toStdString()));
    EXPECT_TRUE(dialog.isModified());
    EXPECT_EQ(0, modified.count());
    EXPECT_FALSE(dialog.fileName().endsWith("taken.dvsolvane2"));
}

// A file that is not a link file opens no document and says why.
TEST_F(LinkDialogTest, aFileThatIsNoLinkFileIsRefusedWithTheReason)
{
    const QString path = writeFile("garbage.dvsolvane2", "\x89PNG\r\n\x1a\n\x00\x00 binary = nonsense\n");
    mek::test::ModalDriver driver;
    driver.thenPress(QMessageBox::Ok);
    EXPECT_FALSE(dialog.loadFile(path));
    ASSERT_EQ(1, driver.seen().size());
    EXPECT_TRUE(driver.seen().first().contains("Not a link configuration file")) << driver.seen().first().toStdString();
    EXPECT_FALSE(dialog.remoteControl()->model(1));
}

// The link document writes no export file: it says so instead of letting
// the window report one.
TEST_F(LinkDialogTest, exportSaysThatALinkDocumentCannotBeExported)
{
    ASSERT_TRUE(dialog.loadFile(TEST_DATA_DIR "/link/fixture.dvsolvane2"));
    EXPECT_FALSE(dialog.canExport());
    mek::test::ModalDriver driver;
    driver.thenPress(QMessageBox::Ok);
    EXPECT_FALSE(dialog.exportAs());
    ASSERT_EQ(1, driver.answered()) << "a message box, no file dialog";
    EXPECT_EQ("Export|This document cannot be exported.", driver.seen().value(0).toStdString());
}

TEST_F(LinkDialogTest, savingWithoutConfigurationIsReportedNotFatal)
{
    mek::test::ModalDriver driver;
    driver.thenPress(QMessageBox::Ok);
    QTemporaryDir dir;
    EXPECT_FALSE(dialog.saveFile(dir.filePath("nothing.dvsolvane2")));
    EXPECT_EQ(1, driver.answered());
}

TEST_F(LinkDialogTest, aChangeOnAPoolThreadReachesTheWindowOnItsOwnThread)
{
    QThread* seenOn = nullptr;
    QObject::connect(&dialog, &mek::AbstractDocument::modified, &dialog, [&](bool) { seenOn = QThread::currentThread(); });
    std::thread pool([this] { dialog.onDataChanged(); });
    pool.join();
    EXPECT_EQ(nullptr, seenOn) << "nothing happens on the pool thread";
    ASSERT_TRUE(QTest::qWaitFor([&] { return seenOn != nullptr; }, 5000));
    EXPECT_EQ(dialog.thread(), seenOn);
    EXPECT_TRUE(dialog.isModified());
}

struct ReportCase
{
    std::string name;
    int type;
    Bytes id;
    bool refresh;
};

void PrintTo(const ReportCase& c, std::ostream* os)
{
    *os << c.name;
}

class LinkDialogReportTest : public ::testing::TestWithParam<ReportCase>
{
};

// The working model: the table's channels (2 and 4 secure) with the
// secure devices of links A and B, ID base FF 80 00 00.
TEST_P(LinkDialogReportTest, reportsOfSecureDevicesAndChannelsAskForARefresh)
{
    LinkDialog document;
    const DeviceModel::Ptr working = makeModel(tableChannels(), 0x0803, tableSecureDevices());
    working->setIdBase({0xFF, 0x80, 0x00, 0x00});
    document.remoteControl()->setModel(working, 0);
    lumora::utility::PropertyCollection report;
    report.setProperty("raw.TelegramType", GetParam().type);
    report.setProperty("raw.Id", GetParam().id);
    document.onTelegramReceived(report);
    EXPECT_EQ(GetParam().refresh, document.isRefreshPending());
}

INSTANTIATE_TEST_SUITE_P(Reports, LinkDialogReportTest,
    ::testing::Values(ReportCase{"SecureDeviceUp", 0, LINK_A, true},
        ReportCase{"OtherDeviceUp", 0, {0x01, 0x82, 0x3A, 0x12}, false},
        ReportCase{"SecureChannelDown", 1, {0xFF, 0x80, 0x00, 0x02}, true},
        ReportCase{"PlainChannelDown", 1, {0xFF, 0x80, 0x00, 0x01}, false},
        ReportCase{"NoChannelDown", 1, {0xFF, 0x80, 0x00, 0x40}, false},
        ReportCase{"KnxReport", 2, LINK_A, false},
        ReportCase{"ThreeByteId", 0, {0x01, 0x82, 0x3A}, false},
        ReportCase{"FiveByteId", 0, {0x01, 0x82, 0x3A, 0x10, 0x00}, false},
        ReportCase{"ThreeByteIdDown", 1, {0xFF, 0x80, 0x00}, false}),
    [](const ::testing::TestParamInfo<ReportCase>& info) { return info.param.name; });

TEST(LinkDialogReport, aShortIdBaseOrAMissingIdChangesNothing)
{
    LinkDialog document;
    const DeviceModel::Ptr working = makeModel(tableChannels(), 0x0803, tableSecureDevices());
    working->setIdBase({0xFF, 0x80});
    document.remoteControl()->setModel(working, 0);
    lumora::utility::PropertyCollection report;
    report.setProperty("raw.TelegramType", 1);
    report.setProperty("raw.Id", Bytes{0xFF, 0x80, 0x00, 0x02});
    document.onTelegramReceived(report);
    report.setProperty("raw.Id", std::string("FF 80 00 02"));
    document.onTelegramReceived(report);
    report.removeProperty("raw.Id");
    document.onTelegramReceived(report);
    EXPECT_FALSE(document.isRefreshPending());
}

TEST_F(LinkDialogTest, startWithoutFileReadsTheConfigurationAndTakesItAsTheDocument)
{
    attach(dialog);
    // The reading steps report progress from the worker thread.
    solvane::test::CrossThreadSpy<int> progress(&dialog, &LinkDialog::processIncreased);
    QStringList labels;
    QTimer labelWatch;
    QObject::connect(&labelWatch, &QTimer::timeout, &dialog, [&] {
        if (QProgressDialog* shown = dialog.progressDialog())
            if (labels.isEmpty() || labels.last() != shown->labelText())
                labels << shown->labelText();
    });
    labelWatch.start(1);
    startSession(dialog);
    EXPECT_TRUE(labels.contains("Reading Configuration...")) << labels.join(", ").toStdString();
    std::vector<int> steps;
    for (int i = 0; i < progress.count(); ++i)
        steps.push_back(std::get<0>(progress.at(i)));
    ASSERT_GE(steps.size(), 6u);
    EXPECT_EQ(5, steps[0]);
    EXPECT_EQ(3, steps[1]);
    for (std::size_t i = 2; i < steps.size(); ++i)
        EXPECT_EQ(20, steps[i]) << "80 / 4 channels per channel read";
    const DeviceModel::Ptr reference = dialog.remoteControl()->model(1);
    ASSERT_TRUE(reference);
    EXPECT_NE(reference, dialog.remoteControl()->model(0)) << "a copy of the gateway's configuration";
    EXPECT_EQ(4u, reference->channelCount());
    EXPECT_TRUE(dialog.isModified());
    EXPECT_EQ(4, dialog.linkModel()->rowCount());
    EXPECT_EQ(QString::fromStdString(reference->deviceName()), dialog.form().deviceName->text());
}

// The device address typed the natural way into the document's field: click
// a part, Ctrl+A, the whole address, Tab. Start then talks to exactly that
// device: the simulated gateway at 1.1.5 answers.
struct TypedDeviceAddressCase
{
    std::string name;
    int clickedPart;
    QString keys;
};

void PrintTo(const TypedDeviceAddressCase& c, std::ostream* os)
{
    *os << c.name;
}

class TypedDeviceAddress : public LinkDialogTest, public ::testing::WithParamInterface<TypedDeviceAddressCase>
{
};

TEST_P(TypedDeviceAddress, startReachesTheDeviceTyped)
{
    dialog.newDocument();
    attach(dialog);
    dialog.form().address->setAddress(0xFFFF);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    mek::KnxAddressEdit* edit = dialog.form().address->addressEdit();
    QTest::mouseClick(edit->part(GetParam().clickedPart)->editor(), Qt::LeftButton);
    QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(static_cast<QWidget*>(nullptr), GetParam().keys);
    QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Tab);
    EXPECT_EQ(QStringList({"1", "1", "5"}),
        QStringList({edit->part(1)->text(), edit->part(2)->text(), edit->part(3)->text()}));
    EXPECT_EQ(GATEWAY, dialog.remoteControl()->individualAddress());
    EXPECT_TRUE(dialog.windowTitle().startsWith("Solvane_1-1-5")) << dialog.windowTitle().toStdString();
    startSession(dialog);
}

INSTANTIATE_TEST_SUITE_P(Keys, TypedDeviceAddress,
    ::testing::Values(TypedDeviceAddressCase{"FromTheFirstPart", 1, "1.1.5"},
        TypedDeviceAddressCase{"FromTheLastPart", 3, "1.1.5"},
        TypedDeviceAddressCase{"WithSlashes", 2, "1/1/5"}),
    [](const ::testing::TestParamInfo<TypedDeviceAddressCase>& info) { return info.param.name; });

TEST_F(LinkDialogTest, startWithAFileOfTheSameGatewayReadsOnlyTheValues)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("gateway.dvsolvane2");
    attach(dialog);
    startSession(dialog);
    ASSERT_TRUE(dialog.saveFile(path));
    dialog.form().stopSession->click();
    ASSERT_TRUE(settled(dialog));

    LinkDialog again;
    ASSERT_TRUE(again.loadFile(path));
    attach(again);
    solvane::test::CrossThreadSpy<int> progress(&again, &LinkDialog::processIncreased);
    startSession(again);
    ASSERT_EQ(2, progress.count());
    EXPECT_EQ(33, std::get<0>(progress.at(0)));
    EXPECT_EQ(33, std::get<0>(progress.at(1)));
    EXPECT_EQ(IN_SESSION, enabled(again));
}

TEST_F(LinkDialogTest, aChangedLinkIsWrittenAndTheGatewayRestarted)
{
    attach(dialog);
    startSession(dialog);
    const Bytes changed = {0x05, 0x11, 0x22, 0x33};
    ASSERT_TRUE(dialog.linkModel()->setData(dialog.linkModel()->index(0, 8), QVariantList{0x05, 0x11, 0x22, 0x33}, Qt::EditRole));
    EXPECT_EQ(changed, dialog.remoteControl()->model(1)->channel(0)->link(2));
    ASSERT_TRUE(dialog.form().write->isEnabled());

    QSignalSpy progress(dialog.remoteControl().get(), &RemoteControl::changeProgress);
    mek::test::ModalDriver driver;
    ASSERT_NO_FATAL_FAILURE(writeAnsweringYes(driver));
    EXPECT_EQ(changed, placement.gateway().state().channels[0].links[2]);
    EXPECT_EQ(1, placement.gateway().status().restarts);
    ASSERT_GE(progress.count(), 1);
    EXPECT_EQ(2, progress.at(0).at(0).toInt());
    EXPECT_FALSE(dialog.progressDialog());
    EXPECT_FALSE(dialog.remoteControl()->isModified());
    EXPECT_EQ(IN_SESSION, enabled(dialog));
}

// While the gateway has not yet answered the first link write, the window
// handles its events: the write's progress dialog is up at its start, the
// session's buttons are off, and the tree shows the step's snapshot.
TEST_F(LinkDialogTest, theWindowHandlesEventsWhileTheWriteWaitsForTheGateway)
{
    ASSERT_NO_FATAL_FAILURE(startWithAChangedLink());
    int shownValue = -1;
    std::string buttons;
    bool snapshot = false;
    HeldAnswer held(placement.gateway(), FIRST_LINKS, [&] {
        if (QProgressDialog* progress = dialog.progressDialog())
            shownValue = progress->isVisible() ? progress->value() : -2;
        buttons = enabled(dialog);
        snapshot = dialog.linkModel()->isInSessionStep();
        return true;
    });
    mek::test::ModalDriver driver;
    ASSERT_NO_FATAL_FAILURE(writeAnsweringYes(driver));
    EXPECT_TRUE(held.handled()) << "no event was handled while the gateway held its answer";
    EXPECT_EQ(0, shownValue) << "the progress dialog, shown, at 0";
    EXPECT_EQ(IN_SESSION_STEP, buttons);
    EXPECT_TRUE(snapshot);
    EXPECT_EQ(CHANGED_LINK, placement.gateway().state().channels[0].links[2]);
    EXPECT_EQ(1, placement.gateway().status().restarts);
    EXPECT_FALSE(dialog.progressDialog());
    EXPECT_EQ(IN_SESSION, enabled(dialog));
    EXPECT_EQ(QStringList{}, driver.seen().filter("Exception"));
}

// A write that fails shows its "Exception" box at its end. Another box
// open then (another document's, told in its turn while the write ran) is
// answered first: the write's box waits for it, and comes after it.
TEST_F(LinkDialogTest, aFailedWritesBoxWaitsUntilTheBoxOpenAtItsEndIsAnswered)
{
    ASSERT_NO_FATAL_FAILURE(startWithAChangedLink());
    const QString other = "Another document's box";
    QObject otherDocument;
    // While the gateway holds its answer to the first link, the other box
    // comes (from the event loop), and the read after the gateway's restart
    // will be refused.
    bool posted = false;
    HeldAnswer held(placement.gateway(), FIRST_LINKS, [&] {
        if (!posted)
        {
            posted = true;
            ravo2::test::GatewayFault refusal;
            refusal.kind = ravo2::test::GatewayFault::REFUSE;
            refusal.propertyId = ravo2::property::SECURE_DEVICES;
            placement.gateway().injectFault(refusal);
            QTimer::singleShot(0, &otherDocument, [&] {
                mek::BoxQueue::post(&otherDocument, [&] { QMessageBox::information(nullptr, "Warning", other); });
            });
            return false;
        }
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        return box && box->isVisible() && box->text() == other;
    }, 900);
    // The person, looking from a timer (also inside the boxes' own event
    // loops): answers Write's question Yes, reads the other box until the
    // write has ended, and answers the rest.
    QStringList seen;
    int mostAtOnce = 0;
    bool endedUnderTheOther = false;
    bool waited = false;
    QList<QPointer<QMessageBox>> answered;
    QTimer person;
    QObject::connect(&person, &QTimer::timeout, [&] {
        int open = 0;
        for (QWidget* widget : QApplication::topLevelWidgets())
            open += qobject_cast<QMessageBox*>(widget) && widget->isVisible() ? 1 : 0;
        mostAtOnce = std::max(mostAtOnce, open);
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || answered.contains(box))
            return;
        if (box->text() == other)
        {
            if (dialog.isStepRunning())
                return;
            endedUnderTheOther = true;
            waited = mek::BoxQueue::isWaiting();
        }
        answered << box;
        seen << box->windowTitle() + "|" + box->text();
        box->button(box->button(QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::Ok)->click();
    });
    person.start(10);
    dialog.form().write->click();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return seen.size() >= 3 && !QApplication::activeModalWidget() && !dialog.isStepRunning(); }, 10000))
        << seen.join("; ").toStdString();
    EXPECT_TRUE(held.handled()) << "the other box did not come while the write ran";
    EXPECT_TRUE(endedUnderTheOther);
    EXPECT_EQ(1, mostAtOnce) << "the write's box came over the other: " << seen.join("; ").toStdString();
    EXPECT_TRUE(waited) << "the write's box did not wait for its turn";
    EXPECT_TRUE(seen[0].contains("Are you sure you want to write")) << seen[0].toStdString();
    EXPECT_EQ("Warning|" + other, seen[1]);
    EXPECT_TRUE(seen[2].startsWith("Exception|")) << seen[2].toStdString();
    EXPECT_EQ(IN_SESSION, enabled(dialog));
}

// A keep-alive that fails while the write waits for the gateway ends the
// session only after the write: the write runs to its end on a session
// still in remote mode, then the session stops and says so once.
TEST_F(LinkDialogTest, aKeepAliveFailureDuringAWriteEndsTheSessionOnceTheWriteHasEnded)
{
    ASSERT_NO_FATAL_FAILURE(startWithAChangedLink());
    const std::shared_ptr<RemoteControl> session = dialog.remoteControl();
    // Connected after the document, so queued behind its own reaction.
    bool terminationDelivered = false;
    QObject::connect(session.get(), &RemoteControl::terminated, &dialog, [&] { terminationDelivered = true; });
    std::thread keepAlive;
    int stage = 0;
    bool remoteAfterTermination = false;
    HeldAnswer held(placement.gateway(), FIRST_LINKS, [&] {
        if (stage == 0)
        {
            // The gateway refuses the next keep-alive, sent from a thread of
            // its own as the session's timer does.
            ravo2::test::GatewayFault refusal;
            refusal.kind = ravo2::test::GatewayFault::REFUSE;
            refusal.propertyId = ravo2::property::REMOTE_COMMAND;
            placement.gateway().injectFault(refusal);
            keepAlive = std::thread([session] {
                Poco::Timer timer;
                session->keepAlive(timer);
            });
            stage = 1;
        }
        else if (stage == 1 && terminationDelivered)
        {
            remoteAfterTermination = session->isRemoteMode();
            stage = 2;
        }
        return stage == 2;
    }, 900);
    mek::test::ModalDriver driver;
    driver.thenPress(QMessageBox::Yes);
    driver.thenPress(QMessageBox::Ok);
    dialog.form().write->click();
    ASSERT_TRUE(settled(dialog));
    if (keepAlive.joinable())
        keepAlive.join();
    ASSERT_TRUE(held.handled()) << "no event was handled while the gateway held its answer";
    EXPECT_TRUE(remoteAfterTermination) << "the session was stopped under the running write";
    EXPECT_EQ(CHANGED_LINK, placement.gateway().state().channels[0].links[2]);
    EXPECT_EQ(1, placement.gateway().status().restarts) << "the write ran to its end";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !driver.seen().filter("terminated").isEmpty(); }, 5000))
        << driver.seen().join("; ").toStdString();
    EXPECT_EQ(QStringList{"Warning|The remote connection was terminated"}, driver.seen().filter("terminated"));
    EXPECT_EQ(QStringList{}, driver.seen().filter("Exception"));
    EXPECT_FALSE(session->isRemoteMode());
    EXPECT_EQ(ATTACHED, enabled(dialog));
}

// The interface goes (knxd gone, the port closed) while the write waits for
// the gateway: the write ends with its error, and only then is the session
// detached from the port.
TEST_F(LinkDialogTest, anInterfaceClosedDuringAWriteIsDetachedOnceTheWriteHasEnded)
{
    ASSERT_NO_FATAL_FAILURE(startWithAChangedLink());
    // Connected after the document, so queued behind its own reaction.
    bool closeDelivered = false;
    QObject::connect(ports(), &mek::MultiAccessPortManager::closed, &dialog, [&] { closeDelivered = true; });
    int stage = 0;
    bool boundAfterClose = false;
    HeldAnswer held(placement.gateway(), FIRST_LINKS, [&] {
        if (stage == 0)
        {
            ports()->close(portId);
            stage = 1;
        }
        else if (stage == 1 && closeDelivered)
        {
            boundAfterClose = dialog.remoteControl()->isOpen();
            stage = 2;
        }
        return stage == 2;
    }, 900);
    mek::test::ModalDriver driver;
    ASSERT_NO_FATAL_FAILURE(writeAnsweringYes(driver));
    ASSERT_TRUE(held.handled()) << "no event was handled while the gateway held its answer";
    EXPECT_TRUE(boundAfterClose) << "the port was released under the running write";
    ASSERT_TRUE(QTest::qWaitFor([&] { return enabled(dialog) == NO_INTERFACE; }, 5000)) << enabled(dialog);
    EXPECT_FALSE(dialog.remoteControl()->isOpen());
    EXPECT_FALSE(dialog.remoteControl()->isRemoteMode());
    EXPECT_FALSE(dialog.progressDialog());
}

// The window system's close reaches a document while a step waits for the
// gateway (here Stop, before its busy dialog shows): the document, whose
// code handles the step's end, is not closed under it. Once the step has
// ended it closes as always, with its save prompt.
TEST_F(LinkDialogTest, aCloseWhileAStepWaitsForTheGatewayLeavesTheDocumentOpen)
{
    QMdiArea area;  // as in the main window: a closed sub-window is deleted
    auto* document = new LinkDialog;
    const QPointer<QMdiSubWindow> window = area.addSubWindow(document);
    const QPointer<LinkDialog> alive(document);
    document->newDocument();
    attach(*document);
    area.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
    startSession(*document);

    bool closedDuringTheStep = true;
    HeldAnswer held(placement.gateway(), ravo2::property::REMOTE_COMMAND, [&] {
        closedDuringTheStep = window->close();
        return true;
    });
    mek::test::ModalDriver driver;
    driver.thenPress(QMessageBox::Discard);
    document->form().stopSession->click();
    ASSERT_TRUE(settled(*document));
    ASSERT_TRUE(held.handled()) << "no event was handled while the gateway held its answer";
    EXPECT_FALSE(closedDuringTheStep);
    QTest::qWait(20);  // a deferred delete would run here
    ASSERT_TRUE(alive);
    EXPECT_FALSE(document->remoteControl()->isRemoteMode());
    EXPECT_EQ(ATTACHED, enabled(*document));

    EXPECT_TRUE(window->close());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !alive; }, 5000));
}

struct CloseWhileTheLossIsEndedCase
{
    const char* name;
    QMessageBox::StandardButton saveAnswer;
    bool closes;
    QStringList boxes;  // "title|text" patterns, in order
};

void PrintTo(const CloseWhileTheLossIsEndedCase& c, std::ostream* os)
{
    *os << c.name;
}

class CloseWhileTheLossIsEnded : public LinkDialogTest, public ::testing::WithParamInterface<CloseWhileTheLossIsEndedCase>
{
};

// The session is lost (its keep-alive refused) and the program ends it with
// a Stop of its own; the window system's close of the program given
// meanwhile is taken at once (the document closing, the main window waiting
// for it) and goes on after that Stop with the save question. Discard
// closes the document and then the program, and the loss is no news to a
// person who is leaving; Cancel keeps both, and the loss is told then.
TEST_P(CloseWhileTheLossIsEnded, goesOnWithTheSaveQuestionOnceTheProgramsStopHasEnded)
{
    const CloseWhileTheLossIsEndedCase c = GetParam();
    mek::MdiMainWindow window;
    auto* document = new LinkDialog;
    const QPointer<LinkDialog> alive(document);
    window.addSubWindow(document)->setAttribute(Qt::WA_DeleteOnClose);
    document->newDocument();
    attach(*document);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    startSession(*document);
    ASSERT_TRUE(document->isModified());

    keepAliveRefused(document->remoteControl());
    // The Stop's first command waits at the gateway; the close comes then.
    bool posted = false;
    bool acceptedDuringTheStop = false;
    HeldAnswer held(placement.gateway(), ravo2::property::REMOTE_COMMAND, [&] {
        if (!posted)
        {
            postClose(&window);
            posted = true;
        }
        if (windowSystemInputPending())
            return false;
        acceptedDuringTheStop = alive && alive->isStepRunning() && alive->isSessionGoing() && alive->isClosing();
        return true;
    }, 900);
    mek::test::ModalDriver driver;
    driver.thenPress(c.saveAnswer);
    driver.thenPress(QMessageBox::Ok);
    ASSERT_TRUE(QTest::qWaitFor([&] { return held.handled(); }, 5000)) << "the program's Stop did not wait for the gateway";
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !alive || (!alive->isStepRunning() && !alive->isClosing() && driver.answered() == c.boxes.size()); },
        10000))
        << driver.seen().join("; ").toStdString();
    QTest::qWait(100);  // whatever comes later would come here

    EXPECT_TRUE(acceptedDuringTheStop) << "the close was not taken while the program ended the lost session";
    EXPECT_EQ(c.closes, !alive) << "the document";
    EXPECT_EQ(c.closes, !window.isVisible()) << "the program's window";
    ASSERT_EQ(c.boxes.size(), driver.seen().size()) << driver.seen().join("; ").toStdString();
    for (int index = 0; index < c.boxes.size(); ++index)
        EXPECT_TRUE(QRegularExpression(c.boxes[index]).match(driver.seen()[index]).hasMatch())
            << driver.seen()[index].toStdString();
    if (alive)
    {
        EXPECT_FALSE(alive->remoteControl()->isRemoteMode());
        EXPECT_FALSE(alive->isClosing());
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, CloseWhileTheLossIsEnded,
    ::testing::Values(
        CloseWhileTheLossIsEndedCase{"Discard", QMessageBox::Discard, true, {"\\|The document has been modified"}},
        CloseWhileTheLossIsEndedCase{"Cancel", QMessageBox::Cancel, false,
            {"\\|The document has been modified", "^Warning\\|The remote connection was terminated$"}}),
    [](const ::testing::TestParamInfo<CloseWhileTheLossIsEndedCase>& info) { return std::string(info.param.name); });

/// The program ended with two documents: the first modified and without a
/// session (Start, then Stop), the second's session lost and being ended by
/// the program's own Stop when the person ends the program (after closing
/// the second document with Ctrl+F4, or not).
struct ProgramEndWithTwoDocumentsCase
{
    const char* name;
    bool closesTheSecondFirst;
    QMessageBox::StandardButton firstAnswer;
    QMessageBox::StandardButton secondAnswer;
    bool firstCloses;
    bool secondCloses;
    bool programEnds;
    QStringList boxes;  // "document|title|text" patterns, in order
};

void PrintTo(const ProgramEndWithTwoDocumentsCase& c, std::ostream* os)
{
    *os << c.name;
}

class ProgramEndWithTwoDocuments : public LinkDialogTest,
                                   public ::testing::WithParamInterface<ProgramEndWithTwoDocumentsCase>
{
};

// Every document hears of the end before any is asked: the questions come
// one at a time, in the documents' order, and never one over another; no
// box tells a person who is leaving of the loss; Cancel ends the exit, the
// documents after it stay as they were (a close of the person's own goes
// on), and the loss is told once then. Nothing touches a document that has
// gone.
TEST_P(ProgramEndWithTwoDocuments, asksInTurnAndTellsNoLossToAPersonWhoLeaves)
{
    const ProgramEndWithTwoDocumentsCase c = GetParam();
    mek::MdiMainWindow window;
    window.menuBar()->addMenu(window.windowMenu());  // Ctrl+F4, as in the program
    auto* first = new LinkDialog;
    auto* second = new LinkDialog;
    const QPointer<LinkDialog> firstAlive(first);
    const QPointer<LinkDialog> secondAlive(second);
    for (LinkDialog* document : {first, second})
    {
        window.addSubWindow(document)->setAttribute(Qt::WA_DeleteOnClose);
        document->newDocument();
        attach(*document);
    }
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    startSession(*first);
    first->form().stopSession->click();
    ASSERT_TRUE(settled(*first));
    ASSERT_TRUE(first->isModified());
    ASSERT_FALSE(first->remoteControl()->isRemoteMode());
    startSession(*second);
    // The person works in the second document (the progress dialogs took
    // the keyboard, and this platform gives it back to no window).
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    window.mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(second->parentWidget()));
    second->form().deviceName->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return second->form().deviceName->hasFocus(); }, 2000));

    keepAliveRefused(second->remoteControl());
    // Ctrl+F4 first, when asked, and the exit right after it was handled.
    int posted = 0;
    bool secondClosingBeforeTheExit = false;
    HeldAnswer held(placement.gateway(), ravo2::property::REMOTE_COMMAND, [&] {
        if (windowSystemInputPending())
            return false;
        if (posted == 0 && c.closesTheSecondFirst)
        {
            postKey(&window, Qt::Key_F4, Qt::ControlModifier);
            posted = 1;
            return false;
        }
        if (posted < 2)
        {
            secondClosingBeforeTheExit = secondAlive && secondAlive->isClosing();
            postClose(&window);
            posted = 2;
            return false;
        }
        return true;
    }, 900);
    QStringList seen;
    const auto answer = [&](QMessageBox::StandardButton button) {
        return [&, button](QWidget* dialog) {
            auto* box = qobject_cast<QMessageBox*>(dialog);
            ASSERT_TRUE(box);
            // The person reads the question for a while: long enough for
            // the program's own Stop of the lost session to end.
            EXPECT_TRUE(QTest::qWaitFor([&] { return !secondAlive || !secondAlive->isStepRunning(); }, 5000))
                << "the program's own Stop of the lost session did not end while the question was read";
            QTest::qWait(100);
            int open = 0;
            for (QWidget* widget : QApplication::topLevelWidgets())
                open += qobject_cast<QMessageBox*>(widget) && widget->isVisible() ? 1 : 0;
            const QString who = box->parentWidget() == first ? "first" : box->parentWidget() == second ? "second" : "?";
            seen << who + "|" + box->windowTitle() + "|" + box->text() + (open > 1 ? " (over another box)" : "");
            box->button(box->button(button) ? button : QMessageBox::Ok)->click();
        };
    };
    mek::test::ModalDriver driver;
    for (QMessageBox::StandardButton button : {c.firstAnswer, c.secondAnswer, QMessageBox::Ok, QMessageBox::Ok})
        driver.then(answer(button));
    ASSERT_TRUE(QTest::qWaitFor([&] { return held.handled(); }, 5000)) << "the program's Stop did not wait for the gateway";
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return driver.answered() >= c.boxes.size()
                && (!secondAlive || (!secondAlive->isStepRunning() && !secondAlive->isClosing()));
        },
        10000))
        << seen.join("; ").toStdString();
    QTest::qWait(300);  // whatever comes later would come here

    EXPECT_EQ(c.closesTheSecondFirst, secondClosingBeforeTheExit) << "Ctrl+F4 on the second document";
    ASSERT_EQ(c.boxes.size(), seen.size()) << seen.join("; ").toStdString();
    for (int index = 0; index < c.boxes.size(); ++index)
        EXPECT_TRUE(QRegularExpression(c.boxes[index]).match(seen[index]).hasMatch()) << seen[index].toStdString();
    EXPECT_EQ(c.firstCloses, !firstAlive) << "the first document";
    EXPECT_EQ(c.secondCloses, !secondAlive) << "the second document";
    EXPECT_EQ(c.programEnds, !window.isVisible()) << "the program's window";
    for (LinkDialog* document : {firstAlive.data(), secondAlive.data()})
    {
        if (!document)
            continue;
        EXPECT_FALSE(document->remoteControl()->isRemoteMode());
        EXPECT_FALSE(document->isClosing());
        EXPECT_FALSE(document->isProgramEnding());
    }
}

const QString FIRST_ASKED = "^first\\|[^|]*\\|The document has been modified.\nDo you want to save your changes\\?$";
const QString SECOND_ASKED = "^second\\|[^|]*\\|The document has been modified.\nDo you want to save your changes\\?$";
const QString SECOND_LOSS = "^second\\|Warning\\|The remote connection was terminated$";

INSTANTIATE_TEST_SUITE_P(Ends, ProgramEndWithTwoDocuments,
    ::testing::Values(
        ProgramEndWithTwoDocumentsCase{"Exit_DiscardBoth", false, QMessageBox::Discard, QMessageBox::Discard, true,
            true, true, {FIRST_ASKED, SECOND_ASKED}},
        ProgramEndWithTwoDocumentsCase{"CtrlF4ThenExit_DiscardBoth", true, QMessageBox::Discard,
            QMessageBox::Discard, true, true, true, {FIRST_ASKED, SECOND_ASKED}},
        ProgramEndWithTwoDocumentsCase{"Exit_CancelFirst", false, QMessageBox::Cancel, QMessageBox::Ok, false, false,
            false, {FIRST_ASKED, SECOND_LOSS}},
        ProgramEndWithTwoDocumentsCase{"Exit_CancelSecond", false, QMessageBox::Discard, QMessageBox::Cancel, true,
            false, false, {FIRST_ASKED, SECOND_ASKED, SECOND_LOSS}},
        // The second's own close (Ctrl+F4) goes on once the exit has ended.
        ProgramEndWithTwoDocumentsCase{"CtrlF4ThenExit_CancelFirst", true, QMessageBox::Cancel,
            QMessageBox::Discard, false, true, false, {FIRST_ASKED, SECOND_ASKED}}),
    [](const ::testing::TestParamInfo<ProgramEndWithTwoDocumentsCase>& info) { return std::string(info.param.name); });

TEST_F(LinkDialogTest, aGatewayThatDoesNotReturnToRemoteModeAfterTheWriteEndsTheSession)
{
    attach(dialog);
    startSession(dialog);
    ASSERT_TRUE(dialog.linkModel()->setData(dialog.linkModel()->index(0, 8), QVariantList{0x05, 0x11, 0x22, 0x33},
        Qt::EditRole));
    // Only the restart's return to remote mode goes to the remote commands
    // in a write: the gateway refuses it.
    ravo2::test::GatewayFault refusal;
    refusal.kind = ravo2::test::GatewayFault::REFUSE;
    refusal.propertyId = 155;
    mek::test::ModalDriver driver;
    driver.then([&](QWidget* box) {
        placement.gateway().injectFault(refusal);
        qobject_cast<QMessageBox*>(box)->button(QMessageBox::Yes)->click();
    });
    dialog.form().write->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return driver.seen().filter("terminated").size() == 1; }, 5000))
        << driver.seen().join("; ").toStdString();
    EXPECT_EQ(1, placement.gateway().status().restarts);
    EXPECT_FALSE(dialog.remoteControl()->isRemoteMode());
    EXPECT_EQ(ATTACHED, enabled(dialog)) << "a new session can start";
    EXPECT_EQ(QStringList{"Warning|The remote connection was terminated"}, driver.seen().filter("terminated"));
}

TEST_F(LinkDialogTest, aSilentGatewayIsReportedAndNoSessionStarts)
{
    attach(dialog);
    dialog.form().address->setAddress(0x1201);  // nobody there
    mek::test::ModalDriver driver;
    driver.thenPress(QMessageBox::Ok);
    dialog.form().startSession->click();
    ASSERT_TRUE(settled(dialog, 30000));
    EXPECT_EQ(QStringList{"Exception|The remote device did not respond. Please check the individual address"},
        driver.seen());
    EXPECT_FALSE(dialog.remoteControl()->isRemoteMode());
    EXPECT_EQ(ATTACHED, enabled(dialog));
}

TEST_F(LinkDialogTest, readLearnFindsTheDeviceInProgrammingModeAndSwitchesItsLedOff)
{
    placement.gateway().configure([](ravo2::test::GatewayState& state) { state.programmingMode = true; });
    attach(dialog);
    dialog.form().address->setAddress(0x0101);
    mek::test::ModalDriver driver;
    driver.thenPress(QMessageBox::Yes);
    dialog.form().addressRead->click();
    ASSERT_TRUE(settled(dialog));
    EXPECT_EQ(GATEWAY, dialog.form().address->address()) << "the field shows the address the task read";
    EXPECT_EQ(GATEWAY, dialog.remoteControl()->individualAddress());
    ASSERT_EQ(1, driver.seen().size());
    EXPECT_TRUE(driver.seen().front().contains("Address hex = 1105\nAddress dec = 1.1.5"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !placement.gateway().state().programmingMode; }, 5000));

}

// A key refused in the device address marks its part until the part is
// edited again; an address the program then sets (Read Learn, a loaded
// file) shows valid parts the user never typed, without the old mark.
TEST_F(LinkDialogTest, anAddressTheProgramSetsTakesAwayTheMarkOfARefusedKey)
{
    placement.gateway().configure([](ravo2::test::GatewayState& state) { state.programmingMode = true; });
    attach(dialog);
    dialog.form().address->setAddress(0x0101);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    mek::KnxAddressEdit& edit = *dialog.form().address->addressEdit();
    QTest::mouseClick(edit.part(2)->editor(), Qt::LeftButton);
    QTest::keyClicks(static_cast<QWidget*>(nullptr), "16");
    QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Tab); // the part's selection would hide its colour
    ASSERT_EQ("Line: 0 to 15", edit.part(2)->toolTip().toStdString()) << "the line's 6 was refused";
    ASSERT_TRUE(mek::test::showsRed(*edit.part(2)));

    mek::test::ModalDriver driver;
    driver.thenPress(QMessageBox::No);
    dialog.form().addressRead->click();
    ASSERT_TRUE(settled(dialog));
    EXPECT_EQ(GATEWAY, dialog.form().address->address());
    for (int n = 1; n <= 3; ++n)
    {
        EXPECT_EQ("", edit.part(n)->toolTip().toStdString()) << "part " << n;
        EXPECT_FALSE(mek::test::showsRed(*edit.part(n))) << "part " << n;
    }
}

TEST_F(LinkDialogTest, aFileThatDiffersFromTheGatewayOpensTheConflictEditor)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("gateway.dvsolvane2");
    attach(dialog);
    startSession(dialog);
    const Bytes local = {0x05, 0x11, 0x22, 0x33};
    dialog.remoteControl()->model(1)->channel(0)->setLink(2, local);
    ASSERT_TRUE(dialog.saveFile(path));
    dialog.form().stopSession->click();
    ASSERT_TRUE(settled(dialog));

    LinkDialog again;
    ASSERT_TRUE(again.loadFile(path));
    attach(again);
    QStringList shown;
    mek::test::ModalDriver driver;
    driver.then([&](QWidget* modal) {
        shown << modal->metaObject()->className();
        if (auto* editor = qobject_cast<QDialog*>(modal))
            editor->reject();
    });
    startSession(again);
    EXPECT_EQ(QStringList{"ConflictEditorDialog"}, shown);
    EXPECT_EQ(local, again.remoteControl()->model(1)->channel(0)->link(2)) << "rejected: the file's links stay";
    EXPECT_TRUE(again.form().write->isEnabled());
}

TEST_F(LinkDialogTest, theRemoteControlDisplayAsksAboutPendingChangesFirst)
{
    attach(dialog);
    startSession(dialog);
    const Bytes gatewayLink = dialog.remoteControl()->model(0)->channel(0)->link(0);
    dialog.remoteControl()->model(1)->channel(0)->setLink(0, {0x05, 0x11, 0x22, 0x33});
    QStringList shown;
    mek::test::ModalDriver driver;
    driver.then([&](QWidget* modal) {
        shown << modal->metaObject()->className();
        qobject_cast<QMessageBox*>(modal)->button(QMessageBox::Abort)->click();
    });
    dialog.form().remoteControl->click();
    ASSERT_TRUE(settled(dialog));
    EXPECT_EQ(QStringList{"QMessageBox"}, shown) << "Abort opens no display";

    driver.then([&](QWidget* modal) {
        shown << modal->metaObject()->className();
        for (QAbstractButton* button : qobject_cast<QMessageBox*>(modal)->buttons())
            if (button->text() == "Reset")
                button->click();
    });
    driver.then([&](QWidget* modal) {
        shown << modal->metaObject()->className();
        qobject_cast<QDialog*>(modal)->reject();
    });
    dialog.form().remoteControl->click();
    ASSERT_TRUE(settled(dialog));
    EXPECT_EQ((QStringList{"QMessageBox", "QMessageBox", "Display"}), shown);
    EXPECT_EQ(gatewayLink, dialog.remoteControl()->model(1)->channel(0)->link(0)) << "Reset takes the gateway's links";

    driver.then([&](QWidget* modal) {
        shown << modal->metaObject()->className();
        qobject_cast<QDialog*>(modal)->reject();
    });
    dialog.form().configureBaseID->click();
    ASSERT_TRUE(settled(dialog));
    EXPECT_EQ("ConfigureBaseID", shown.last());
}

TEST_F(LinkDialogTest, theBusMonitorViewTogglesAndFillsWithTheGatewaysReports)
{
    QDockWidget* dock = dialog.form().dockWidget;
    EXPECT_TRUE(dock->isHidden());
    dialog.form().toggleBusMonitor->click();
    EXPECT_FALSE(dock->isHidden());
    EXPECT_EQ(dialog.telegramList(), dock->widget());
    dialog.form().toggleBusMonitor->click();
    EXPECT_TRUE(dock->isHidden());
}

} // namespace

#include "LanguageManager.h"

#include <QGroupBox>

namespace {

TEST(LinkDialogLanguage, aLanguageSwitchRetranslatesTheDocumentAndKeepsTheListsName)
{
    LinkDialog document;
    document.newDocument();
    BusMonitorDialog* list = document.telegramList();
    const QString listName = list->windowTitle();
    LanguageManager manager;
    manager.setLanguage("de");
    QCoreApplication::processEvents();  // the change reaches the windows as posted events
    EXPECT_EQ("Geräteadresse", document.form().addressBox->title());
    EXPECT_EQ("Schreiben", document.form().write->text());
    EXPECT_EQ("hexadezimal", document.form().addressFormat->itemText(1));
    EXPECT_EQ("Befehle", list->findChild<QGroupBox*>("groupBox_2")->title());
    EXPECT_EQ(listName, list->windowTitle()) << "the list keeps its document name";
    EXPECT_TRUE(document.windowTitle().startsWith("Solvane_15-15-255"));
    manager.setLanguage("en_US");
    QCoreApplication::processEvents();
    EXPECT_EQ("Device Address", document.form().addressBox->title());
    EXPECT_EQ("Commands", list->findChild<QGroupBox*>("groupBox_2")->title());
}

} // namespace

#include "SlidingStackedWidget.h"
#include "link/DisplayPage.h"

namespace {

// A click on the greyed Stop and Space on the focused "Bus Monitor View"
// button, given while the write waits for the gateway: the window is busy,
// and neither is acted on once the write has ended (the session goes on,
// the dock stays hidden).
TEST_F(LinkDialogTest, inputGivenDuringAWriteIsNotActedOnAfterIt)
{
    ASSERT_NO_FATAL_FAILURE(startWithAChangedLink());
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    dialog.form().toggleBusMonitor->setFocus();
    bool posted = false;
    HeldAnswer held(placement.gateway(), FIRST_LINKS, [&] {
        if (!posted)
        {
            postClick(dialog.form().stopSession);
            postKey(&dialog, Qt::Key_Space);
            posted = true;
        }
        // The answer goes out once the event loop has taken the input.
        return !windowSystemInputPending();
    }, 900);
    mek::test::ModalDriver driver;
    ASSERT_NO_FATAL_FAILURE(writeAnsweringYes(driver));
    EXPECT_TRUE(held.handled()) << "the event loop held the input back while the gateway held its answer";
    QCoreApplication::processEvents();
    EXPECT_FALSE(windowSystemInputPending());
    EXPECT_TRUE(dialog.remoteControl()->isRemoteMode()) << "Stop clicked during the write stopped the session";
    EXPECT_TRUE(placement.gateway().status().remoteMode);
    EXPECT_TRUE(dialog.form().dockWidget->isHidden()) << "Space pressed during the write toggled the bus monitor";
    EXPECT_EQ(IN_SESSION, enabled(dialog));
    EXPECT_EQ(CHANGED_LINK, placement.gateway().state().channels[0].links[2]);
}

// The keep-alive fails while the learn-mode display, opened from the
// document, is open: the document stops the session and says so, and the
// display shows its notice with everything but Close off, whatever order the
// session's end and the notice reach it in; Add then sends nothing.
TEST_F(LinkDialogTest, aSessionLostWithTheDisplayOpenLeavesOnlyClose)
{
    attach(dialog);
    startSession(dialog);
    const std::shared_ptr<RemoteControl> session = dialog.remoteControl();
    QStringList enabledAfterwards;
    QStringList said;
    bool notice = false;
    bool remoteWhileOpen = false;
    std::size_t commandsAfterwards = 0;
    // Every box is answered here, also the one that comes after the display
    // (the driver answers the display only).
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
        {
            said << box->windowTitle() + "|" + box->text();
            box->button(QMessageBox::Ok)->click();
        }
    });
    answer.start(10);
    mek::test::ModalDriver driver;
    driver.then([&](QWidget* modal) {
        auto* display = qobject_cast<Display*>(modal);
        if (!display)
        {
            ADD_FAILURE() << "not the display: " << modal->metaObject()->className();
            return;
        }
        // The step the display begins as it is built (selecting the shown
        // page's channel, under a wait cursor) ends first: the refusal below
        // is meant for the keep-alive.
        EXPECT_TRUE(QTest::qWaitFor([] { return !QApplication::overrideCursor(); }, 5000))
            << "the display's first step never ends";
        keepAliveRefused(session);
        // The display shows the loss at once; the document ends the session
        // once the display, part of the operation that opened it, has closed.
        notice = QTest::qWaitFor(
            [&] { return display->findChild<QLabel*>("terminatedLabel")->isVisible(); }, 10000);
        remoteWhileOpen = session->isRemoteMode();
        for (QWidget* widget : display->findChildren<QWidget*>())
            if ((qobject_cast<QAbstractButton*>(widget) || qobject_cast<QComboBox*>(widget)
                    || qobject_cast<SlidingStackedWidget*>(widget))
                && !qobject_cast<QRadioButton*>(widget) && widget->isEnabled())
                enabledAfterwards << widget->objectName();
        const std::size_t before = placement.gateway().remoteCommands().size();
        postClick(display->findChild<QToolButton*>("buttonAdd"));
        QTest::qWait(300);  // a command the click started would reach the gateway meanwhile
        commandsAfterwards = placement.gateway().remoteCommands().size() - before;
        EXPECT_TRUE(said.isEmpty()) << "a box over the display: " << said.join("; ").toStdString();
        display->findChild<QPushButton*>("pushClose")->click();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !display->isVisible(); }, 5000)) << "Close left the display open";
    });
    dialog.show();
    dialog.form().remoteControl->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return driver.answered() == 1 && !dialog.isStepRunning(); }, 20000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !said.isEmpty() && !session->isRemoteMode(); }, 10000))
        << "the lost session was not ended after the display";
    EXPECT_TRUE(notice) << "the display does not say that the session ended";
    EXPECT_TRUE(remoteWhileOpen) << "the session was stopped under the open display";
    EXPECT_EQ(QStringList{"pushClose"}, enabledAfterwards);
    EXPECT_EQ(0u, commandsAfterwards) << "Add sent a command after the session had ended";
    EXPECT_EQ(QStringList{"Warning|The remote connection was terminated"}, said);
    EXPECT_EQ(ATTACHED, enabled(dialog));
}

// The keep-alive fails while Set ID's question is open in the Base ID dialog:
// Yes is answered with the loss. The session's keep-alive goes on failing
// every 10 s while the dialog stays open; the loss it repeats was told, and
// the document does not tell it again once the dialog has closed.
TEST_F(LinkDialogTest, aLossToldByTheBaseIdDialogIsNotToldAgainForTheKeepAlivesRepeatedFailure)
{
    attach(dialog);
    startSession(dialog);
    const std::shared_ptr<RemoteControl> session = dialog.remoteControl();
    QStringList said;
    bool noticeBeforeYes = false;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        said << box->windowTitle() + "|" + box->text();
        if (QAbstractButton* yes = box->button(QMessageBox::Yes))
        {
            // The question is open: the loss is noticed now, then the person says Yes.
            answer.stop();
            keepAliveRefused(session);
            auto* baseId = qobject_cast<ConfigureBaseID*>(box->parentWidget());
            noticeBeforeYes = baseId && QTest::qWaitFor([&] {
                return baseId->findChild<QLabel*>("terminatedLabel")->isVisible();
            }, 10000);
            answer.start(10);
            yes->click();
        }
        else
            box->button(QMessageBox::Ok)->click();
    });
    answer.start(10);
    mek::test::ModalDriver driver;
    driver.then([&](QWidget* modal) {
        auto* baseId = qobject_cast<ConfigureBaseID*>(modal);
        if (!baseId)
        {
            ADD_FAILURE() << "not the Base ID dialog: " << modal->metaObject()->className();
            return;
        }
        postClick(baseId->findChild<QPushButton*>("setID"));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !said.filter("terminated").isEmpty(); }, 15000))
            << "Yes after the loss was not answered with it: " << said.join("; ").toStdString();
        // The keep-alive's next round, while the person reads the dialog.
        keepAliveRefused(session);
        QTest::qWait(300);
        baseId->findChild<QPushButton*>("close")->click();
    });
    dialog.show();
    dialog.form().configureBaseID->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return driver.answered() == 1 && !dialog.isStepRunning(); }, 30000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !session->isRemoteMode(); }, 10000))
        << "the lost session was not ended after the dialog";
    QTest::qWait(500);  // a second report would come meanwhile
    EXPECT_TRUE(noticeBeforeYes) << "the dialog did not show the loss while its question was open";
    EXPECT_EQ(QStringList{"Warning|The remote connection was terminated"}, said.filter("terminated"));
    EXPECT_EQ(ATTACHED, enabled(dialog));
}

// The window system's close (the title bar's button) given while Stop waits
// for the gateway: the document refuses it, and it does not come back once
// the step has ended: the document stays open.
TEST_F(LinkDialogTest, theWindowSystemsCloseDuringAStepIsRefusedNotDeliveredAfterIt)
{
    attach(dialog);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    startSession(dialog);
    bool posted = false;
    bool openWhileHeld = false;
    HeldAnswer held(placement.gateway(), ravo2::property::REMOTE_COMMAND, [&] {
        if (!posted)
        {
            postClose(&dialog);
            posted = true;
        }
        openWhileHeld = dialog.isVisible();
        return !windowSystemInputPending();
    }, 900);
    dialog.form().stopSession->click();
    ASSERT_TRUE(settled(dialog));
    EXPECT_TRUE(held.handled()) << "the event loop held the close back while the gateway held its answer";
    QCoreApplication::processEvents();
    EXPECT_TRUE(openWhileHeld);
    EXPECT_TRUE(dialog.isVisible()) << "the close given during the step closed the document after it";
    EXPECT_FALSE(dialog.remoteControl()->isRemoteMode());
    EXPECT_EQ(ATTACHED, enabled(dialog));
}

// The bus monitor view floated out of the document is still part of its
// window: while a step waits for the gateway, a click into the view is
// refused as one into the document is, and not delivered after the step.
TEST_F(LinkDialogTest, aFloatedBusMonitorViewTakesNoInputDuringAStep)
{
    attach(dialog);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    startSession(dialog);
    QDockWidget* dock = dialog.form().dockWidget;
    dock->show();
    dock->setFloating(true);
    ASSERT_TRUE(dock->isWindow());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dock));
    auto* view = dialog.telegramList()->findChild<QAbstractItemView*>();
    ASSERT_TRUE(view);
    QWidget* target = view->viewport();
    int presses = 0;
    PressCounter counter(target, presses);
    bool posted = false;
    HeldAnswer held(placement.gateway(), ravo2::property::REMOTE_COMMAND, [&] {
        if (!posted)
        {
            postClick(target);
            posted = true;
        }
        return !windowSystemInputPending();
    }, 900);
    dialog.form().stopSession->click();
    ASSERT_TRUE(settled(dialog));
    EXPECT_TRUE(held.handled()) << "the event loop held the click back while the gateway held its answer";
    QTest::qWait(50);
    EXPECT_EQ(0, presses) << "the floated view took a click during the step";
    postClick(target);
    EXPECT_TRUE(QTest::qWaitFor([&] { return presses == 1; }, 2000)) << "the floated view takes clicks otherwise";
}

// A secure device the gateway hears asks for a refresh; Refresh reads the
// links and security data again, and once it has ended nothing is pending.
TEST_F(LinkDialogTest, refreshReadsAgainAndEndsThePendingRefresh)
{
    attach(dialog);
    startSession(dialog);
    ASSERT_FALSE(dialog.isRefreshPending());
    const std::vector<SecureDeviceData::Ptr> devices = dialog.remoteControl()->secureDevices();
    ASSERT_FALSE(devices.empty()) << "the standard gateway has secure devices";
    lumora::utility::PropertyCollection report;
    report.setProperty("raw.TelegramType", 0);
    report.setProperty("raw.Id", devices.front()->snapshot().enoId);
    dialog.onTelegramReceived(report);
    ASSERT_TRUE(dialog.isRefreshPending());
    ASSERT_TRUE(dialog.form().refresh->isEnabled());
    placement.gateway().clearRequests();
    mek::test::ModalDriver driver;
    driver.thenPress(QMessageBox::Yes);
    dialog.form().refresh->click();
    ASSERT_TRUE(settled(dialog));
    EXPECT_FALSE(placement.gateway().requests().empty()) << "nothing was read again";
    EXPECT_FALSE(dialog.isRefreshPending());
    EXPECT_FALSE(dialog.form().refresh->isEnabled());
    EXPECT_EQ(QStringList{}, driver.seen().filter("Exception"));
}

// Every step of the session shows the document's tree its snapshot, also
// the display's (here: delete all links, whose gateway answer is held) and
// the Base ID dialog's.
TEST_F(LinkDialogTest, theDialogsStepsShowTheTreeItsSnapshot)
{
    placement.gateway().configure([](ravo2::test::GatewayState& state) {
        state.channels[1].links = {LIGHT_SWITCH, FREE};
    });
    attach(dialog);
    startSession(dialog);
    bool snapshotDuringDelete = false;
    bool snapshotDuringBaseId = false;
    mek::test::ModalDriver driver;
    driver.then([&](QWidget* modal) {
        // Channel 2, an actuator with links: they can be deleted.
        modal->findChild<SlidingStackedWidget*>("stackedWidget")->setCurrentIndex(1);
        // Selected once the gateway has answered and the wait cursor is gone.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return placement.gateway().status().selectedChannel == 1 && !QApplication::overrideCursor(); },
            5000))
            << "the channel was never selected";
        HeldAnswer held(placement.gateway(), ravo2::property::REMOTE_COMMAND, [&] {
            snapshotDuringDelete = dialog.linkModel()->isInSessionStep();
            return true;
        });
        QTest::mouseClick(modal->findChild<QToolButton*>("buttonDeleteAllLinks"), Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([&] { return held.handled(); }, 5000)) << "no delete reached the gateway";
        qobject_cast<QDialog*>(modal)->reject();
    });
    dialog.form().remoteControl->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return driver.answered() == 1 && !dialog.isStepRunning(); }, 20000));
    EXPECT_TRUE(snapshotDuringDelete);
    EXPECT_FALSE(dialog.linkModel()->isInSessionStep()) << "the snapshot ends with the steps";

    driver.then([&](QWidget* modal) {
        snapshotDuringBaseId = dialog.linkModel()->isInSessionStep();
        qobject_cast<QDialog*>(modal)->reject();
    });
    dialog.form().configureBaseID->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return driver.answered() == 2 && !dialog.isStepRunning(); }, 20000));
    EXPECT_TRUE(snapshotDuringBaseId) << "the Base ID dialog copies into the models the tree shows";
    EXPECT_FALSE(dialog.linkModel()->isInSessionStep());
}


// A new document on a connected interface opens with the keyboard focus in
// the first part of its device address, put there by the window's opening,
// not by the person. The person clicks into that part, pauses, and types
// the address part by part with Tab, through the window system: the first
// click selects the part, as any first click into a part does, and the
// document takes exactly the address typed.
TEST_F(LinkDialogTest, theFirstClickIntoTheAddressOfANewDocumentTypesOverIt)
{
    dialog.newDocument();
    attach(dialog);
    dialog.form().address->setAddress(0xFFFF); // what a new document shows
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    mek::KnxAddressEdit* edit = dialog.form().address->addressEdit();
    ASSERT_TRUE(QTest::qWaitFor([&] { return edit->part(1)->hasFocus(); }, 5000))
        << "the new document's focus is on "
        << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing");

    // The person looks at the new document, clicks into the first part,
    // pauses, and types 1 Tab 1 Tab 240 Tab.
    QTest::qWait(400);
    solvane::test::postClick(edit->part(1)->editor());
    QTest::qWait(400);
    for (Qt::Key key : {Qt::Key_1, Qt::Key_Tab, Qt::Key_1, Qt::Key_Tab, Qt::Key_2, Qt::Key_4, Qt::Key_0, Qt::Key_Tab})
    {
        solvane::test::postKey(&dialog, key);
        QTest::qWait(120);
    }
    ASSERT_TRUE(QTest::qWaitFor([] { return !solvane::test::windowSystemInputPending(); }, 5000));
    QCoreApplication::processEvents();

    EXPECT_EQ(QStringList({"1", "1", "240"}),
        QStringList({edit->part(1)->text(), edit->part(2)->text(), edit->part(3)->text()}));
    for (int n = 1; n <= 3; ++n)
        EXPECT_FALSE(mek::test::showsRed(*edit->part(n))) << "a key typed into part " << n << " was refused";
    EXPECT_EQ(0x11F0, dialog.form().address->address());
    EXPECT_EQ(0x11F0, dialog.remoteControl()->individualAddress());
    EXPECT_EQ(dialog.form().addressFormat, QApplication::focusWidget()) << "Tab from the last part leaves the field";
}

} // namespace
