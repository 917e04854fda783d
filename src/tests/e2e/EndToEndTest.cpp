// The whole road of the program under a real display (Xvfb): the main
// window connects through its port bar to knxd in a network namespace, a
// link document runs a session with the simulated gateway on knxd's bus
// (read, change a link, write back with restart, the screen taken while the
// gateway restarts), saves the link file, and
// a bus-monitor page records the bus and exports it. Screenshots go to
// screenshots/ below the working directory (the build folder).
//
// The built program itself is started too, in a network namespace of its
// own on the same display, and driven with key presses: it chooses German,
// leaves through File > Exit with status 0, and speaks German when started
// again.
//
// Addresses are typed by the window system too (xdotool), with a person's
// pauses: the device address of a link document part by part with zeros
// and Tab, and the interface settings' Individual Address after a click, a
// pause longer than the double-click time and a double click (or a click).
//
// CTest runs it as SolvaneToolRoadUnderXvfb; elsewhere (the offscreen unit
// test run) it skips.

#include "MainWindow.h"

#include "BusMonitorDialog.h"
#include "BusMonitorModel.h"
#include "gateway/LinkFile.h"
#include "gateway/RemoteControl.h"
#include "link/LinkDialog.h"
#include "link/LinkDialogForm.h"
#include "link/LinkModel.h"
#include "ravo2/BusMonitorConstants.h"
#include "support/KnxdPortBar.h"
#include "support/KnxdServer.h"
#include "support/ModalDriver.h"
#include "support/TestKnxPort.h"
#include "support/TunnelGateway.h"

#include "connector/SdkKeys.h"

#include "core/MdiArea.h"
#include "lumora/access/busmonitor/BusMonitorPage.h"
#include "lumora/access/busmonitor/BusmonitorModel.h"
#include "lumora/access/connection/AccessPortSettingsDialog.h"
#include "lumora/access/connection/AccessPortToolBar.h"
#include "lumora/access/connection/MultiAccessPortManager.h"
#include "widgets/IPv4Edit.h"
#include "widgets/KnxAddressSmallWidget.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QProcess>
#include <QProcessEnvironment>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <csignal>

namespace {

using Bytes = std::vector<uint8_t>;

class EndToEndTest : public lumora::test::KnxdTest
{
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != "xcb")
            GTEST_SKIP() << "runs on a real display: ctest -R SolvaneToolRoadUnderXvfb";
        KnxdTest::SetUp();
    }

    static QList<QWidget*> documents(MainWindow& window)
    {
        QList<QWidget*> widgets;
        for (QMdiSubWindow* sub : window.mdiArea()->subWindowList(QMdiArea::CreationOrder))
            widgets << sub->widget();
        return widgets;
    }

    void connectToKnxd(MainWindow& window) { solvane::test::connectPortBarToKnxd(window, knxd(), netns()); }

    static bool settled(LinkDialog& document, int timeoutMs)
    {
        return QTest::qWaitFor([&] { return !document.isStepRunning() && !document.progressDialog(); }, timeoutMs);
    }
};

