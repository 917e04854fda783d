#include "MainWindow.h"

#include "BusMonitorDialog.h"
#include "gateway/RemoteControl.h"
#include "link/LinkDialog.h"

#include "core/MdiArea.h"
#include "lumora/access/busmonitor/BusMonitorPage.h"

#include "lumora/access/connection/AccessPortManager.h"
#include "lumora/access/connection/AccessPortToolBar.h"
#include "lumora/access/connection/MultiAccessPortManager.h"
#include "support/CemiTelegrams.h"
#include "support/FakeAccessPort.h"
#include "support/ModalDriver.h"
#include "support/NetworkNamespace.h"
#include "support/RemoteSessionBench.h"
#include "support/TestPortGateway.h"
#include "support/WindowSystemInput.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QSet>
#include <QStatusBar>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

#include <string>

#include <gtest/gtest.h>

#include <csignal>

namespace {

// The main window's port tool bar searches the network once the event loop
// runs: only in a test process with a network of its own.
class MainWindowTest : public lumora::test::OwnNetworkTest
{
protected:
    void SetUp() override
    {
        OwnNetworkTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        QCoreApplication::setApplicationName("Solvane Tool");
        QSettings settings;
        settings.remove("pos");
        settings.remove("size");
        // A scan that an earlier test's window started ends with a queued
        // report: delivered now, it cannot pass for this test's scan.
        QCoreApplication::sendPostedEvents();
    }
    void TearDown() override
    {
        QCoreApplication::setApplicationName("SolvaneToolTests");
    }
};

QStringList menuTitles(QMenuBar* bar)
{
    QStringList titles;
    for (QAction* action : bar->actions())
        titles << (action->isSeparator() ? QString("|") : action->text());
    return titles;
}

QStringList entries(QMenu* menu)
{
    QStringList texts;
    for (QAction* action : menu->actions())
        texts << (action->isSeparator() ? QString("-") : action->text());
    return texts;
}

TEST_F(MainWindowTest, FirstStartUsesTheDefaultGeometryAndTitle)
{
    MainWindow window;
    EXPECT_EQ(window.windowTitle(), "Solvane Tool");
    EXPECT_EQ(window.pos(), QPoint(200, 200));
    EXPECT_EQ(window.size(), QSize(640, 480));
}

TEST_F(MainWindowTest, GeometryComesFromTheSettings)
{
    {
        QSettings settings;
        settings.setValue("pos", QPoint(33, 44));
        settings.setValue("size", QSize(700, 520));
    }
    MainWindow window;
    EXPECT_EQ(window.pos(), QPoint(33, 44));
    EXPECT_EQ(window.size(), QSize(700, 520));
}

TEST_F(MainWindowTest, MenusComeInOrderWithTheirEntries)
{
    MainWindow window;
    EXPECT_EQ(menuTitles(window.menuBar()),
              (QStringList{"&File", "&Settings", window.windowMenu()->title(), "|", "?"}));
    EXPECT_EQ(entries(window.fileMenu()),
              (QStringList{"&New", "&New KNX telegram list", "&Open...", "&Save", "Save &As...", "Export",
                           "Print...", "-", "Recent files", "-", "E&xit"}));
    EXPECT_EQ(entries(window.settingsMenu()), QStringList{"&Language"});
    EXPECT_EQ(entries(window.helpMenu()), (QStringList{"Help", "&About"}));
    EXPECT_EQ(window.newAction()->shortcut(), QKeySequence(QKeySequence::New));
}

TEST_F(MainWindowTest, ToolBarsHoldTheFileActionsThenThePortBar)
{
    MainWindow window;
    EXPECT_EQ(window.fileToolBar()->windowTitle(), "File");
    EXPECT_EQ(window.fileToolBar()->actions().size(), 4);
    EXPECT_EQ(window.fileToolBar()->actions().front(), window.newAction());
    EXPECT_EQ(window.toolBarArea(window.portToolBar()), Qt::TopToolBarArea);
}

TEST_F(MainWindowTest, ClosingStoresPosAndSize)
{
    {
        MainWindow window;
        window.move(120, 130);
        window.resize(800, 600);
        EXPECT_TRUE(window.close());
    }
    QSettings settings;
    EXPECT_EQ(settings.value("size").toSize(), QSize(800, 600));
    EXPECT_TRUE(settings.contains("pos"));
    MainWindow again;
    EXPECT_EQ(again.size(), QSize(800, 600));
}

TEST_F(MainWindowTest, UnknownAndMissingDocumentTypesCreateNothing)
{
    MainWindow window;
    for (const QString& extension : {"txt", "SVLOG", ""})
    {
        EXPECT_EQ(window.createDocument(extension), nullptr) << extension.toStdString();
        EXPECT_FALSE(window.canOpen(extension)) << extension.toStdString();
    }
}

QList<QWidget*> documents(MainWindow& window)
{
    QList<QWidget*> widgets;
    for (QMdiSubWindow* sub : window.mdiArea()->subWindowList(QMdiArea::CreationOrder))
        widgets << sub->widget();
    return widgets;
}

TEST_F(MainWindowTest, TheThreeDocumentTypesOpenAsTheirDocuments)
{
    MainWindow window;
    std::unique_ptr<mek::AbstractDocument> link(window.createDocument("dvsolvane2"));
    std::unique_ptr<mek::AbstractDocument> list(window.createDocument("svlog"));
    std::unique_ptr<mek::AbstractDocument> page(window.createDocument("qlog"));
    EXPECT_NE(nullptr, dynamic_cast<LinkDialog*>(link.get()));
    EXPECT_NE(nullptr, dynamic_cast<BusMonitorDialog*>(list.get()));
    EXPECT_NE(nullptr, dynamic_cast<mek::BusMonitorPage*>(page.get()));
    std::map<QString, QString> types;
    window.fileTypes(types);
    EXPECT_EQ((std::map<QString, QString>{{"Solvane Tool Files", "dvsolvane2"},
                  {"SolvaneTool Telegram List", "svlog"}, {"Quarrow Telegram List", "qlog"}}),
        types);
    for (const QString& extension : {"dvsolvane2", "svlog", "qlog"})
        EXPECT_TRUE(window.canOpen(extension)) << extension.toStdString();
}

TEST_F(MainWindowTest, OneUntitledLinkDocumentAppearsShortlyAfterStart)
{
    MainWindow window;
    EXPECT_TRUE(documents(window).isEmpty()) << "not before the event loop runs";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !documents(window).isEmpty(); }, 5000));
    // An absence check, not a synchronisation: a second document would come
    // from another start-up timer, and nothing marks the last of those.
    QTest::qWait(100);
    ASSERT_EQ(1, documents(window).size());
    auto* link = qobject_cast<LinkDialog*>(documents(window).front());
    ASSERT_NE(nullptr, link);
    EXPECT_TRUE(link->isUntitled());
    EXPECT_TRUE(link->windowTitle().startsWith("Solvane_15-15-255"));

    auto* page = qobject_cast<mek::BusMonitorPage*>(window.newTelegramFile());
    ASSERT_NE(nullptr, page);
    EXPECT_EQ(2, documents(window).size());
}

