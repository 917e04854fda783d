#include "MainWindow.h"

#include "BusMonitorDialog.h"
#include "LanguageDialog.h"
#include "LanguageManager.h"
#include "link/LinkDialog.h"

#include "core/AboutDialog.h"
#include "core/BoxQueue.h"
#include "core/MetaTypes.h"
#include "lumora/access/busmonitor/BusMonitorPage.h"
#include "lumora/access/connection/AccessPortManager.h"
#include "lumora/access/connection/AccessPortToolBar.h"
#include "lumora/access/connection/MultiAccessPortManager.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>
#include <QToolBar>
#include <QUrl>

#include <vector>

namespace {

/// One document type the program opens: extension, description and the
/// document it creates for an opened file.
struct DocumentType
{
    const char* extension;
    const char* description;
    mek::AbstractDocument* (*create)(MainWindow* window);
};

const std::vector<DocumentType>& documentTypes()
{
    static const std::vector<DocumentType> types{
        {"dvsolvane2", "Solvane Tool Files", [](MainWindow* window) -> mek::AbstractDocument* {
             auto* document = new LinkDialog(nullptr, window->keepAliveIntervalMs());
             window->attachOpenPort(document);
             return document;
         }},
        // A stored list of gateway reports: no session feeds it.
        {"svlog", "SolvaneTool Telegram List", [](MainWindow*) -> mek::AbstractDocument* {
             return new BusMonitorDialog(nullptr);
         }},
        {"qlog", "Quarrow Telegram List", [](MainWindow*) -> mek::AbstractDocument* {
             auto* page = new mek::BusMonitorPage(false, nullptr);
             page->setSinglePortMode();
             return page;
         }},
    };
    return types;
}

} // namespace

// Outside any namespace: the resource initialiser is a global function.
static void initResources()
{
    Q_INIT_RESOURCE(SolvaneTool);
}

MainWindow::MainWindow(QWidget* parent, int keepAliveIntervalMs)
    : mek::DocumentMainWindow(parent)
    , _keepAliveIntervalMs(keepAliveIntervalMs)
{
    initResources();
    mek::registerMetaTypes();
    setWindowTitle(QCoreApplication::applicationName());
    setBackgroundPixmap(QPixmap(":/images/background.png"));
    createActions();
    createMenus();
    createToolBars();
    retranslateUi();

    QSettings settings;
    move(settings.value("pos", QPoint(200, 200)).toPoint());
    resize(settings.value("size", QSize(640, 480)).toSize());
    _language = LanguageManager::instance()->languageFromSettings();

    QTimer::singleShot(50, this, &MainWindow::newFile);
}

MainWindow::~MainWindow()
{
    letLaunchersGo();
    // A port closed from now on (the port bar closes the open ones as it
    // goes) finds no handler that reaches into this window.
    auto* manager = mek::MultiAccessPortManager::instance();
    for (int portId : _closeHandlerPorts)
        manager->removeCloseHandler(portId);
}

void MainWindow::letLaunchersGo()
{
    // A launcher that still runs waits for the viewer it started (xdg-open
    // does where no desktop session runs): ending the program ends neither.
    // A QProcess destroyed while its program runs would kill that program and
    // report the end to this window, so it is let go instead: its signals
    // no longer reach anything, and it is kept, never deleted, for the rest
    // of the process (in a list that is not destroyed at exit either).
    static auto* letGo = new std::vector<QProcess*>;
    for (QProcess* process : findChildren<QProcess*>(QString(), Qt::FindDirectChildrenOnly))
    {
        process->disconnect();
        if (process->state() == QProcess::NotRunning)
        {
            delete process;
            continue;
        }
        process->setParent(nullptr);
        letGo->push_back(process);
    }
}

void MainWindow::createActions()
{
    _newAction = new QAction(QIcon(":/images/new.png"), QString(), this);
    _newTelegramListAction = new QAction(QIcon(":/images/page_white_text.png"), QString(), this);
    _aboutAction = new QAction(this);
    _helpAction = new QAction(this);
    _languageAction = new QAction(this);
    connect(_newAction, &QAction::triggered, this, &MainWindow::newFile);
    connect(_newTelegramListAction, &QAction::triggered, this, &MainWindow::newTelegramFile);
    connect(_aboutAction, &QAction::triggered, this, &MainWindow::about);
    connect(_helpAction, &QAction::triggered, this, &MainWindow::openManual);
    connect(_languageAction, &QAction::triggered, this, &MainWindow::openLanguageDialog);
}