TEST_F(EndToEndTest, connectRunASessionWriteALinkSaveAndRecordTheBus)
{
    ravo2::test::TunnelGateway gateway(knxd().serverAddress(), knxd().port());
    auto* ports = mek::MultiAccessPortManager::instance();

    QSignalSpy scanned(ports, &mek::MultiAccessPortManager::scanFinished);
    MainWindow window;
    window.resize(1200, 760);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(QTest::qWaitFor([&] { return documents(window).size() == 1; }, 5000));
    auto* link = qobject_cast<LinkDialog*>(documents(window).front());
    ASSERT_NE(nullptr, link);
    // The port bar scans once shortly after start (closing open ports); connect after it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return scanned.count() > 0 && !ports->isScanning(); }, 10000));
    QTest::qWait(50);  // lets the window system draw the bar after its scan; for the screenshot, not a check
    mek::test::saveScreenshot(&window, "main-window-start");

    connectToKnxd(window);
    ASSERT_TRUE(QTest::qWaitFor([&] { return link->remoteControl()->isOpen(); }, 10000))
        << "the link document is attached to the connected interface";
    window.mdiArea()->subWindowList().front()->showMaximized();
    // The gateway is knxd's first tunnel client; its address is typed as a
    // person types it: a click into the field's first part, then part by
    // part with Tab to the next part, and Tab out of the field.
    ASSERT_EQ(0x11F0, gateway.address());
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    mek::KnxAddressEdit* address = link->form().address->addressEdit();
    ASSERT_EQ(0xFFFF, address->address()) << "a new document shows 15.15.255";
    QTest::mouseClick(address->part(1)->editor(), Qt::LeftButton);
    for (const char* part : {"1", "1", "240"})
    {
        QTest::keyClicks(static_cast<QWidget*>(nullptr), part);
        QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Tab);
    }
    ASSERT_EQ(gateway.address(), link->remoteControl()->individualAddress()) << "the address typed";
    EXPECT_EQ(link->form().addressFormat, QApplication::focusWidget()) << "Tab from the last part leaves the field";
    mek::test::saveScreenshot(&window, "device-address-typed");

    // Start: device check, then the configuration is read behind the progress dialog.
    link->form().startSession->click();
    ASSERT_TRUE(settled(*link, 60000));
    ASSERT_TRUE(link->remoteControl()->isRemoteMode());
    ASSERT_EQ(4, link->linkModel()->rowCount());
    EXPECT_TRUE(link->form().stopSession->isEnabled());

    // The gateway reports a window contact; the telegram list in the dock shows it.
    link->form().toggleBusMonitor->click();
    for (uint8_t rssi : {30, 60, 80})
        ASSERT_TRUE(gateway.gateway().report(ravo2::BusMonitorConstants::ENO_UP,
            {0x08, 0x00, 0x00, 0x09, 0xD5, rssi, 0x01, 0x82, 0x3A, 0x10}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return link->telegramList()->model()->rowCount() >= 3; }, 10000));

    // Change the third link of channel 1 in the table and write it back.
    const Bytes changed = {0x05, 0x11, 0x22, 0x33};
    ASSERT_TRUE(link->linkModel()->setData(link->linkModel()->index(0, 8), QVariantList{0x05, 0x11, 0x22, 0x33},
        Qt::EditRole));
    ASSERT_TRUE(link->form().write->isEnabled());
    QTest::qWait(200);  // lets the window system draw the changed table; for the screenshot, not a check
    mek::test::saveScreenshot(&window, "main-window-session");
    {
        // While the gateway restarts (the session's whole restart wait), the
        // window goes on drawing: the screen, taken then, shows the write's
        // progress dialog with its bar at 80 over the document.
        bool restartShown = false;
        QTimer restartWatch;
        QObject::connect(&restartWatch, &QTimer::timeout, link, [&] {
            QProgressDialog* progress = link->progressDialog();
            if (restartShown || !progress || progress->value() != 80 || gateway.gateway().status().restarts != 1)
                return;
            QCoreApplication::processEvents();  // the bar's last value drawn
            restartShown = QGuiApplication::primaryScreen()->grabWindow(0).save(
                QDir::current().filePath("screenshots/write-waits-for-restart.png"));
        });
        restartWatch.start(50);
        mek::test::ModalDriver driver;
        driver.thenPress(QMessageBox::Yes);
        link->form().write->click();
        ASSERT_TRUE(settled(*link, 60000));
        EXPECT_EQ(QStringList{}, driver.seen().filter("Exception")) << "no error while writing";
        EXPECT_TRUE(restartShown) << "the window drew nothing while the gateway restarted";
    }
    EXPECT_EQ(changed, gateway.gateway().state().channels[0].links[2]);
    EXPECT_EQ(1, gateway.gateway().status().restarts);
    EXPECT_FALSE(link->remoteControl()->isModified());
    EXPECT_FALSE(link->form().write->isEnabled());

    // Save the link file.
    QTemporaryDir dir;
    const QString linkFile = dir.filePath("gateway.dvsolvane2");
    ASSERT_TRUE(link->saveFile(linkFile));
    auto saved = std::make_shared<DeviceModel>();
    ASSERT_TRUE(readLinkFile(saved, linkFile.toStdString()));
    EXPECT_EQ(changed, saved->channel(0)->link(2));

    // The learn-mode display, opened from the document, stays open 15 s
    // while the gateway reports what it hears; the screen is taken then
    // (the display alone over the main window, no busy dialog left behind),
    // and a click of the window system on its Close closes it.
    {
        QStringList otherDialogs;
        bool closed = false;
        mek::test::ModalDriver driver;
        driver.then([&](QWidget* display) {
            QTimer reports;
            uint8_t rssi = 30;
            QObject::connect(&reports, &QTimer::timeout, [&] {
                gateway.gateway().report(ravo2::BusMonitorConstants::ENO_UP,
                    {0x08, 0x00, 0x00, 0x09, 0xD5, rssi++, 0x01, 0x82, 0x3A, 0x10});
            });
            reports.start(500);
            QTest::qWait(15000);
            reports.stop();
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (widget->isVisible() && qobject_cast<QDialog*>(widget) && widget != display)
                    otherDialogs << widget->metaObject()->className();
            QGuiApplication::primaryScreen()->grabWindow(0).save(
                QDir::current().filePath("screenshots/learn-mode-display-after-15-s.png"));
            auto* close = display->findChild<QPushButton*>("pushClose");
            const QPoint at = close->mapToGlobal(close->rect().center());
            QProcess::execute("xdotool", {"mousemove", "--sync", QString::number(at.x()), QString::number(at.y()),
                                             "click", "1"});
            closed = QTest::qWaitFor([&] { return !display->isVisible(); }, 10000);
            if (!closed)
                qobject_cast<QDialog*>(display)->reject();  // the run must not hang in the display
        });
        // Clicked through the window system, as a person clicks.
        QToolButton* open = link->form().remoteControl;
        const QPoint at = open->mapToGlobal(open->rect().center());
        QProcess::execute("xdotool", {"mousemove", "--sync", QString::number(at.x()), QString::number(at.y()),
                                         "click", "1"});
        ASSERT_TRUE(QTest::qWaitFor([&] { return driver.answered() == 1 && !link->isStepRunning(); }, 60000));
        EXPECT_EQ(QStringList{}, otherDialogs) << "a dialog besides the display";
        EXPECT_TRUE(closed) << "the display's Close";
        EXPECT_TRUE(link->remoteControl()->isRemoteMode());
    }

    // Record the bus in a telegram list of the connected port and export it.
    auto* page = qobject_cast<mek::BusMonitorPage*>(window.newTelegramFile());
    ASSERT_NE(nullptr, page);
    EXPECT_TRUE(page->isSinglePortMode());
    for (unsigned value : {1u, 2u, 3u})
        knxd().groupSwrite("1/2/3", value);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->model()->rowCount() >= 3; }, 10000))
        << "the page records what reaches the connected port";
    window.mdiArea()->setActiveSubWindow(window.mdiArea()->subWindowList().back());
    window.mdiArea()->subWindowList().back()->showMaximized();
    QTest::qWait(200);  // lets the window system draw the maximised list; for the screenshot, not a check
    mek::test::saveScreenshot(&window, "telegram-list");
    const QString exported = dir.filePath("telegrams.txt");
    ASSERT_TRUE(page->exportTo(exported));
    QFile text(exported);
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    const QString content = QString::fromUtf8(text.readAll());
    EXPECT_GE(content.count("1/2/3"), 3) << content.left(400).toStdString();

    // Stop the session and leave: the window closes without questions about
    // the saved link file; the list asks, and is discarded.
    link->form().stopSession->click();
    ASSERT_TRUE(settled(*link, 10000));
    EXPECT_FALSE(gateway.gateway().status().remoteMode);
    mek::test::ModalDriver driver;
    driver.thenPress(QMessageBox::Discard);
    driver.thenPress(QMessageBox::Discard);
    EXPECT_TRUE(window.close());
    EXPECT_FALSE(ports->isOpen(window.portToolBar()->customPortId()));
}