// The program's link documents keep their sessions alive every 10 s: those
// the window makes (New, Open) with its own default, and one made alone.
TEST_F(MainWindowTest, LinkDocumentsKeepTheirSessionsAliveEveryTenSeconds)
{
    MainWindow window;
    EXPECT_EQ(10000, window.keepAliveIntervalMs());
    LinkDialog* made = window.newFile();
    ASSERT_NE(nullptr, made);
    EXPECT_EQ(10000, made->remoteControl()->keepAliveIntervalMs()) << "New";
    std::unique_ptr<mek::AbstractDocument> opened(window.createDocument("dvsolvane2"));
    auto* openedLink = dynamic_cast<LinkDialog*>(opened.get());
    ASSERT_NE(nullptr, openedLink);
    EXPECT_EQ(10000, openedLink->remoteControl()->keepAliveIntervalMs()) << "Open";
    LinkDialog alone;
    EXPECT_EQ(10000, alone.remoteControl()->keepAliveIntervalMs()) << "a document of its own";
}

// A link file that a save or a copy stopped short of its end, at a line end,
// opens no document: the window says why and never "File loaded".
TEST_F(MainWindowTest, ALinkFileCutAtALineEndIsRefusedWithTheReason)
{
    QFile golden(TEST_DATA_DIR "/link/fixture.dvsolvane2");
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    const QByteArray whole = golden.readAll();
    const QByteArray lastConfiguration = "Configuration=AAAAAAAA\n";
    ASSERT_TRUE(whole.contains(lastConfiguration));
    QTemporaryDir dir;
    const QString path = dir.filePath("cut.dvsolvane2");
    QFile cut(path);
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    cut.write(whole.left(whole.indexOf(lastConfiguration) + lastConfiguration.size()));
    cut.close();

    MainWindow window;
    window.show();
    mek::test::ModalDriver driver;
    driver.thenPress(QMessageBox::Ok);
    window.open(path);
    ASSERT_EQ(1, driver.seen().size());
    EXPECT_TRUE(driver.seen().first().contains("lacks the Flags line of its last section [Channel03]"))
        << driver.seen().first().toStdString();
    EXPECT_NE("File loaded", window.statusBar()->currentMessage().toStdString());
    for (QWidget* document : documents(window))
        if (auto* link = qobject_cast<LinkDialog*>(document))
            EXPECT_FALSE(link->remoteControl()->model(1)) << "no document holds the cut configuration";
}