void MainWindow::createMenus()
{
    // Export, Print and the new telegram list are on the File menu: without
    // an entry there no command would reach them.
    _fileMenu = menuBar()->addMenu(QString());
    _fileMenu->addAction(_newAction);
    _fileMenu->addAction(_newTelegramListAction);
    _fileMenu->addAction(_openAction);
    _fileMenu->addAction(_saveAction);
    _fileMenu->addAction(_saveAsAction);
    _fileMenu->addAction(_exportAction);
    _fileMenu->addAction(_printAction);
    _fileMenu->addSeparator();
    _fileMenu->addMenu(_recentFilesMenu);
    _fileMenu->addSeparator();
    _fileMenu->addAction(_exitAction);

    _settingsMenu = menuBar()->addMenu(QString());
    _settingsMenu->addAction(_languageAction);

    menuBar()->addMenu(windowMenu());
    menuBar()->addSeparator();

    _helpMenu = menuBar()->addMenu(QString());
    _helpMenu->addAction(_helpAction);
    _helpMenu->addAction(_aboutAction);
}

void MainWindow::createToolBars()
{
    _fileToolBar = addToolBar(QString());
    _fileToolBar->addAction(_newAction);
    _fileToolBar->addAction(_openAction);
    _fileToolBar->addAction(_saveAction);
    _fileToolBar->addAction(_saveAsAction);

    _portToolBar = new mek::AccessPortToolBar(this, {"knx.ip.routing"});
    _portToolBar->setCustomPortEnabled(true);
    _portToolBar->setAdvancedSettingsVisible(false);
    addToolBar(_portToolBar);

    auto* manager = mek::MultiAccessPortManager::instance();
    connect(manager, qOverload<int>(&mek::MultiAccessPortManager::opened), this, &MainWindow::onPortOpened);
    connect(manager, qOverload<int>(&mek::MultiAccessPortManager::closed), this, &MainWindow::onPortClosed);
}

void MainWindow::retranslateActions()
{
    _newAction->setText(tr("&New"));
    _newAction->setShortcut(QKeySequence::New);
    _newAction->setStatusTip(tr("Create a new solvane configuration file"));
    _newTelegramListAction->setText(tr("&New KNX telegram list"));
    _newTelegramListAction->setStatusTip(tr("Create a new KNX telegram list file"));
    _aboutAction->setText(tr("&About"));
    _aboutAction->setStatusTip(tr("Show the application's About box"));
    _helpAction->setText(tr("Help"));
    _helpAction->setShortcut(QKeySequence(tr("F1")));
    _helpAction->setStatusTip(tr("Open the manual"));
    _languageAction->setText(tr("&Language"));
    _languageAction->setStatusTip(tr("Open the language dialog"));
}

void MainWindow::retranslateUi()
{
    retranslateActions();
    _fileMenu->setTitle(tr("&File"));
    _settingsMenu->setTitle(tr("&Settings"));
    _helpMenu->setTitle(tr("?"));
    _fileToolBar->setWindowTitle(tr("File"));
    _portToolBar->updatePorts();
}

mek::AbstractDocument* MainWindow::createDocument(const QString& extension)
{
    for (const auto& type : documentTypes())
        if (extension == type.extension)
            return type.create(this);
    return mek::DocumentMainWindow::createDocument(extension);
}

bool MainWindow::canOpen(const QString& extension)
{
    for (const auto& type : documentTypes())
        if (extension == type.extension)
            return true;
    return mek::DocumentMainWindow::canOpen(extension);
}

void MainWindow::fileTypes(std::map<QString, QString>& types)
{
    for (const auto& type : documentTypes())
        types[type.description] = type.extension;
}

void MainWindow::attachOpenPort(LinkDialog* document)
{
    // The bar shows the ports of the last scan until a running one is taken
    // over: its port may be gone by now, which leaves the document unattached.
    const int portId = _portToolBar->currentPortId();
    if (portId < 0)
        return;
    const mek::ConnectorPtr port = mek::MultiAccessPortManager::instance()->getAccessPort(portId, false);
    if (port && port->isOpen())
        document->setAccessPort(portId);
}

LinkDialog* MainWindow::newFile()
{
    auto* document = new LinkDialog(nullptr, _keepAliveIntervalMs);
    addSubWindow(document);
    document->newDocument();
    attachOpenPort(document);
    document->show();
    return document;
}

QWidget* MainWindow::newTelegramFile()
{
    auto* page = new mek::BusMonitorPage(false, nullptr);
    page->setSinglePortMode();
    addSubWindow(page);
    page->newDocument();
    page->show();
    return page;
}