/// Addresses typed through the window system (xdotool) into this process's
/// windows on the test's display, with the pauses a person makes.
class EndToEndAddressTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != "xcb")
            GTEST_SKIP() << "runs on a real display: ctest -R SolvaneToolRoadUnderXvfb";
        ASSERT_EQ(0, QProcess::execute("sh", {"-c", "command -v xdotool >/dev/null"}))
            << "xdotool is missing (scripts/install-deps.sh installs it)";
    }

    /// Shows the window and gives it the keyboard (no window manager runs).
    static void showActive(QWidget& window)
    {
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    /// Runs xdotool with the arguments while this process goes on taking
    /// the window system's events (bounded).
    static void xdotool(const QStringList& arguments)
    {
        QProcess tool;
        tool.start("xdotool", arguments);
        ASSERT_TRUE(tool.waitForStarted(5000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return tool.state() == QProcess::NotRunning; }, 20000))
            << "xdotool " << arguments.join(' ').toStdString();
        ASSERT_EQ(0, tool.exitCode()) << "xdotool " << arguments.join(' ').toStdString();
    }

    /// xdotool's arguments that move the mouse to pos in widget (its centre
    /// by default). It comes from a few pixels away: a move to where the
    /// mouse already is never ends its wait.
    static QStringList moveTo(QWidget& widget, QPoint pos = QPoint(-1, -1))
    {
        const QPoint at = widget.mapToGlobal(pos.x() < 0 ? widget.rect().center() : pos);
        return {"mousemove", "--sync", QString::number(at.x() + 3), QString::number(at.y() + 3), "mousemove",
            "--sync", QString::number(at.x()), QString::number(at.y())};
    }

    static void saveScreen(const QString& name)
    {
        QCoreApplication::processEvents();
        QGuiApplication::primaryScreen()->grabWindow(0).save(QDir::current().filePath("screenshots/" + name + ".png"));
    }
};

