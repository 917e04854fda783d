#include "core/AbstractDocument.h"

#include "core/BoxQueue.h"
#include "core/ExceptionMessage.h"
#include "core/MdiMainWindow.h"
#include "core/MekConstants.h"

#include <Poco/Exception.h>
#include <Poco/Logger.h>

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>

#include <atomic>

namespace mek {

namespace {

// Shared by every document class; never reset.
std::atomic<int> documentCounter{1};

Poco::Logger& logger()
{
    return Poco::Logger::get("mek.core.AbstractDocument");
}

void showExceptionBox(QWidget* parent, const QString& text)
{
    QMessageBox box(QMessageBox::Warning, QCoreApplication::translate("LanguageTranslation", "Exception"),
        text, QMessageBox::Ok, parent);
    box.setDefaultButton(static_cast<QPushButton*>(nullptr));
    BoxQueue::exec(box);
}

} // namespace

AbstractDocument::AbstractDocument(QWidget* parent) : QWidget(parent, Qt::WindowFlags())
{
    connect(this, &AbstractDocument::modified, this, &QWidget::setWindowModified);
}

AbstractDocument::~AbstractDocument() = default;

QString AbstractDocument::typeName() const { return tr("Untitled"); }
QStringList AbstractDocument::fileExtensions() const { return DEFAULT_FILE_EXTENSIONS; }
QStringList AbstractDocument::fileDescriptions() const { return DEFAULT_FILE_DESCRIPTIONS; }
QStringList AbstractDocument::exportExtensions() const { return DEFAULT_FILE_EXTENSIONS; }
QStringList AbstractDocument::exportDescriptions() const { return DEFAULT_FILE_DESCRIPTIONS; }
void AbstractDocument::onActivated() {}
bool AbstractDocument::hasNumberedName() const { return true; }
void AbstractDocument::onNewDocument() {}
bool AbstractDocument::load(const QString&) { return false; }
bool AbstractDocument::save(const QString&) { return false; }
bool AbstractDocument::isModified() const { return false; }
bool AbstractDocument::asksOnClose() const { return isModified(); }
void AbstractDocument::print() {}
bool AbstractDocument::exportFile(const QString&) { return false; }
bool AbstractDocument::canExport() const { return true; }
bool AbstractDocument::isClosing() const { return _asking; }

bool AbstractDocument::isProgramEnding() const
{
    const auto* main = qobject_cast<const MdiMainWindow*>(window());
    return main && main->programEnd() != MdiMainWindow::ProgramEnd::Running;
}

void AbstractDocument::onProgramStays() {}

void AbstractDocument::bringToFront()
{
    auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget());
    QMdiArea* area = frame ? frame->mdiArea() : nullptr;
    if (!area)
        return;
    area->setActiveSubWindow(frame);
    // The area makes the sub-window of the keyboard focus the active one
    // again as soon as the focus moves (a box opening, say): the focus goes
    // into this document too.
    QWidget* focus = window()->focusWidget();
    if (!focus || !frame->isAncestorOf(focus))
        frame->setFocus(Qt::OtherFocusReason);
}

void AbstractDocument::newDocument()
{
    _untitled = true;
    _fileName = typeName();
    if (hasNumberedName())
        _fileName += QString("%1").arg(documentCounter.fetch_add(1));
    setWindowTitle(_fileName + "[*]");
    onNewDocument();
    setWindowModified(isModified());
}

// The name stays the one the user chose, a symbolic link included: the tab
// shows it, and the next save goes through that link again, so the link
// keeps leading to the saved content. The folders on the way are resolved,
// so that parent-directory steps and linked folders give one name.
void AbstractDocument::setFileName(const QString& path)
{
    const QFileInfo file(path);
    const QString folder = file.absoluteDir().canonicalPath();
    _fileName = file.exists() && !folder.isEmpty() ? QDir(folder).filePath(file.fileName()) : QString();
    _untitled = false;
    setWindowTitle(QFileInfo(_fileName).fileName() + "[*]");
}