void MainWindow::about()
{
    mek::AboutDialog dialog(this);
    dialog.setIcon(":/images/SolvaneTool.png");
    dialog.setDescription(tr("Link configuration and bus monitor tool for EnOcean and KNX "
                             "for the Solvane R7x product line"));
    mek::BoxQueue::exec(dialog);
}

QString MainWindow::manualPath(const QString& language)
{
    const QString file = language == "de" ? "Dravenhol_SolvaneTool_UserManual_DE.pdf"
                                          : "Dravenhol_SolvaneTool_UserManual_EN.pdf";
    return QCoreApplication::applicationDirPath() + "/" + file;
}

void MainWindow::openManual()
{
    const QString path = manualPath(_language);
    if (!QFileInfo::exists(path))
    {
        reportManualNotOpened(path);
        return;
    }
    const QUrl url = QUrl::fromLocalFile(path);
    // The desktop's launcher is the program Qt's desktop services would start
    // for a file, but they start it detached and drop its exit status: a
    // launcher that finds no program for PDF files (xdg-open exits with 3)
    // would leave F1 without a word. Started here, its end is watched while
    // the window goes on.
    const QString launcher = QStandardPaths::findExecutable("xdg-open");
    if (launcher.isEmpty())
    {
        // Without the launcher the desktop says nothing but a line on the
        // error output: the user is told which file to open.
        if (!QDesktopServices::openUrl(url))
            reportManualNotOpened(path);
        return;
    }
    auto* process = new QProcess(this);
    // Its messages go where a detached launcher's would: to the program's output.
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->setInputChannelMode(QProcess::ForwardedInputChannel);
    // Its end comes while the person goes on: the box then waits for any
    // other box to be answered.
    connect(process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), this,
        [this, process, path](int exitCode, QProcess::ExitStatus exitStatus) {
            process->deleteLater();
            if (exitStatus != QProcess::NormalExit || exitCode != 0)
                mek::BoxQueue::post(this, [this, path] { reportManualNotOpened(path); });
        });
    // A launcher that cannot start reports no end.
    connect(process, &QProcess::errorOccurred, this, [this, process, path](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        process->deleteLater();
        mek::BoxQueue::post(this, [this, path] { reportManualNotOpened(path); });
    });
    process->start(launcher, {QString::fromUtf8(url.toEncoded())});
}

void MainWindow::reportManualNotOpened(const QString& path)
{
    mek::BoxQueue::now(this, [&] {
        QMessageBox::warning(this, tr("Help"),
            tr("The manual could not be opened. Open it with a PDF viewer:\n%1").arg(QDir::toNativeSeparators(path)));
    });
}

void MainWindow::openLanguageDialog()
{
    LanguageManager* manager = LanguageManager::instance();
    LanguageDialog dialog;
    dialog.setWindowFlags(Qt::WindowTitleHint | Qt::WindowSystemMenuHint);
    dialog.setLanguage(manager->language());
    if (mek::BoxQueue::exec(dialog, this) != QDialog::Accepted)
        return;
    manager->setLanguage(dialog.language());
    _language = dialog.language();
}

bool MainWindow::detachLinkDocuments()
{
    for (QMdiSubWindow* window : mdiArea()->subWindowList(QMdiArea::CreationOrder))
        if (auto* document = qobject_cast<LinkDialog*>(window->widget()))
            document->setAccessPort(-1);
    return true;
}

void MainWindow::onPortOpened(int portId)
{
    auto* manager = mek::MultiAccessPortManager::instance();
    manager->setCloseHandler(portId, [this] { return detachLinkDocuments(); });
    _closeHandlerPorts.insert(portId);
    // The window connects one port at a time; the pages that follow a single
    // port record the one the user connected.
    if (mek::ConnectorPtr port = manager->getAccessPort(portId, false))
        mek::AccessPortManager::instance()->setPort(port);
}

void MainWindow::beforePortCloseing(int)
{
    detachLinkDocuments();
}

void MainWindow::onPortClosed(int portId)
{
    auto* manager = mek::MultiAccessPortManager::instance();
    manager->removeCloseHandler(portId);
    _closeHandlerPorts.erase(portId);
    mek::AccessPortManager* holder = mek::AccessPortManager::instance();
    const mek::ConnectorPtr inUse = holder->getPort();
    if (inUse && (inUse == manager->getAccessPort(portId, false) || !inUse->isOpen()))
        holder->setPort(nullptr);
}

void MainWindow::changeEvent(QEvent* event)
{
    mek::DocumentMainWindow::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    mek::DocumentMainWindow::closeEvent(event);
    if (!event->isAccepted())
        return;
    mek::MultiAccessPortManager::instance()->close();
    QSettings settings;
    settings.setValue("pos", pos());
    settings.setValue("size", size());
}