// The link document's device address, typed part by part over parts that
// show 0: each "0" moves on by itself, and the Tab after it is that move.
// Each address goes into a new document, right after it opened with the
// focus in the address's first part: the person's first click into that
// part selects it, as any first click into a part does.
TEST_F(EndToEndAddressTest, theDeviceAddressWithZerosAndTab)
{
    // The address is typed while the document is on an open interface.
    auto* ports = mek::MultiAccessPortManager::instance();
    const int portId = ports->addUserPort(std::make_shared<lumora::test::TestKnxPort>());
    ports->open(portId);
    struct PortRemoval
    {
        mek::MultiAccessPortManager* ports;
        int id;
        ~PortRemoval()
        {
            ports->close(id);
            ports->removeUserPort(id);
        }
    } removal{ports, portId};
    for (const auto& typed : {std::make_pair(0x1005, 0x1007), std::make_pair(0x0001, 0x0007)})
    {
        LinkDialog document;
        document.newDocument();
        document.setAccessPort(portId); // as the main window attaches a new document to the open interface
        document.resize(900, 600);
        ASSERT_TRUE(QTest::qWaitFor([&] { return document.remoteControl()->isOpen(); }, 5000));
        mek::KnxAddressEdit* address = document.form().address->addressEdit();
        ASSERT_TRUE(address->isEnabled());
        document.form().address->setAddress(static_cast<ushort>(typed.first));
        showActive(document);
        if (HasFatalFailure())
            return;
        EXPECT_TRUE(QTest::qWaitFor([&] { return address->part(1)->hasFocus(); }, 5000))
            << "the new document opens with the focus in the address";
        // 1.0.5: "1" Tab "0" Tab "7" Tab; 0.0.1: "0" Tab "0" Tab "7" Tab.
        const QString first = typed.first == 0x1005 ? "1" : "0";
        xdotool(moveTo(*address->part(1)->editor()) + QStringList{"click", "1"});
        QTest::qWait(300);
        xdotool({"key", "--delay", "150", first, "Tab", "0", "Tab", "7", "Tab"});
        if (HasFatalFailure())
            return;
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == document.form().addressFormat; }, 5000))
            << "Tab from the last part leaves the field for the format list";
        EXPECT_EQ(typed.second, address->address()) << "from 0x" << std::hex << typed.first << ": "
                                                    << address->part(1)->text().toStdString() << "."
                                                    << address->part(2)->text().toStdString() << "."
                                                    << address->part(3)->text().toStdString();
        EXPECT_EQ(typed.second, document.remoteControl()->individualAddress());
        saveScreen(typed.first == 0x1005 ? "device-address-zero-in-the-middle" : "device-address-zeros");
    }
}