// Neither the link document nor the gateway's telegram list writes an
// export file: Export is off for them and never reports "File exported".
TEST_F(MainWindowTest, ExportIsOffForDocumentsThatWriteNoExportFile)
{
    MainWindow window;
    window.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !documents(window).isEmpty(); }, 5000));
    QAction* exportAction = nullptr;
    for (QAction* action : window.menuBar()->actions().first()->menu()->actions())
        if (action->text() == "Export")
            exportAction = action;
    ASSERT_NE(nullptr, exportAction);
    window.mdiArea()->setActiveSubWindow(window.mdiArea()->subWindowList().first());
    ASSERT_NE(nullptr, qobject_cast<LinkDialog*>(window.mdiArea()->activeSubWindow()->widget()));
    EXPECT_FALSE(exportAction->isEnabled());
    mek::test::ModalDriver driver;
    driver.thenPress(QMessageBox::Ok);
    window.exportFile();
    EXPECT_EQ(1, driver.answered());
    EXPECT_NE("File exported", window.statusBar()->currentMessage().toStdString());

    std::unique_ptr<mek::AbstractDocument> list(window.createDocument("svlog"));
    EXPECT_FALSE(list->canExport());
    std::unique_ptr<mek::AbstractDocument> page(window.createDocument("qlog"));
    EXPECT_TRUE(page->canExport()) << "the telegram page writes its text export";
}

TEST_F(MainWindowTest, ClosingThePortDetachesTheLinkDocumentsOnly)
{
    auto* ports = mek::MultiAccessPortManager::instance();
    auto port = std::make_shared<mek::test::FakeAccessPort>("Connected");
    ravo2::test::TestPortGateway gateway(*port, std::make_shared<ravo2::test::GatewaySimulator>());
    const int id = ports->addUserPort(port);
    MainWindow window;
    LinkDialog* first = window.newFile();
    window.newTelegramFile();
    ports->open(id);
    first->setAccessPort(id);
    ASSERT_TRUE(first->remoteControl()->isOpen());
    window.onPortOpened(id);  // what the queued opened signal does
    // No event loop runs here: only the close handler can detach the document.
    ports->close(id);
    EXPECT_FALSE(first->remoteControl()->isOpen());
    EXPECT_FALSE(port->isOpen()) << "the close goes ahead";
    ports->removeUserPort(id);
}

