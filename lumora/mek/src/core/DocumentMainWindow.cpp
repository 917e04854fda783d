/*
 * Turns menu actions, recent entries and dropped files into work on documents held in MDI
 * sub-windows. The open dialog, a recent entry and a drop all end in open(fileName), which
 * activates a sub-window that shows the file or asks createDocument for a new document. Save,
 * export and print reach the active document through runOnActiveDocument. Each activation sets the
 * actions' enabled states anew and moves the signal connections to the new document, with
 * _trackedDocument remembering which one is connected. The recent list lives in QSettings, and the
 * menu entries are filled from it again after each addition.
 */
#include "core/DocumentMainWindow.h"

#include "core/BoxQueue.h"

#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QMimeData>
#include <QSettings>
#include <QStatusBar>

namespace mek {

namespace {

const char* const RECENT_FILE_LIST = "recentFileList";
const int STATUS_TIMEOUT_MS = 2000;

} // namespace

DocumentMainWindow::DocumentMainWindow(QWidget* parent) : MdiMainWindow(parent)
{
    setAcceptDrops(true);
    _openAction = new QAction(QIcon(":/images/open.png"), QString(), this);
    _openAction->setShortcuts(QKeySequence::Open);
    // open has two overloads; the empty QOverload picks the one that shows the file dialog.
    connect(_openAction, &QAction::triggered, this, QOverload<>::of(&DocumentMainWindow::open));
    _saveAction = new QAction(QIcon(":/images/save.png"), QString(), this);
    _saveAction->setShortcuts(QKeySequence::Save);
    connect(_saveAction, &QAction::triggered, this, &DocumentMainWindow::save);
    _saveAsAction = new QAction(QIcon(":/images/save_as.png"), QString(), this);
    _saveAsAction->setShortcut(QKeySequence(tr("Ctrl+Alt+S")));
    connect(_saveAsAction, &QAction::triggered, this, &DocumentMainWindow::saveAs);
    _exportAction = new QAction(QIcon(":/images/text_exports.png"), QString(), this);
    _exportAction->setShortcut(QKeySequence(tr("Ctrl+E")));
    connect(_exportAction, &QAction::triggered, this, &DocumentMainWindow::exportFile);
    _printAction = new QAction(QIcon(":/images/printer.png"), QString(), this);
    _printAction->setShortcuts(QKeySequence::Print);
    connect(_printAction, &QAction::triggered, this, &DocumentMainWindow::print);
    _exitAction = new QAction(this);
    _exitAction->setShortcut(QKeySequence(tr("Alt+F4")));
    // Goes through the windows' close events, so that a window can still refuse to close.
    connect(_exitAction, &QAction::triggered, qApp, &QApplication::closeAllWindows);
    for (auto& action : _recentFileActions)
    {
        action = new QAction(this);
        action->setVisible(false);
        connect(action, &QAction::triggered, this, &DocumentMainWindow::openRecentFile);
    }
    // The order counts from here on: the entries must exist before they are filled, the menu
    // before setFileTexts gives it a title, and the four document actions before the activation
    // below disables them.
    updateRecentFileActions();
    _recentFilesMenu = new QMenu(this);
    for (QAction* action : _recentFileActions)
        _recentFilesMenu->addAction(action);
    setFileTexts();
    onSubWindowActivated(nullptr);
}

DocumentMainWindow::~DocumentMainWindow()
{
    // The base class is torn down after this destructor. A signal of the MDI area during that time
    // would otherwise reach a slot that uses _trackedDocument, which is gone by then.
    disconnect(mdiArea(), nullptr, this, nullptr);
}

// Called by the constructor and again on each language change: tr looks a text up at the moment of
// the call, so the texts have to be set anew.
void DocumentMainWindow::setFileTexts()
{
    _openAction->setText(tr("&Open..."));
    _openAction->setStatusTip(tr("Open an existing file"));
    _saveAction->setText(tr("&Save"));
    _saveAction->setStatusTip(tr("Save"));
    _saveAsAction->setText(tr("Save &As..."));
    _saveAsAction->setStatusTip(tr("Save under a new name"));
    _exportAction->setText(tr("Export"));
    _exportAction->setStatusTip(tr("Export file"));
    _printAction->setText(tr("Print..."));
    _printAction->setStatusTip(tr("Print the current file"));
    _exitAction->setText(tr("E&xit"));
    _exitAction->setStatusTip(tr("Exit the application"));
    _recentFilesMenu->setTitle(tr("Recent files"));
}

AbstractDocument* DocumentMainWindow::createDocument(const QString&) { return nullptr; }
bool DocumentMainWindow::canOpen(const QString&) { return false; }
void DocumentMainWindow::fileTypes(std::map<QString, QString>&) {}

AbstractDocument* DocumentMainWindow::activeDocument() const
{
    // Null without an active sub-window and also when its widget is no AbstractDocument; callers
    // must test for it.
    return qobject_cast<AbstractDocument*>(activeSubWindowWidget());
}

void DocumentMainWindow::onSubWindowActivated(QMdiSubWindow* window)
{
    MdiMainWindow::onSubWindowActivated(window);
    AbstractDocument* doc = activeDocument();
    // A snapshot for the moment of activation; the modified signal connected below keeps it
    // current afterwards.
    _saveAction->setEnabled(doc && doc->hasUnsavedChanges());
    _saveAsAction->setEnabled(doc != nullptr);
    _exportAction->setEnabled(doc != nullptr && doc->canExport());
    _printAction->setEnabled(doc && doc->isPrintable());
    // Must come before the new connections: a document in the background would go on switching the
    // save action, and activating the same document twice would connect it twice. For a destroyed
    // document the pointer is null, and Qt has dropped its connections already.
    if (_trackedDocument)
    {
        disconnect(_trackedDocument, &AbstractDocument::modified, _saveAction, &QAction::setEnabled);
        disconnect(_trackedDocument, &AbstractDocument::statusEvent, statusBar(), &QStatusBar::showMessage);
    }
    _trackedDocument = doc;
    if (doc)
    {
        connect(doc, &AbstractDocument::modified, _saveAction, &QAction::setEnabled);
        connect(doc, &AbstractDocument::statusEvent, statusBar(), &QStatusBar::showMessage);
        doc->onActivated();
    }
}

QMdiSubWindow* DocumentMainWindow::findSubWindow(const QString& fileName) const
{
    const QString canonical = QFileInfo(fileName).canonicalFilePath();
    // A file that does not exist has no canonical path. Without this return, it would match an
    // open document whose own file has been deleted, since both paths would be empty.
    if (canonical.isEmpty())
        return nullptr;
    for (QMdiSubWindow* window : mdiArea()->subWindowList())
    {
        auto* doc = qobject_cast<AbstractDocument*>(window->widget());
        // A document keeps the name it was opened under, which may be a
        // link: the file it shows is what counts.
        if (doc && !doc->isUntitled() && QFileInfo(doc->fileName()).canonicalFilePath() == canonical)
            return window;
    }
    return nullptr;
}

void DocumentMainWindow::open(const QString& fileName)
{
    // The file is not read again, so edits in the open document stay as they are.
    if (QMdiSubWindow* existing = findSubWindow(fileName))
    {
        mdiArea()->setActiveSubWindow(existing);
        addRecentFile(fileName);
        return;
    }
    // Only the last suffix decides, in lower case: "Data.TXT" asks for "txt", "a.tar.gz" for "gz".
    AbstractDocument* doc = createDocument(QFileInfo(fileName).suffix().toLower());
    if (!doc)
    {
        QMessageBox box(QMessageBox::Warning, tr("Exception"), tr("Unknown file extension"), QMessageBox::Ok, this);
        box.setDefaultButton(static_cast<QPushButton*>(nullptr));
        BoxQueue::exec(box);
        return;
    }
    QMdiSubWindow* window = addSubWindow(doc);
    window->resize(900, 600);
    doc->show();
    // The sub-window is already on screen while the file loads; when loading fails it is closed
    // again, and the recent list stays as it was.
    if (doc->loadFile(fileName))
    {
        statusBar()->showMessage(tr("File loaded"), STATUS_TIMEOUT_MS);
        addRecentFile(fileName);
    }
    else
        window->close();
}

void DocumentMainWindow::open()
{
    std::map<QString, QString> types;
    fileTypes(types);
    QString all = tr("All") + " (";
    QStringList filters;
    // With "Text" -> "txt" and "Table" -> "csv", the map's order gives "Table (*.csv)", "Text
    // (*.txt)" and last "All (*.csv *.txt )", which is nevertheless the one selected at first.
    for (const auto& type : types)
    {
        all += QString("*.%2 ").arg(type.second);
        filters << QString("%1 (*.%2)").arg(type.first, type.second);
    }
    all += ")";
    filters << all;
    QString selected = all;
    QString fileName;
    // now returns only after the dialog has closed, so the lambda may hold locals by reference.
    // When the box is refused, fileName stays empty, just as after a cancel.
    BoxQueue::now(this, [&] {
        fileName = QFileDialog::getOpenFileName(this, tr("Open"), QDir::currentPath(), filters.join(";;"), &selected);
    });
    if (AbstractDocument* doc = activeDocument())
        doc->setFocus(Qt::OtherFocusReason);
    if (!fileName.isEmpty())
        open(fileName);
}

void DocumentMainWindow::runOnActiveDocument(bool (AbstractDocument::*flow)(), const QString& done)
{
    if (AbstractDocument* doc = activeDocument())
        if ((doc->*flow)())
            statusBar()->showMessage(done, STATUS_TIMEOUT_MS);
}

void DocumentMainWindow::save() { runOnActiveDocument(&AbstractDocument::saveDocument, tr("File saved")); }
void DocumentMainWindow::saveAs() { runOnActiveDocument(&AbstractDocument::saveAs, tr("File saved")); }
void DocumentMainWindow::exportFile() { runOnActiveDocument(&AbstractDocument::exportAs, tr("File exported")); }
void DocumentMainWindow::print() { runOnActiveDocument(&AbstractDocument::printDocument, tr("File printed")); }

void DocumentMainWindow::openRecentFile()
{
    // sender() is null when the slot is called directly and not by a signal; then nothing is
    // opened. The path comes from the action's data, because its text also carries the number.
    if (auto* action = qobject_cast<QAction*>(sender()))
        open(action->data().toString());
}

void DocumentMainWindow::addRecentFile(const QString& fileName)
{
    QSettings settings;
    QStringList files = settings.value(RECENT_FILE_LIST).toStringList();
    // Removed before it is prepended, so a known file moves up: a, b, c becomes c, a, b when c is
    // opened. Paths are compared as plain text, so two spellings of one file stay two entries.
    files.removeAll(fileName);
    files.prepend(fileName);
    while (files.size() > MaxRecentFiles)
        files.removeLast();
    settings.setValue(RECENT_FILE_LIST, files);
    updateRecentFileActions();
}

void DocumentMainWindow::updateRecentFileActions()
{
    QSettings settings;
    const QStringList files = settings.value(RECENT_FILE_LIST).toStringList();
    // The stored list may be longer than the array of actions, which must not be overrun.
    const int count = qMin(files.size(), static_cast<int>(MaxRecentFiles));
    for (int i = 0; i < count; ++i)
    {
        // The path goes in last, so that a "%1" within a file name is not taken for a placeholder.
        _recentFileActions[i]->setText(tr("&%1 %2").arg(i + 1).arg(files.at(i)));
        _recentFileActions[i]->setData(files.at(i));
        _recentFileActions[i]->setVisible(true);
    }
    // Entries beyond the list are hidden, not deleted; they return once the list grows.
    for (int i = count; i < MaxRecentFiles; ++i)
        _recentFileActions[i]->setVisible(false);
}

void DocumentMainWindow::dragEnterEvent(QDragEnterEvent* event)
{
    const QMimeData* data = event->mimeData();
    if (data->hasUrls())
    {
        // One remote URL or one unknown extension is enough to leave before the event is accepted,
        // so mixed files are turned down together.
        for (const QUrl& url : data->urls())
            if (!url.isLocalFile() || !canOpen(QFileInfo(url.toLocalFile()).suffix().toLower()))
                return;
        event->acceptProposedAction();
    }
    QWidget::dragEnterEvent(event);
    event->accept();
}

void DocumentMainWindow::dropEvent(QDropEvent* event)
{
    const QMimeData* data = event->mimeData();
    if (data->hasUrls())
    {
        // Each file takes the same way as one from the menu; one that fails does not stop those
        // after it.
        for (const QUrl& url : data->urls())
            open(url.toLocalFile());
        event->acceptProposedAction();
    }
    QWidget::dropEvent(event);
    event->accept();
}

void DocumentMainWindow::changeEvent(QEvent* event)
{
    MdiMainWindow::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        setFileTexts();
}

} // namespace mek