// The interface settings' Individual Address: a click on the value, a pause
// longer than the double-click time, a double click (or a click), the
// address typed, Return, OK. What is written is the address typed.
TEST_F(EndToEndAddressTest, theInterfaceAddressAfterAPause)
{
    struct Typing
    {
        unsigned shown;
        int laterClicks;
        const char* keys;
        unsigned written;
        const char* screenshot;
    };
    for (const Typing& typing : {Typing{0x11FAu, 2, "12.3.100", 0xC364u, "interface-address-double-click-after-pause"},
             Typing{0xFFFFu, 1, "1.1.240", 0x11F0u, "interface-address-click-after-pause"}})
    {
        auto port = std::make_shared<lumora::test::TestKnxPort>();
        port->open();
        port->setProperty(lumora::keys::KNX_INDIVIDUAL_ADDRESS, typing.shown);
        mek::AccessPortSettingsDialog dialog(false);
        dialog.setPort(port);
        showActive(dialog);
        if (HasFatalFailure())
            return;
        auto* table = dialog.portSettings();
        int row = 0;
        while (row < table->propertyModel()->rowCount() && table->propertyModel()->index(row, 0).data().toString() != "Individual Address")
            ++row;
        const QModelIndex cell = table->propertyModel()->index(row, 1);
        ASSERT_TRUE(cell.isValid());
        const QPoint centre = table->visualRect(cell).center();
        xdotool(moveTo(*table->viewport(), centre) + QStringList{"click", "1"});
        QTest::qWait(600); // the person's pause: longer than the double-click time, not a check
        xdotool({"click", "--repeat", QString::number(typing.laterClicks), "--delay", "80", "1"});
        QTest::qWait(300);
        xdotool({"type", "--delay", "120", typing.keys});
        if (HasFatalFailure())
            return;
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(nullptr, editor) << "the clicks opened no editor";
        EXPECT_TRUE(QTest::qWaitFor([&] { return editor->text() == typing.keys; }, 5000))
            << "the editor shows " << editor->displayText().toStdString();
        saveScreen(typing.screenshot);
        xdotool({"key", "Return"});
        if (HasFatalFailure())
            return;
        EXPECT_TRUE(QTest::qWaitFor([] { return qobject_cast<QLineEdit*>(QApplication::focusWidget()) == nullptr; }, 5000));
        mek::test::ModalDriver driver;
        dialog.accept();
        EXPECT_EQ(QStringList{}, driver.seen());
        EXPECT_EQ(typing.written, port->getIndividualAddress()) << std::hex << "0x" << port->getIndividualAddress();
        port->close();
    }
}