// A main window destroyed while a port it opened is still open (its owner
// ends it without closing it): the window's own port bar, which closes the
// open ports as it goes, finds no close handler that reaches into the
// half-destroyed window.
TEST_F(MainWindowTest, aWindowDestroyedWithAPortOpenLeavesNoCloseHandlerBehind)
{
    auto* ports = mek::MultiAccessPortManager::instance();
    auto port = std::make_shared<mek::test::FakeAccessPort>("Connected");
    ravo2::test::TestPortGateway gateway(*port, std::make_shared<ravo2::test::GatewaySimulator>());
    const int id = ports->addUserPort(port);
    {
        auto window = std::make_unique<MainWindow>();
        LinkDialog* document = window->newFile();
        ports->open(id);
        document->setAccessPort(id);
        ASSERT_TRUE(document->remoteControl()->isOpen());
        window->onPortOpened(id);  // what the queued opened signal does
    }
    EXPECT_FALSE(port->isOpen()) << "the port bar closes the open ports as it goes";
    ports->removeUserPort(id);
}

TEST_F(MainWindowTest, TheOpenedPortBecomesThePortInUseOfTheSinglePortPages)
{
    auto* ports = mek::MultiAccessPortManager::instance();
    auto port = std::make_shared<mek::test::FakeAccessPort>("Connected");
    const int id = ports->addUserPort(port);
    QSignalSpy scanned(ports, &mek::MultiAccessPortManager::scanFinished);
    MainWindow window;
    // The port bar's first scan closes the open ports; connect after it, as a person does.
    ASSERT_TRUE(QTest::qWaitFor([&] { return scanned.count() > 0 && !ports->isScanning(); }, 10000));
    mek::AccessPortManager* holder = mek::AccessPortManager::instance();
    // Packets arrive on the port's notification thread.
    solvane::test::CrossThreadSpy<mek::PacketPtr, int> packets(holder, &mek::AccessPortManager::packetIndication);

    ports->open(id);
    ASSERT_TRUE(QTest::qWaitFor([&] { return holder->getPort() == port; }, 5000))
        << bool(holder->getPort()) << " open " << port->isOpen() << " scanning " << ports->isScanning();
    port->inject(lumora::test::cemi::lData(lumora::test::cemi::L_DATA_IND, 0x1101, 0x0801, true,
        lumora::test::cemi::apdu(0x00, 0x081)));
    EXPECT_TRUE(QTest::qWaitFor([&] { return packets.count() >= 1; }, 5000))
        << "a page in single-port mode records what the user connected";

    ports->close(id);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !holder->getPort(); }, 5000));
    ports->removeUserPort(id);
}

TEST_F(MainWindowTest, ManualFollowsTheLanguage)
{
    EXPECT_TRUE(MainWindow::manualPath("de").endsWith("/Dravenhol_SolvaneTool_UserManual_DE.pdf"));
    for (const QString& code : {"en_US", "en", "", "de_DE"})
        EXPECT_TRUE(MainWindow::manualPath(code).endsWith("/Dravenhol_SolvaneTool_UserManual_EN.pdf"))
            << code.toStdString();
}

// The build draws both manuals next to the program (and so next to the
// test program), where Help looks for them.
TEST_F(MainWindowTest, BothManualsLieNextToTheProgram)
{
    for (const QString& code : {"de", "en_US"})
    {
        QFile manual(MainWindow::manualPath(code));
        ASSERT_TRUE(manual.open(QIODevice::ReadOnly)) << manual.fileName().toStdString();
        EXPECT_TRUE(manual.read(5).startsWith("%PDF-")) << manual.fileName().toStdString();
    }
}

TEST_F(MainWindowTest, ResourcesOfTheProgramAreThere)
{
    MainWindow window;
    for (const char* image : {":/images/splash.png", ":/images/background.png", ":/images/SolvaneTool.png",
                              ":/images/new.png", ":/images/page_white_text.png"})
        EXPECT_FALSE(QPixmap(image).isNull()) << image;
}