QString AbstractDocument::fileName() const { return _fileName; }
bool AbstractDocument::isUntitled() const { return _untitled; }
bool AbstractDocument::hasUnsavedChanges() const { return isModified(); }
void AbstractDocument::setPrintable(bool printable) { _printable = printable; }
bool AbstractDocument::isPrintable() const { return _printable; }

bool AbstractDocument::guarded(const std::function<bool()>& step)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString error;
    bool result = false;
    try
    {
        result = step();
    }
    catch (...)
    {
        error = currentExceptionMessage();
    }
    QApplication::restoreOverrideCursor();
    if (error.isNull())
        return result;
    logger().error("Document operation on %s failed: %s", _fileName.toStdString(), error.toStdString());
    showExceptionBox(this, error);
    return false;
}

// A false result of load or save is a failure too: the caller must not
// report success, add the path to the recent files or close the document.
bool AbstractDocument::adoptIf(const QString& path, bool (AbstractDocument::*step)(const QString&))
{
    return guarded([&] {
        if (!(this->*step)(path))
            return false;
        setFileName(path);
        return true;
    });
}

bool AbstractDocument::loadFile(const QString& path) { return adoptIf(path, &AbstractDocument::load); }
bool AbstractDocument::saveFile(const QString& path) { return adoptIf(path, &AbstractDocument::save); }

bool AbstractDocument::exportTo(const QString& path)
{
    return guarded([&] { return exportFile(path); });
}

bool AbstractDocument::printDocument()
{
    return guarded([&] {
        print();
        return true;
    });
}

bool AbstractDocument::saveDocument()
{
    if (_untitled)
        return saveAs();
    return saveFile(_fileName);
}

QString AbstractDocument::askFileName(const QString& caption, const QStringList& extensions,
    const QStringList& descriptions)
{
    const QString extension = extensions.value(0);
    QString suggested = _fileName;
    if (!suggested.endsWith(QString(".%1").arg(extension)))
        suggested += QString(".%1").arg(extension);
    QStringList filters;
    for (int i = 0; i < extensions.size(); ++i)
        filters << QString("%1 (*.%2)").arg(descriptions.value(i), extensions.at(i));
    QString path;
    BoxQueue::now(this, [&] { path = QFileDialog::getSaveFileName(this, caption, suggested, filters.join(";;")); });
    return path;
}

bool AbstractDocument::saveAs()
{
    const QStringList extensions = fileExtensions();
    QString path = askFileName(tr("Save As"), extensions, fileDescriptions());
    if (path.isEmpty())
        return false;
    // A name typed without extension would not be offered again by Open.
    if (QFileInfo(path).suffix().isEmpty() && !extensions.isEmpty())
        path += QString(".%1").arg(extensions.first());
    return saveFile(path);
}

bool AbstractDocument::exportAs()
{
    if (!canExport())
    {
        QMessageBox box(QMessageBox::Information, tr("Export"), tr("This document cannot be exported."),
            QMessageBox::Ok, this);
        BoxQueue::exec(box);
        return false;
    }
    const QString path = askFileName(tr("Export"), exportExtensions(), exportDescriptions());
    if (path.isEmpty())
        return false;
    return exportTo(path);
}

void AbstractDocument::closeEvent(QCloseEvent* event)
{
    if (!isModified())
    {
        event->accept();
        return;
    }
    _asking = true;
    const bool accepted = askToSave();
    _asking = false;
    event->setAccepted(accepted);
    if (!accepted)
        emit closeAbandoned();
}

bool AbstractDocument::askToSave()
{
    // Two documents may bear one name: the person sees which one is asked.
    bringToFront();
    QMessageBox box(QMessageBox::Warning, QFileInfo(_fileName).fileName(),
        tr("The document has been modified.\nDo you want to save your changes?"),
        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, this);
    box.setDefaultButton(static_cast<QPushButton*>(nullptr));
    // A question refused (another box is open) has no answer: the document stays.
    const int choice = BoxQueue::exec(box);
    if (choice == QMessageBox::Save)
        return _untitled ? saveAs() : saveFile(_fileName);
    return choice == QMessageBox::Discard;
}

} // namespace mek