/// The built program (its path in SOLVANE_PROGRAM, set by CTest) on the
/// test's display, in a network namespace of its own, with its settings in a
/// temporary folder. Key presses go to it through xdotool, as a person's do.
class EndToEndProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != "xcb")
            GTEST_SKIP() << "runs on a real display: ctest -R SolvaneToolRoadUnderXvfb";
        program = QProcessEnvironment::systemEnvironment().value("SOLVANE_PROGRAM");
        ASSERT_FALSE(program.isEmpty()) << "SOLVANE_PROGRAM names the built program";
        ASSERT_TRUE(QFile::exists(program)) << program.toStdString();
        for (const char* tool : {"unshare", "xdotool"})
            ASSERT_EQ(0, QProcess::execute("sh", {"-c", QString("command -v %1 >/dev/null").arg(tool)}))
                << tool << " is missing (scripts/install-deps.sh installs it)";
        ASSERT_TRUE(home.isValid());
    }

    void TearDown() override
    {
        if (running.state() != QProcess::NotRunning)
        {
            running.kill();
            running.waitForFinished(5000);
        }
    }

    /// Starts the program; its main window is shown and has the keyboard.
    /// Folders in pathFirst come first on its path.
    void start(const QString& pathFirst = QString())
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "TMPDIR"})
            environment.insert(name, home.path());
        if (!pathFirst.isEmpty())
            environment.insert("PATH", pathFirst + ":" + environment.value("PATH"));
        environment.insert("QT_QPA_PLATFORM", "xcb");
        running.setProcessEnvironment(environment);
        running.setProcessChannelMode(QProcess::ForwardedChannels);
        // unshare runs the program in its own place (same process id).
        running.start("unshare", {"--net", program});
        ASSERT_TRUE(running.waitForStarted(10000));
        ASSERT_FALSE(mainWindow().isEmpty()) << "the program shows no window";
    }

    /// The program's first visible window of its name: the splash screen
    /// (it has the program's name too) until the main window has replaced it.
    QString mainWindow() const
    {
        return waitForWindow("--pid", QString::number(running.processId()), "^Solvane Tool$");
    }

    /// The id of the first visible window matching, once it is there; empty
    /// after the given seconds.
    static QString waitForWindow(
        const QString& option, const QString& value, const QString& name, int seconds = 30)
    {
        QStringList arguments{"search", "--sync", "--onlyvisible"};
        if (!option.isEmpty())
            arguments << option << value;
        arguments << "--name" << name;
        QProcess search;
        search.start("timeout", QStringList{QString::number(seconds), "xdotool"} + arguments);
        if (!search.waitForFinished(seconds * 1000 + 10000) || search.exitCode() != 0)
            return QString();
        return QString::fromUtf8(search.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts).value(0);
    }

    /// Presses the keys in the main window until the dialog of that title
    /// shows (at most five tries): right after start the keys may reach the
    /// splash screen, which the main window replaces a moment later.
    QString openDialog(const QStringList& sequence, const QString& title)
    {
        for (int attempt = 0; attempt < 5; ++attempt)
        {
            if (!focus(mainWindow()))
                continue;
            keys(sequence);
            const QString dialog = waitForWindow("", "", title, 3);
            if (!dialog.isEmpty())
                return dialog;
        }
        return QString();
    }

    /// Gives the window the keyboard (no window manager runs here).
    static bool focus(const QString& window)
    {
        return !window.isEmpty()
            && QProcess::execute("timeout", {"10", "xdotool", "windowfocus", "--sync", window}) == 0;
    }

    /// Presses the keys one after the other (xdotool key names).
    static void keys(const QStringList& sequence)
    {
        ASSERT_EQ(0, QProcess::execute("xdotool", QStringList{"key", "--delay", "150"} + sequence));
    }

    /// The program ends by itself (bounded); its exit status.
    int exitStatus()
    {
        if (!running.waitForFinished(30000))
            return -1;
        return running.exitStatus() == QProcess::NormalExit ? running.exitCode() : 128 + running.exitCode();
    }

    QString storedLanguage() const
    {
        return QSettings(home.filePath("Dravenhol/Solvane Tool.conf"), QSettings::IniFormat)
            .value("Preferences/lang")
            .toString();
    }

    QString program;
    QTemporaryDir home;
    QProcess running;
};