/// The smallest rectangle around the pixels of picture that are not colour.
QRect boundsOfAllBut(const QImage& picture, QRgb colour)
{
    QRect bounds;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (picture.pixel(x, y) != colour)
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

// Once the last document is closed, the area shows the program's emblem 20
// pixels from its top and right edges and its plain background everywhere
// else. The emblem is a round drawing (a rim, a disc and a figure on it),
// not a square of one colour.
TEST_F(MainWindowTest, TheEmptyAreaShowsTheEmblemAtItsTopRight)
{
    MainWindow window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !documents(window).isEmpty(); }, 5000));
    window.mdiArea()->closeAllSubWindows();
    ASSERT_TRUE(QTest::qWaitFor([&] { return documents(window).isEmpty(); }, 5000));

    QWidget* viewport = window.mdiArea()->viewport();
    const QImage area = viewport->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRgb background = window.mdiArea()->background().color().rgb();
    const QSize emblemSize = window.mdiArea()->backgroundPixmap().size();
    // Placed from the area's own width (which may be wider than its
    // viewport), on the viewport.
    const QRect place(QPoint(window.mdiArea()->width() - 20 - emblemSize.width(), 20), emblemSize);

    // The disc reaches (within its soft edge) the sides of the emblem's place.
    const QRect drawn = boundsOfAllBut(area, background);
    const auto text = [](const QRect& r) {
        return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x"
            + std::to_string(r.height());
    };
    EXPECT_TRUE(place.contains(drawn)) << "drawn outside the emblem's place: drawn " << text(drawn) << ", place "
                                       << text(place);
    EXPECT_GE(drawn.width(), emblemSize.width() - 4);
    EXPECT_GE(drawn.height(), emblemSize.height() - 4);

    QSet<QRgb> colours;
    for (int y = place.top(); y <= place.bottom(); ++y)
        for (int x = place.left(); x <= place.right(); ++x)
            colours << area.pixel(x, y);
    EXPECT_GE(colours.size(), 3) << "a square of " << colours.size() << " colours";
    // Round: the area's background shows in the corners of the place.
    for (const QPoint& corner : {place.topLeft(), place.topRight(), place.bottomLeft(), place.bottomRight()})
        EXPECT_EQ(background, area.pixel(corner)) << corner.x() << "," << corner.y();
    EXPECT_FALSE(mek::test::saveScreenshot(&window, "empty-main-window").isEmpty());
}

} // namespace

#include "support/ModalDriver.h"

namespace {

TEST_F(MainWindowTest, Screenshot)
{
    MainWindow window;
    window.show();
    EXPECT_FALSE(mek::test::saveScreenshot(&window, "MainWindow").isEmpty());
}

// Stands in for the user's PDF viewer: the desktop hands it what Help opens.
class ManualViewer : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> opened;

public slots:
    void open(const QUrl& url) { opened << url; }
};

/// The desktop's launcher of documents as the test puts it first on the path:
/// none, or an "xdg-open" that writes its arguments into "argument" in its
/// folder, waits there for the file "go" (bounded) and exits with its code.
enum class Launcher
{
    None,
    FindsNoViewer,  // status 3, as xdg-open when no program opens PDF files
    OpensTheManual, // status 0
};

struct HelpCase
{
    std::string name;
    bool viewer;  // the desktop's handler of files stands in for a PDF viewer
    Launcher launcher;
    bool warned;  // F1 ends with the warning that names the manual
};

void PrintTo(const HelpCase& c, std::ostream* os) { *os << c.name; }

