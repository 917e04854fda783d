#include "support/ExpectationWatch.h"

#include "MainWindow.h"
#include "gateway/RemoteControl.h"
#include "link/LinkDialog.h"

#include "core/MdiArea.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QProgressDialog>

#include <algorithm>

namespace solvane {
namespace test {

namespace {

/// How long a window of the program may take to become active after a box closed.
constexpr qint64 ACTIVATION_WAIT_MS = 1500;

} // namespace

ExpectationWatch::ExpectationWatch(MainWindow* window, bool checksActiveWindow)
    : _window(window), _checksActiveWindow(checksActiveWindow)
{
    _clock.start();
    qApp->installEventFilter(this);
    connect(window, &QObject::destroyed, this, [this] { programEnds("deleted"); });
    noteDocuments();
}

ExpectationWatch::~ExpectationWatch()
{
    stop();
}

void ExpectationWatch::stop()
{
    if (_stopped)
        return;
    _stopped = true;
    qApp->removeEventFilter(this);
}

QString ExpectationWatch::at(qint64 ms) const
{
    return QString("t=%1s").arg(static_cast<double>(ms) / 1000.0, 0, 'f', 1);
}

void ExpectationWatch::addFault(const QString& kind, const QString& text)
{
    _faults.push_back({elapsed(), kind, text});
    _timeline << now() + " FAULT " + kind + ": " + text;
}

QString ExpectationWatch::describe(const QWidget* window)
{
    if (auto* box = qobject_cast<const QMessageBox*>(window))
        return "'" + box->windowTitle() + "|" + box->text().section('\n', 0, 0) + "'";
    if (auto* file = qobject_cast<const QFileDialog*>(window))
        return "file dialog '" + file->windowTitle() + "'";
    if (auto* progress = qobject_cast<const QProgressDialog*>(window))
        return "progress '" + progress->labelText() + "'";
    return QString(window->metaObject()->className()) + " '" + window->windowTitle() + "'";
}

bool ExpectationWatch::isSaveQuestion(const QMessageBox* box)
{
    return box->text().startsWith("The document has been modified.");
}

bool ExpectationWatch::isLossBox(const QMessageBox* box)
{
    return box->text() == "The remote connection was terminated";
}

QString ExpectationWatch::nameOf(const QWidget* widget) const
{
    for (const QWidget* parent = widget; parent; parent = parent->parentWidget())
        for (const Document& document : _documents)
            if (document.dialog && static_cast<const QWidget*>(document.dialog.data()) == parent)
                return QString("doc%1").arg(document.number);
    return "main";
}

ExpectationWatch::Document* ExpectationWatch::documentOf(const QWidget* widget)
{
    for (const QWidget* parent = widget; parent; parent = parent->parentWidget())
        for (Document& document : _documents)
            if (document.dialog && static_cast<const QWidget*>(document.dialog.data()) == parent)
                return &document;
    return nullptr;
}

QList<LinkDialog*> ExpectationWatch::documents() const
{
    QList<LinkDialog*> alive;
    for (const Document& document : _documents)
        if (document.dialog)
            alive << document.dialog.data();
    return alive;
}

void ExpectationWatch::noteDocuments()
{
    if (_stopped || _ended || !_window)
        return;
    for (QMdiSubWindow* sub : _window->mdiArea()->subWindowList(QMdiArea::CreationOrder))
    {
        auto* dialog = qobject_cast<LinkDialog*>(sub->widget());
        if (!dialog)
            continue;
        const bool known = std::any_of(_documents.begin(), _documents.end(),
            [&](const Document& document) { return document.dialog == dialog; });
        if (known)
            continue;
        Document document;
        document.dialog = dialog;
        document.number = static_cast<int>(_documents.size()) + 1;
        const int number = document.number;
        connect(dialog, &QObject::destroyed, this, [this, number] { documentGone(number); });
        _documents.push_back(document);
        _timeline << now() + QString(" doc%1 appeared").arg(number);
    }
    for (Document& document : _documents)
    {
        if (!document.dialog)
            continue;
        document.modified = document.dialog->isModified();
        const bool remoteMode = document.dialog->remoteControl()->isRemoteMode();
        if (remoteMode && !document.remoteMode)
            document.lossesThisSession = 0;
        document.remoteMode = remoteMode;
    }
}

int ExpectationWatch::openBoxes() const
{
    int open = 0;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if ((qobject_cast<QMessageBox*>(widget) || qobject_cast<QFileDialog*>(widget)) && widget->isVisible())
            ++open;
    return open;
}

bool ExpectationWatch::anyProgramEnding() const
{
    for (const Document& document : _documents)
        if (document.dialog && document.dialog->isProgramEnding())
            return true;
    return false;
}

void ExpectationWatch::look()
{
    if (_stopped)
        return;
    noteDocuments();
    if (!_ended && (!_window || !_window->isVisible()))
        programEnds("hidden");
    if (openBoxes() > 1)
    {
        QStringList open;
        bool fresh = false;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if ((qobject_cast<QMessageBox*>(widget) || qobject_cast<QFileDialog*>(widget)) && widget->isVisible())
            {
                open << nameOf(widget) + " " + describe(widget);
                if (!_reportedTwice.contains(widget))
                    fresh = true;
                _reportedTwice.insert(widget);
            }
        if (fresh)
            addFault("TwoBoxes", "open at once: " + open.join(" and "));
    }
    if (_activeDeadline >= 0)
    {
        if (_ended || !_window || !_window->isVisible() || QApplication::activeWindow())
            _activeDeadline = -1;
        else if (elapsed() > _activeDeadline)
        {
            addFault("NoActiveWindow", "no window of the program is active " + _activeReason);
            _activeDeadline = -1;
        }
    }
}

bool ExpectationWatch::eventFilter(QObject* watched, QEvent* event)
{
    if (_stopped || !watched->isWidgetType())
        return false;
    const QEvent::Type type = event->type();
    if (type != QEvent::Show && type != QEvent::Hide)
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (!widget->isWindow())
        return false;
    if (widget == _window.data())
    {
        if (type == QEvent::Hide)
            programEnds("hidden");
        return false;
    }
    if (type == QEvent::Show)
        shown(widget);
    else
        hidden(widget);
    return false;
}

void ExpectationWatch::shown(QWidget* window)
{
    if (!qobject_cast<QDialog*>(window))
        return;
    noteDocuments();
    if (!_fronts.contains(window))
        _fronts << window;
    auto* box = qobject_cast<QMessageBox*>(window);
    auto* file = qobject_cast<QFileDialog*>(window);
    const QString who = nameOf(window);
    _timeline << now() + " " + who + " shows " + describe(window);
    if (!box && !file)
        return;
    if (openBoxes() > 1)
    {
        QStringList open;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if ((qobject_cast<QMessageBox*>(widget) || qobject_cast<QFileDialog*>(widget)) && widget->isVisible())
            {
                open << nameOf(widget) + " " + describe(widget);
                _reportedTwice.insert(widget);
            }
        addFault("TwoBoxes", "open at once: " + open.join(" and "));
    }
    Document* document = documentOf(window);
    if (file)
    {
        const bool saves = file->acceptMode() == QFileDialog::AcceptSave;
        const int number = document ? document->number : 0;
        connect(file, &QFileDialog::fileSelected, this, [this, saves, number](const QString& path) {
            if (_stopped)
                return;
            _timeline << now() + " file dialog accepted " + QFileInfo(path).fileName();
            if (!saves)
                return;
            _savedFiles << path;
            for (Document& each : _documents)
                if (each.savePending && (number == 0 || each.number == number))
                {
                    each.answered = true;
                    each.savePending = false;
                }
        });
        return;
    }
    if (isSaveQuestion(box) && document)
    {
        document->answered = false;
        document->savePending = false;
    }
    if (isLossBox(box))
    {
        if (anyProgramEnding())
            addFault("LossToLeaving", who + " told a loss while the program ends");
        if (document && ++document->lossesThisSession > 1)
            addFault("LossTwice", who + QString(" told the loss of one session %1 times").arg(document->lossesThisSession));
    }
}

void ExpectationWatch::hidden(QWidget* window)
{
    const int front = _fronts.indexOf(window);
    if (front < 0)
        return;
    _fronts.removeAt(front);
    const QString who = nameOf(window);
    const QString what = describe(window);
    if (_checksActiveWindow && _window && _window->isVisible() && !_ended)
    {
        _activeDeadline = elapsed() + ACTIVATION_WAIT_MS;
        _activeReason = "after " + who + " " + what + " closed";
    }
    auto* box = qobject_cast<QMessageBox*>(window);
    if (!box)
    {
        _timeline << now() + " " + who + " closed " + what;
        return;
    }
    QAbstractButton* clicked = box->clickedButton();
    const QMessageBox::StandardButton answer = clicked ? box->standardButton(clicked) : QMessageBox::NoButton;
    _timeline << now() + " " + who + " " + what + " answered "
            + (clicked ? clicked->text().remove('&') : QString("by its close"));
    Document* document = documentOf(window);
    if (document && isSaveQuestion(box))
    {
        if (answer == QMessageBox::Discard)
            document->answered = true;
        else if (answer == QMessageBox::Save)
            document->savePending = true;
    }
}

void ExpectationWatch::documentGone(int number)
{
    if (_stopped)
        return;
    for (Document& document : _documents)
    {
        if (document.number != number)
            continue;
        _timeline << now() + QString(" doc%1 went").arg(number);
        if (document.modified && !document.answered)
            addFault("EndedUnanswered",
                QString("doc%1 went with changes, its save question not answered Save or Discard").arg(number));
        // Reported once: the document is not looked at again.
        document.modified = false;
    }
}

void ExpectationWatch::programEnds(const QString& how)
{
    if (_stopped || _ended)
        return;
    _ended = true;
    _activeDeadline = -1;
    _timeline << now() + " the main window went (" + how + ")";
    for (QWidget* widget : QApplication::topLevelWidgets())
        if ((qobject_cast<QMessageBox*>(widget) || qobject_cast<QFileDialog*>(widget)) && widget->isVisible())
            addFault("EndedWithBoxOpen", "the program ended with " + nameOf(widget) + " " + describe(widget) + " open");
    for (Document& document : _documents)
    {
        if (!document.dialog)
            continue;
        if (how == "hidden")
            document.modified = document.dialog->isModified();
        if (document.modified && !document.answered)
        {
            addFault("EndedUnanswered",
                QString("the program ended and doc%1 has changes, its save question not answered Save or Discard")
                    .arg(document.number));
            document.modified = false;
        }
    }
}

void ExpectationWatch::checkSavedFiles()
{
    for (const QString& path : _savedFiles)
    {
        const QFileInfo file(path);
        if (!file.exists() || file.size() == 0)
            addFault("NotSaved", "Save was answered with " + file.fileName() + ", and no file was written");
    }
}

} // namespace test
} // namespace solvane