TEST_F(EndToEndProgramTest, germanChosenIsKeptAcrossFileExit)
{
    start();
    // Settings > Language, Deutsch (the first entry), OK.
    const QString dialog = openDialog({"alt+s", "l"}, "^Select Application Language$");
    ASSERT_FALSE(dialog.isEmpty()) << "the language dialog did not appear";
    ASSERT_TRUE(focus(dialog));
    keys({"Home", "Return"});
    // File > Exit, now in German: Exit is the menu's last entry.
    ASSERT_TRUE(focus(mainWindow()));
    keys({"alt+d", "Up", "Return"});
    const int status = exitStatus();
    EXPECT_EQ(0, status) << "File > Exit ends the program normally";
    ASSERT_NE(-1, status) << "the program is still running";
    EXPECT_EQ("de", storedLanguage().toStdString());

    start();
    const QString german = openDialog({"alt+e", "s"}, "^Programmsprache w");
    ASSERT_FALSE(german.isEmpty()) << "the program starts in German again";
    ASSERT_TRUE(focus(german));
    keys({"Escape"});
    ASSERT_TRUE(focus(mainWindow()));
    keys({"alt+d", "Up", "Return"});
    EXPECT_EQ(0, exitStatus());
    EXPECT_EQ("de", storedLanguage().toStdString());
}

// Help (F1), then File > Exit while the desktop's launcher still waits for
// the PDF viewer it started (as xdg-open does where no desktop session
// runs): the program ends normally, says nothing about the manual, and
// leaves the launcher running.
TEST_F(EndToEndProgramTest, exitWithTheManualOpenEndsNormallyAndLeavesTheViewer)
{
    QTemporaryDir bin;
    ASSERT_TRUE(bin.isValid());
    QFile launcher(bin.filePath("xdg-open"));
    ASSERT_TRUE(launcher.open(QIODevice::WriteOnly));
    // Stands in for xdg-open and the viewer it waits for: it stays until
    // the test lets it go (at most 60 s).
    launcher.write("#!/bin/sh\n"
                   "here=$(dirname \"$0\")\n"
                   "echo $$ > \"$here/pid\"\n"
                   "i=0\n"
                   "while [ ! -e \"$here/go\" ] && [ $i -lt 600 ]; do sleep 0.1; i=$((i + 1)); done\n");
    launcher.close();
    ASSERT_TRUE(launcher.setPermissions(launcher.permissions() | QFileDevice::ExeOwner));
    const auto launcherPid = [&] {
        QFile file(bin.filePath("pid"));
        return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toInt() : 0;
    };

    start(bin.path());
    ASSERT_TRUE(focus(mainWindow()));
    for (int attempt = 0; attempt < 5 && launcherPid() == 0; ++attempt)
    {
        keys({"F1"});
        QTest::qWait(1000);
    }
    ASSERT_NE(0, launcherPid()) << "F1 did not start the launcher";
    ASSERT_TRUE(focus(mainWindow()));
    keys({"alt+f", "Up", "Return"});
    const QString box = waitForWindow("", "", "^Help$", 3);
    const int status = exitStatus();
    QFile go(bin.filePath("go"));
    const bool launcherRan = ::kill(launcherPid(), 0) == 0;
    go.open(QIODevice::WriteOnly);
    EXPECT_TRUE(box.isEmpty()) << "a box about the manual appeared";
    EXPECT_EQ(0, status) << "File > Exit ends the program normally";
    EXPECT_TRUE(launcherRan) << "the launcher was ended with the program";
}

} // namespace