// F1 in the main window, on a desktop whose path holds no program but the
// launcher of the case; the viewer, when there is one, is the desktop's
// handler of files.
class MainWindowHelpTest : public MainWindowTest, public ::testing::WithParamInterface<HelpCase>
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        _path = qgetenv("PATH");
        ASSERT_TRUE(_folder.isValid());
        qputenv("PATH", QFile::encodeName(_folder.path()));
        _folderPath = _folder.path();
        if (GetParam().launcher != Launcher::None)
            writeLauncher(GetParam().launcher == Launcher::OpensTheManual ? 0 : 3);
    }

    void TearDown() override
    {
        release();
        QDesktopServices::unsetUrlHandler("file");
        qputenv("PATH", _path);
        MainWindowTest::TearDown();
    }

    /// What the launcher was started with, one argument a line; empty until it ran.
    QString launcherArguments() const
    {
        QFile file(_folder.filePath("argument"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    QString _folderPath;
    /// The launcher's process id; 0 until it ran.
    pid_t launcherPid() const
    {
        QFile file(_folder.filePath("pid"));
        return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toInt() : 0;
    }

    /// Lets the launcher end.
    void release()
    {
        QFile go(_folder.filePath("go"));
        go.open(QIODevice::WriteOnly);
    }

private:
    void writeLauncher(int status)
    {
        QFile script(_folder.filePath("xdg-open"));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // Its own tools come from the system's folders: the path holds only this one.
        script.write(QString("#!/bin/sh\n"
                             "PATH=/usr/bin:/bin\n"
                             "here=$(dirname \"$0\")\n"
                             "echo $$ > \"$here/pid\"\n"
                             "printf '%s\\n' \"$@\" > \"$here/argument.part\"\n"
                             "mv \"$here/argument.part\" \"$here/argument\"\n"
                             "i=0\n"
                             "while [ ! -e \"$here/go\" ] && [ $i -lt 2000 ]; do sleep 0.01; i=$((i + 1)); done\n"
                             "touch \"$here/ended\"\n"
                             "exit %1\n")
                         .arg(status)
                         .toUtf8());
        script.close();
        ASSERT_TRUE(script.setPermissions(script.permissions() | QFileDevice::ExeOwner));
    }

    QByteArray _path;
    QTemporaryDir _folder;
};

TEST_P(MainWindowHelpTest, f1OpensTheManualOrNamesTheFileItCouldNotOpen)
{
    ManualViewer viewer;
    if (GetParam().viewer)
        QDesktopServices::setUrlHandler("file", &viewer, "open");
    MainWindow window;
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    const QString manual = MainWindow::manualPath(window.language());
    mek::test::ModalDriver driver;
    driver.thenPress(QMessageBox::Ok);
    QTest::keyClick(&window, Qt::Key_F1);
    QCoreApplication::processEvents();
    if (GetParam().launcher != Launcher::None)
    {
        // The window goes on while the launcher runs; only its end decides.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !launcherArguments().isEmpty(); }, 10000))
            << "F1 starts the desktop's launcher";
        EXPECT_EQ(QUrl::fromLocalFile(manual).toEncoded() + "\n", launcherArguments().toUtf8());
        EXPECT_EQ(1, window.findChildren<QProcess*>().size()) << "the window watches the running launcher";
        EXPECT_TRUE(driver.seen().isEmpty()) << "nothing is said before the launcher ends";
        release();
        ASSERT_TRUE(QTest::qWaitFor([&] { return window.findChildren<QProcess*>().isEmpty(); }, 10000))
            << "the launcher ends";
    }
    EXPECT_EQ(GetParam().viewer ? QList<QUrl>{QUrl::fromLocalFile(manual)} : QList<QUrl>{}, viewer.opened);
    if (!GetParam().warned)
    {
        EXPECT_TRUE(driver.seen().isEmpty()) << driver.seen().join("; ").toStdString();
        return;
    }
    ASSERT_EQ(1, driver.seen().size()) << "F1 says that the manual could not be opened";
    EXPECT_EQ("Help|The manual could not be opened. Open it with a PDF viewer:\n" + QDir::toNativeSeparators(manual),
        driver.seen()[0]);
}

// The program ends (its window closed, then destroyed as main's end
// destroys it) while the launcher still waits for the viewer it started, as
// xdg-open does where no desktop session runs: the launcher is let go,
// still running, and nothing speaks of a manual that did open.
TEST_P(MainWindowHelpTest, endingTheProgramLetsARunningLauncherGoUntold)
{
    if (GetParam().launcher == Launcher::None)
        GTEST_SKIP() << "no launcher to let go";
    mek::test::ModalDriver driver;
    {
        MainWindow window;
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        solvane::test::postKey(&window, Qt::Key_F1);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !launcherArguments().isEmpty() && launcherPid() > 0; }, 10000))
            << "F1 starts the desktop's launcher";
        ASSERT_TRUE(window.close());
        QCoreApplication::processEvents();
    }
    QTest::qWait(100);
    EXPECT_EQ(QStringList{}, driver.seen()) << "a box after the program's window went";
    EXPECT_EQ(0, ::kill(launcherPid(), 0)) << "the launcher was ended with the program";
    // It ends when told to, before its folder goes.
    release();
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(_folderPath + "/ended"); }, 10000));
}

INSTANTIATE_TEST_SUITE_P(Desktops, MainWindowHelpTest,
    ::testing::Values(HelpCase{"WithoutPdfViewer", false, Launcher::None, true},
        HelpCase{"WithPdfViewer", true, Launcher::None, false},
        HelpCase{"LauncherFindsNoPdfViewer", false, Launcher::FindsNoViewer, true},
        HelpCase{"LauncherOpensTheManual", false, Launcher::OpensTheManual, false}),
    [](const ::testing::TestParamInfo<HelpCase>& info) { return info.param.name; });

} // namespace

#include "LanguageManager.h"
#include "link/LinkDialogForm.h"
#include "link/LinkTableView.h"
#include "support/ClippedText.h"

#include "widgets/KnxAddressSmallWidget.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>

namespace {

struct FirstStartCase
{
    std::string name;
    QString language;
};

void PrintTo(const FirstStartCase& c, std::ostream* os) { *os << c.name; }

/// The main window as at the program's first start (no stored geometry), in
/// the case's interface language, set as the program sets a stored one.
class MainWindowFirstStartTest : public MainWindowTest, public ::testing::WithParamInterface<FirstStartCase>
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        LanguageManager::instance()->setLanguage(GetParam().language);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
        ASSERT_EQ(GetParam().language, LanguageManager::instance()->language());
    }

    void TearDown() override
    {
        LanguageManager::instance()->setLanguage("en_US");
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
        MainWindowTest::TearDown();
    }
};

struct Placed
{
    QString name;
    QRect rect;  // in the document's coordinates
};

std::vector<Placed> placed(QWidget& document, const std::vector<QWidget*>& widgets)
{
    std::vector<Placed> result;
    for (QWidget* widget : widgets)
        result.push_back({widget->objectName(), QRect(widget->mapTo(&document, QPoint(0, 0)), widget->size())});
    return result;
}

/// Every pair of the widgets that overlap, as "A overlaps B".
QStringList overlaps(QWidget& document, const std::vector<QWidget*>& widgets)
{
    const std::vector<Placed> rects = placed(document, widgets);
    QStringList found;
    for (std::size_t i = 0; i < rects.size(); ++i)
        for (std::size_t j = i + 1; j < rects.size(); ++j)
            if (rects[i].rect.intersects(rects[j].rect))
                found << rects[i].name + " overlaps " + rects[j].name;
    return found;
}

/// The widgets smaller than their minimum size hint, as "NAME: WxH below WxH".
QStringList squeezed(const std::vector<QWidget*>& widgets)
{
    QStringList found;
    for (QWidget* widget : widgets)
    {
        const QSize least = widget->minimumSizeHint();
        if (widget->width() < least.width() || widget->height() < least.height())
            found << QString("%1: %2x%3 below %4x%5")
                         .arg(widget->objectName())
                         .arg(widget->width())
                         .arg(widget->height())
                         .arg(least.width())
                         .arg(least.height());
    }
    return found;
}

// At the first start's 640 x 480 the link document is wider and higher than
// the area: its controls keep their sizes and the area scrolls to them.
TEST_P(MainWindowFirstStartTest, theLinkDocumentKeepsItsControlsWholeInTheFirstStartWindow)
{
    MainWindow window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !documents(window).isEmpty(); }, 5000));
    auto* document = qobject_cast<LinkDialog*>(documents(window).front());
    ASSERT_NE(nullptr, document);
    // Layouts settle in a few turns of the event loop (each may post the next).
    for (int turn = 0; turn < 5; ++turn)
        QApplication::processEvents();

    EXPECT_EQ(QSize(640, 480), window.size());
    const LinkDialogForm& form = document->form();
    const std::vector<QWidget*> controls{form.address, form.addressFormat, form.addressRead, form.startSession,
        form.stopSession, form.remoteControl, form.configureBaseID, form.write, form.refresh, form.deviceName,
        form.toggleBusMonitor, form.linkView};
    EXPECT_EQ(QStringList(), overlaps(*document, controls));
    EXPECT_EQ(QStringList(),
        overlaps(*document, {form.addressBox, form.sessionBox, form.nameBox, form.busMonitorBox, form.linkView}));
    EXPECT_EQ(QStringList(), squeezed(controls));
    EXPECT_EQ(QStringList(), mek::test::clippedButtons(*document));

    // What does not fit is reached by scrolling the area.
    QMdiSubWindow* sub = window.mdiArea()->subWindowList().front();
    const QSize view = window.mdiArea()->viewport()->size();
    if (sub->width() > view.width())
    {
        EXPECT_TRUE(window.mdiArea()->horizontalScrollBar()->isVisible());
        EXPECT_GE(window.mdiArea()->horizontalScrollBar()->maximum(), sub->width() - view.width());
    }
    if (sub->height() > view.height())
    {
        EXPECT_TRUE(window.mdiArea()->verticalScrollBar()->isVisible());
        EXPECT_GE(window.mdiArea()->verticalScrollBar()->maximum(), sub->height() - view.height());
    }
    EXPECT_FALSE(mek::test::saveScreenshot(&window, QString("first-start-%1").arg(GetParam().language)).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Languages, MainWindowFirstStartTest,
    ::testing::Values(FirstStartCase{"English", "en_US"}, FirstStartCase{"German", "de"}),
    [](const ::testing::TestParamInfo<FirstStartCase>& info) { return info.param.name; });

} // namespace

#include "support/KnxdServer.h"

#include <QThreadPool>

namespace {

/// The main window in a network namespace with knxd, whose device search
/// gives the port bar a scanned tunnelling port. The scan runs on Qt's
/// global pool: its threads are ended around the test, so that new ones
/// start inside the namespace.
class MainWindowScanTest : public lumora::test::KnxdTest
{
protected:
    void SetUp() override
    {
        QThreadPool::globalInstance()->waitForDone();
        KnxdTest::SetUp();
    }

    void TearDown() override
    {
        QThreadPool::globalInstance()->waitForDone();
        KnxdTest::TearDown();
    }
};

TEST_F(MainWindowScanTest, NewWhileAScanRunsMakesADocumentWithoutAPort)
{
    auto* ports = mek::MultiAccessPortManager::instance();
    QSignalSpy scanned(ports, &mek::MultiAccessPortManager::scanFinished);
    MainWindow window;
    ASSERT_TRUE(QTest::qWaitFor([&] { return scanned.count() > 0 && !ports->isScanning(); }, 30000));
    mek::AccessPortToolBar* bar = window.portToolBar();
    bar->portTypeCombo()->setCurrentIndex(bar->portTypeCombo()->findData("knx.ip.tunneling"));
    int tunnel = -1;
    for (const auto& entry : ports->scannedPorts())
        if (entry.second->getPortType() == "knx.ip.tunneling")
            tunnel = entry.first;
    ASSERT_GE(tunnel, 0) << "knxd was not found";
    bar->portCombo()->setCurrentIndex(bar->portCombo()->findData(tunnel));
    ASSERT_EQ(tunnel, bar->currentPortId());

    // A new scan: the bar keeps the ids it shows until the scan is taken over
    // on the event loop, so the document asks for the port while it is gone.
    bar->scanAction()->trigger();
    ASSERT_EQ(1, scanned.count()) << "the scan has not been taken over yet";
    LinkDialog* document = nullptr;
    EXPECT_NO_THROW(document = window.newFile());
    ASSERT_NE(nullptr, document);
    EXPECT_FALSE(document->remoteControl()->isOpen());
    EXPECT_TRUE(QTest::qWaitFor([&] { return scanned.count() == 2 && !ports->isScanning(); }, 30000));
}

} // namespace

#include "MainWindowTest.moc"
