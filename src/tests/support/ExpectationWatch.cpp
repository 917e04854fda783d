/*
 * Watches the program's windows while a simulated person uses it, and records a timeline and the
 * faults it finds in what that person gets to see. An application-wide event filter notes dialogs
 * that show or hide and the main window's close; the person's own doings are told through the
 * person... calls. Checks that need time to pass store a deadline, with -1 for none, and are
 * settled by look(), which therefore has to be called again and again during the run. Leaving,
 * document answers and open boxes are shared state that the event handlers write and look()
 * judges. After stop() neither events nor look() add anything.
 */
#include "support/ExpectationWatch.h"

#include "link/ConfigureBaseID.h"
#include "link/Display.h"
#include "support/OtherApplication.h"
#include "support/WindowSystemInput.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QProgressDialog>
#include <QTimer>
#include <QWindow>

#include <algorithm>

namespace solvane {
namespace test {

namespace {

/// How long a window of the program may take to become active after a box closed.
constexpr qint64 ACTIVATION_WAIT_MS = 1500;
/// How long keys typed in the other application may take to show in its notes.
constexpr qint64 TYPED_WAIT_MS = 5000;
/// How long the program may take to end once the leaving person answered
/// every question: a session's Stop with the gateway gone (a few seconds),
/// with a wide margin for a loaded machine.
constexpr qint64 END_WAIT_MS = 25000;
/// How long nothing of the program's end shows (neither its wait nor a box)
/// before the person takes it that the program stayed.
constexpr qint64 STAYED_MS = 1000;
/// How long the box that waited may take to come after the person's press.
constexpr qint64 BOX_WAIT_MS = 2000;

} // namespace

// The window must exist already, as its documents are noted at once. Without a window manager the
// checks on active windows, attention marks and presses are left out, since they depend on what
// the X server reports.
ExpectationWatch::ExpectationWatch(QMainWindow* window, bool underWindowManager)
    : _window(window), _underWindowManager(underWindowManager), _endWaitMs(END_WAIT_MS)
{
    // The clock starts first: noteDocuments() below already writes timeline entries with the time.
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
    // The destructor calls this too, so a second call has to do nothing.
    if (_stopped)
        return;
    _stopped = true;
    qApp->removeEventFilter(this);
}

// Gives seconds with one decimal: 1234 ms becomes "t=1.2s".
QString ExpectationWatch::at(qint64 ms) const
{
    return QString("t=%1s").arg(static_cast<double>(ms) / 1000.0, 0, 'f', 1);
}

// A fault goes into the list and into the timeline, so that the timeline shows what led up to it.
void ExpectationWatch::addFault(const QString& kind, const QString& text)
{
    _faults.push_back({elapsed(), kind, text});
    _timeline << now() + " FAULT " + kind + ": " + text;
}

// The kinds are tried from the special to the general: message boxes, file dialogs and progress
// dialogs are all dialogs, and would otherwise end up with their class name and title only. Of a
// message box just the first line of its text is used.
QString ExpectationWatch::describe(const QWidget* window)
{
    if (auto* box = qobject_cast<const QMessageBox*>(window))
        return "'" + box->windowTitle() + "|" + box->text().section('\n', 0, 0) + "'";
    if (auto* file = qobject_cast<const QFileDialog*>(window))
        return "file dialog '" + file->windowTitle() + "'";
    if (auto* progress = qobject_cast<const QProgressDialog*>(window))
        return "progress '" + progress->labelText() + "'";
    // isWaitDialog() has made sure that there is exactly one label, so the lookup can't give null
    // here.
    if (isWaitDialog(window))
        return "'" + window->findChild<QLabel*>()->text() + "'";
    return QString(window->metaObject()->className()) + " '" + window->windowTitle() + "'";
}

// Tells whether a window holds the person until they answer it. Only such windows count for the
// check on two boxes at once, for the end's wait and for a press into a marked program.
bool ExpectationWatch::isBox(const QWidget* window)
{
    if (!window->isWindow() || !window->isVisible())
        return false;
    if (qobject_cast<const QMessageBox*>(window) || qobject_cast<const QFileDialog*>(window)
        || qobject_cast<const QInputDialog*>(window))
        return true;
    // Any other dialog that holds the person until answered, as long as
    // it offers an answer: a dialog without buttons only says what goes on.
    auto* dialog = qobject_cast<const QDialog*>(window);
    // Progress dialogs and these two link windows may be modal and have buttons, yet they don't
    // count as questions.
    if (!dialog || !dialog->isModal() || qobject_cast<const QProgressDialog*>(dialog)
        || qobject_cast<const Display*>(dialog) || qobject_cast<const ConfigureBaseID*>(dialog))
        return false;
    const QList<QAbstractButton*> buttons = dialog->findChildren<QAbstractButton*>();
    // Buttons that are hidden offer no answer, so a dialog with hidden buttons only isn't a box.
    return std::any_of(buttons.begin(), buttons.end(), [](const QAbstractButton* button) { return button->isVisible(); });
}

bool ExpectationWatch::isSaveQuestion(const QMessageBox* box)
{
    return box->text().startsWith("The document has been modified.");
}

bool ExpectationWatch::isLossBox(const QMessageBox* box)
{
    return box->text() == "The remote connection was terminated";
}

// Recognizes the program's wait by its look: a dialog with a single label whose text starts with
// "Waiting for ". A second label added to that dialog would make it unknown here, and
// lookAtTheEnd() would take the program as staying.
bool ExpectationWatch::isWaitDialog(const QWidget* window)
{
    if (!qobject_cast<const QDialog*>(window) || qobject_cast<const QMessageBox*>(window))
        return false;
    const QList<QLabel*> labels = window->findChildren<QLabel*>();
    return labels.size() == 1 && labels.front()->text().startsWith("Waiting for ");
}

// Walks up the parents, which leads out of a dialog to the window it was opened for. A box opened
// by a document thus carries that document's name, and whatever has no known document above it is
// called "main".
QString ExpectationWatch::nameOf(const QWidget* widget) const
{
    for (const QWidget* parent = widget; parent; parent = parent->parentWidget())
        for (const Document& document : _documents)
            if (document.widget && document.widget.data() == parent)
                return QString("doc%1").arg(document.number);
    return "main";
}

// The same walk as in nameOf(), giving the entry itself or null. noteDocuments() appends to
// _documents, so the pointer shouldn't be kept across a call of it.
ExpectationWatch::Document* ExpectationWatch::documentOf(const QWidget* widget)
{
    for (const QWidget* parent = widget; parent; parent = parent->parentWidget())
        for (Document& document : _documents)
            if (document.widget && document.widget.data() == parent)
                return &document;
    return nullptr;
}

QList<QWidget*> ExpectationWatch::documents() const
{
    QList<QWidget*> alive;
    for (const Document& document : _documents)
        if (document.widget)
            alive << document.widget.data();
    return alive;
}

// Adds documents that have appeared since the last call and refreshes the modified flag of those
// alive. Entries of closed documents stay in the list, so a number is not given twice: with doc1
// gone and doc2 open, the next one is doc3.
void ExpectationWatch::noteDocuments()
{
    if (_stopped || _ended || !_window)
        return;
    auto* area = qobject_cast<QMdiArea*>(_window->centralWidget());
    if (!area)
        return;
    for (QMdiSubWindow* sub : area->subWindowList(QMdiArea::CreationOrder))
    {
        QWidget* widget = sub->widget();
        if (!widget)
            continue;
        const bool known = std::any_of(_documents.begin(), _documents.end(),
            [&](const Document& document) { return document.widget == widget; });
        if (known)
            continue;
        Document document;
        document.widget = widget;
        document.number = static_cast<int>(_documents.size()) + 1;
        const int number = document.number;
        // The number is captured and not the entry's address, which may change as the list grows.
        connect(widget, &QObject::destroyed, this, [this, number] { documentGone(number); });
        // A new session begins with the person's click on Start: the loss
        // of the one before was told.
        if (auto* start = widget->findChild<QAbstractButton*>("startSession"))
            connect(start, &QAbstractButton::clicked, this, [this, number] {
                for (Document& each : _documents)
                    if (each.number == number)
                        each.lossesSinceStart = 0;
            });
        _documents.push_back(document);
        _timeline << now() + QString(" doc%1 appeared").arg(number);
    }
    // The flag is kept in the entry because documentGone() needs it when the widget can no longer
    // be asked.
    for (Document& document : _documents)
        if (document.widget)
            document.modified = document.widget->isWindowModified();
}

QStringList ExpectationWatch::openBoxes() const
{
    QStringList open;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (isBox(widget))
            open << nameOf(widget) + " " + describe(widget);
    return open;
}

// One round of the checks. Documents are noted first so that boxes get the right names, and the
// program's end is noted before the checks that depend on it.
void ExpectationWatch::look()
{
    if (_stopped)
        return;
    noteDocuments();
    if (!_ended && (!_window || !_window->isVisible()))
        programEnds("hidden");
    const QStringList open = openBoxes();
    if (open.size() > 1)
    {
        // An overlap is reported again only when a box not yet reported joins it: A with B gives
        // one fault however often this runs, and C coming on top gives a second one naming all
        // three.
        bool fresh = false;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (isBox(widget) && !_reportedTwice.contains(widget))
            {
                fresh = true;
                _reportedTwice.insert(widget);
            }
        if (fresh)
            addFault("TwoBoxes", "open at once: " + open.join(" and "));
    }
    lookAtTheEnd();
    if (_underWindowManager)
    {
        lookAtActiveWindow();
        lookAtOtherApplication();
        lookAtThePress();
    }
}

// Puts a window ID from the X server into words for a fault, falling back to the bare ID in hex
// for windows that belong to neither the program nor the other application.
QString ExpectationWatch::describeXWindow(WId window) const
{
    if (!window)
        return "no window";
    if (_other && window == _other->window())
        return "the other application";
    for (QWidget* widget : QApplication::topLevelWidgets())
    {
        QWindow* handle = widget->windowHandle();
        // The platform window is checked before winId(), because winId() would create a native
        // window where there is none yet.
        if (!handle || !handle->handle() || handle->winId() != window)
            continue;
        if (widget == _window.data())
            return "the main window";
        return nameOf(widget) + " " + describe(widget);
    }
    return QString("X window 0x%1").arg(window, 0, 16);
}

bool ExpectationWatch::isProgramActive() const
{
    // A window that went may still be named for a moment, until the window
    // manager has heard of its going: only a shown one counts.
    const WId active = xActiveWindow();
    for (QWidget* widget : QApplication::topLevelWidgets())
    {
        QWindow* handle = widget->windowHandle();
        if (active && widget->isVisible() && handle && handle->handle() && handle->winId() == active)
            return true;
    }
    return false;
}

// Settles the deadline that hidden() sets when a dialog closes. It is dropped as soon as a window
// of the program is active, or when the question no longer applies because the person went
// elsewhere or the program ended; either way one closing gives one fault at most.
void ExpectationWatch::lookAtActiveWindow()
{
    if (_activeDeadline < 0)
        return;
    if (_ended || !_window || !_window->isVisible() || isPersonLeftForAnother() || isProgramActive())
        _activeDeadline = -1;
    else if (elapsed() > _activeDeadline)
    {
        addFault("NoActiveWindow", "no window of the program is active " + _activeReason + " (the X server has "
                + describeXWindow(xActiveWindow()) + " active)");
        _activeDeadline = -1;
    }
}

void ExpectationWatch::lookAtOtherApplication()
{
    // Reported once per stay in the other application; personAway() allows the next report.
    if (_other && !_takenReported)
    {
        const WId active = xActiveWindow();
        if (active != _other->window())
        {
            _takenReported = true;
            addFault("KeyboardTaken", "while the person works in the other application, the X server made "
                    + describeXWindow(active) + " active");
        }
    }
    // What was typed there is checked also after the person came back: the
    // keys went out before.
    if (_typedDeadline < 0 || !_typedIn)
        return;
    // Only what came after the baseline counts: with "abc" there before and "abcde" now, the
    // received text is "de", which must equal the text typed away.
    const QString received = _typedIn->typed().mid(_typedBefore.size());
    if (received == _typedAway)
        _typedDeadline = -1;
    else if (elapsed() > _typedDeadline)
    {
        addFault("KeyboardTaken", "the person typed '" + _typedAway + "' in the other application, which received '"
                + received + "'");
        // The baseline moves up to what is there now, so that keys lost once don't spoil the
        // comparison for later typing.
        _typedDeadline = -1;
        _typedBefore = _typedIn->typed();
        _typedAway.clear();
    }
}

// Judges whether the program really ends once the person is leaving and has nothing left to
// answer. _endFrom marks the start of that wait and falls back to -1 whenever a question is open
// or still due, so time spent on questions isn't counted. _endSettled keeps the verdict to one per
// leaving.
void ExpectationWatch::lookAtTheEnd()
{
    if (!_leaving || _ended || _endSettled || !_window)
    {
        _endFrom = -1;
        return;
    }
    const qint64 moment = elapsed();
    bool boxOpen = false;
    QString waiting;
    for (QWidget* widget : QApplication::topLevelWidgets())
    {
        if (isBox(widget))
            boxOpen = true;
        else if (widget->isVisible() && isWaitDialog(widget))
            waiting = describe(widget);
    }
    // Any box or wait dialog proves that the end goes on. If one was last seen at 4000 ms and
    // documents are still open, the program counts as staying from the first look after 5000 ms.
    if (boxOpen || !waiting.isEmpty())
        _endSeenAt = moment;
    else if (_window->isVisible() && !documents().isEmpty() && moment > _endSeenAt + STAYED_MS)
    {
        // A document refused its close in its turn (a step the person
        // watches, say): the end's wait went, and the window is theirs again.
        _endSettled = true;
        _endFrom = -1;
        _timeline << now() + " the program stays: nothing of its end shows";
        return;
    }
    // A question still to come (a document with changes not yet answered)
    // may wait for the person's return: the end waits with it.
    bool asks = boxOpen;
    // Changes without a final answer mean that a save question is still to come, even if no box is
    // open right now.
    for (const Document& document : _documents)
        if (document.widget && document.modified && !document.answered)
            asks = true;
    if (asks)
    {
        _endFrom = -1;
        return;
    }
    // The wait begins with the first look that finds nothing to answer. Started at 10000 ms, it
    // gives the fault at the first look after 35000 ms, with the default limit.
    if (_endFrom < 0)
        _endFrom = moment;
    if (moment <= _endFrom + _endWaitMs)
        return;
    _endSettled = true;
    const QString where = isPersonAway() ? "in the other application"
        : _switching                     ? "switching to the other application"
                                         : "in the program";
    addFault("EndNeverCame", QString("the person is leaving and had answered every question at %1, and %2 s later "
                                     "the program still runs, %3; the person is %4")
                                 .arg(at(_endFrom))
                                 .arg(_endWaitMs / 1000.0)
                                 .arg(waiting.isEmpty() ? QString("showing nothing of its end") : "showing " + waiting)
                                 .arg(where));
    _endFrom = -1;
}

// True if at least one visible window of the program carries the attention mark on the X server.
// The platform window is checked first here as well, for winId() would create one.
bool ExpectationWatch::isProgramMarked() const
{
    for (QWidget* widget : QApplication::topLevelWidgets())
    {
        QWindow* handle = widget->windowHandle();
        if (widget->isVisible() && handle && handle->handle() && isMarkedForAttentionOnX(handle->winId()))
            return true;
    }
    return false;
}

// Follows up a press noted by personPressesInto(): a box that is open, or the program's end,
// settles it, and running past the deadline is a fault. The connection to the pressed button is
// cut in each case, so that later presses aren't blamed.
void ExpectationWatch::lookAtThePress()
{
    if (_pressDeadline < 0)
        return;
    if (_ended || !openBoxes().isEmpty())
    {
        _pressDeadline = -1;
        disconnect(_pressBehind);
        return;
    }
    if (elapsed() <= _pressDeadline)
        return;
    addFault("BoxNeverCame", "the person pressed into " + _pressWhere
            + " while the program asked for their attention, and no box came within "
            + QString::number(BOX_WAIT_MS / 1000.0) + " s");
    _pressDeadline = -1;
    disconnect(_pressBehind);
}

// To be called before the press is sent, since it reads the attention mark as the person sees it
// and has to be connected before the button reports the press. Without a mark there is no box to
// expect, and nothing is noted.
void ExpectationWatch::personPressesInto(QWidget* widget)
{
    if (_stopped || _ended || !_underWindowManager || !widget || !isProgramMarked())
        return;
    QString where;
    if (widget == _window.data())
        where = "the main window";
    else if (auto* button = qobject_cast<QAbstractButton*>(widget))
        where = nameOf(widget) + " '" + (button->text().isEmpty() ? button->objectName() : button->text().remove('&'))
            + "'";
    else if (widget->isWindow())
        where = nameOf(widget) + " " + describe(widget);
    else
        where = nameOf(widget) + " " + widget->metaObject()->className();
    _pressWhere = where;
    _pressDeadline = elapsed() + BOX_WAIT_MS;
    _timeline << now() + " the person presses into " + where + " while the program asks for their attention";
    // Just the latest press is followed; a connection left from an earlier button would report a
    // press that isn't this one.
    disconnect(_pressBehind);
    // Behind a box that waits a press starts nothing: a button pressed then
    // is the person's press gone behind it.
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        _pressBehind = connect(button, &QAbstractButton::pressed, this, [this, where] {
            // Cut at once, so that one press gives one fault even if the button is pressed again.
            disconnect(_pressBehind);
            if (!_stopped)
                addFault("PressWentBehind", "the person's press while a box waited for them reached " + where);
        });
}

// Only remembers the wish. Leaving begins in mainWindowAskedToClose(), when the close event really
// arrives, and the text must not be empty because empty stands for no wish.
void ExpectationWatch::personLeaves(const QString& how)
{
    _leaveAsked = how;
}

// While the person is on the way to the other application no window of the program needs to be
// active, so a pending activation check is dropped.
void ExpectationWatch::personSwitchesAway()
{
    _switching = true;
    _activeDeadline = -1;
}

void ExpectationWatch::personAway(const OtherApplication* other)
{
    _switching = false;
    _other = other;
    _takenReported = false;
    _activeDeadline = -1;
    // If typing in the same application is still being checked, its baseline and expected text
    // stay. Taking a new baseline now would count keys still on their way as received before, or
    // miss them.
    if (_typedDeadline < 0 || _typedIn != other)
    {
        _typedIn = other;
        _typedDeadline = -1;
        _typedBefore = other->typed();
        _typedAway.clear();
    }
    _timeline << now() + " the person works in the other application";
}

// Texts add up until they have all arrived, and each one moves the deadline for the whole: "ab"
// and then "cd" expects "abcd" within 5 seconds of the second.
void ExpectationWatch::personTypesAway(const QString& text)
{
    if (!_other)
        return;
    _typedAway += text;
    _typedDeadline = elapsed() + TYPED_WAIT_MS;
}

// The typing deadline is left as it is, so keys sent before the return are still checked.
void ExpectationWatch::personBack()
{
    _other = nullptr;
    _switching = false;
    _timeline << now() + " the person comes back to the program";
}

// Only observes: it returns false on every path, so that each event goes on to its receiver.
bool ExpectationWatch::eventFilter(QObject* watched, QEvent* event)
{
    if (_stopped || !watched->isWidgetType())
        return false;
    const QEvent::Type type = event->type();
    if (type != QEvent::Show && type != QEvent::Hide && type != QEvent::Close)
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    // Child widgets get show and hide events too, but only windows matter here.
    if (!widget->isWindow())
        return false;
    if (widget == _window.data())
    {
        if (type == QEvent::Hide)
            programEnds("hidden");
        else if (type == QEvent::Close)
            mainWindowAskedToClose();
        return false;
    }
    if (type == QEvent::Show)
        shown(widget);
    else if (type == QEvent::Hide)
        hidden(widget);
    return false;
}

// Turns the wish from personLeaves() into leaving. A close event without such a wish changes
// nothing, and the wish is used up, so that one wish covers one close.
void ExpectationWatch::mainWindowAskedToClose()
{
    if (_leaveAsked.isEmpty() || _ended)
        return;
    // The close the person asked for reached the main window (seen before
    // the window handles it).
    if (!_leaving)
    {
        _timeline << now() + " the person is leaving (" + _leaveAsked + ")";
        _endSettled = false;
        // The time without a sign of the end counts from this close, not from some earlier
        // leaving.
        _endSeenAt = elapsed();
    }
    _leaving = true;
    _leaveAsked.clear();
    // What the person sees once the close was handled: a question, the
    // program's wait, or the window gone; else the program stayed.
    QTimer::singleShot(0, this, [this] {
        // The state is checked anew, as the handling of the close may have ended the program or
        // the leaving already.
        if (_stopped || !_leaving || _ended || !_window || !_window->isVisible())
            return;
        for (QWidget* widget : QApplication::topLevelWidgets())
        {
            if (!widget->isVisible())
                continue;
            // Other boxes don't count as a sign of leaving: only a save question or the program's
            // wait keeps the person leaving.
            auto* box = qobject_cast<QMessageBox*>(widget);
            if ((box && isSaveQuestion(box)) || isWaitDialog(widget))
                return;
        }
        leavingEnds("the program stayed without asking");
    });
}

void ExpectationWatch::leavingEnds(const QString& why)
{
    _leaving = false;
    _timeline << now() + " the person is no longer leaving: " + why;
}

// Lets an answer change whether the person is leaving, but only for questions first shown during a
// leaving. An ordinary save or a cancelled file dialog at another time must not start or stop it.
void ExpectationWatch::answeredWhileLeaving(const QWidget* window, bool goesOn)
{
    if (!_askedWhileLeaving.contains(window))
        return;
    // A second answer to the same question (a click that came after Escape)
    // is the one the program acts on.
    if (!goesOn && _leaving)
        leavingEnds("the person cancelled " + describe(window));
    else if (goesOn && !_leaving)
    {
        _leaving = true;
        _endSettled = false;
        _endSeenAt = elapsed();
        _timeline << now() + " the person is leaving again (" + describe(window) + " answered anew)";
    }
}

// Connects to a box once, however often it is shown; a second set of connections would handle each
// answer twice.
void ExpectationWatch::follow(QWidget* window)
{
    if (_followed.contains(window))
        return;
    _followed.insert(window);
    // A box's address may come again for another box once it went.
    connect(window, &QObject::destroyed, this, [this, window] {
        // The pointer serves as a key only, since the widget part is already gone when destroyed
        // is sent.
        _followed.remove(window);
        _askedWhileLeaving.remove(window);
        _answered.remove(window);
        _filesAccepted.remove(window);
        _reportedTwice.remove(window);
    });
    if (auto* box = qobject_cast<QMessageBox*>(window))
        connect(box, &QMessageBox::buttonClicked, this, [this, box](QAbstractButton* button) {
            if (!_stopped)
                boxAnswered(box, button);
        });
    if (auto* file = qobject_cast<QFileDialog*>(window))
    {
        connect(file, &QFileDialog::fileSelected, this, [this, file](const QString& path) {
            if (!_stopped)
                fileAccepted(file, path);
        });
        // A click on Cancel that reaches the dialog while it goes after Save
        // ends it rejected: that is the answer the program acts on, as a
        // box's second click is.
        connect(file, &QDialog::finished, this, [this, file](int result) {
            // Matters only for a save dialog that fileAccepted() has recorded. A plain cancel is
            // dealt with in hidden().
            if (_stopped || result == QDialog::Accepted || !_filesAccepted.contains(file))
                return;
            // Taking the entry out undoes the save exactly once: the path is no longer expected on
            // disk, and the documents it had settled wait for a save again.
            const FileAccepted taken = _filesAccepted.take(file);
            _savedFiles.removeOne(taken.path);
            for (Document& each : _documents)
                if (taken.documents.contains(each.number))
                {
                    each.answered = false;
                    each.savePending = true;
                }
            _timeline << now() + " " + nameOf(file) + " " + describe(file)
                    + " answered anew: Cancel, which came while it went";
            answeredWhileLeaving(file, false);
        });
    }
}

// Reached from a click or, through hidden(), from a close without one, when the button may be null
// and counts as no button.
void ExpectationWatch::boxAnswered(QMessageBox* box, QAbstractButton* button)
{
    _answered.insert(box);
    const QMessageBox::StandardButton answer = button ? box->standardButton(button) : QMessageBox::NoButton;
    _timeline << now() + " " + nameOf(box) + " " + describe(box) + " answered "
            + (button ? button->text().remove('&') : QString("by its close"));
    Document* document = documentOf(box);
    if (document && isSaveQuestion(box))
    {
        // Discard settles the document at once. Save doesn't: it sets savePending, and
        // fileAccepted() marks the document answered when a file has been chosen.
        document->answered = answer == QMessageBox::Discard;
        document->savePending = answer == QMessageBox::Save;
    }
    // Save and Discard let the leaving go on; any other answer ends it.
    answeredWhileLeaving(box, answer == QMessageBox::Save || answer == QMessageBox::Discard);
}

void ExpectationWatch::fileAccepted(QFileDialog* file, const QString& path)
{
    _answered.insert(file);
    _timeline << now() + " file dialog accepted " + QFileInfo(path).fileName();
    answeredWhileLeaving(file, true);
    // A dialog for opening a file ends here, as it promises no file to be written.
    if (file->acceptMode() != QFileDialog::AcceptSave)
        return;
    _savedFiles << path;
    FileAccepted& accepted = _filesAccepted[file];
    accepted.path = path;
    const Document* document = documentOf(file);
    // A dialog under a known document settles that document only. If none is found above it, all
    // documents waiting for a save are settled, and their numbers are kept so that a late Cancel
    // can restore precisely those.
    for (Document& each : _documents)
        if (each.savePending && (!document || each.number == document->number))
        {
            each.answered = true;
            each.savePending = false;
            accepted.documents << each.number;
        }
}

// Notes each dialog that opens and brings the records of its box and document up to date. Waits
// and progress dialogs go into the timeline, but everything after the isBox() check is for
// questions and messages.
void ExpectationWatch::shown(QWidget* window)
{
    if (!qobject_cast<QDialog*>(window))
        return;
    noteDocuments();
    // hidden() handles only windows listed here, so dialogs without an entry are passed over
    // there.
    if (!_fronts.contains(window))
        _fronts << window;
    const QString who = nameOf(window);
    _timeline << now() + " " + who + " shows " + describe(window);
    if (!isBox(window))
        return;
    follow(window);
    // A box object may be shown again, and its earlier answer must not count for the new showing.
    _answered.remove(window);
    // The box the person's press came for: what follows is in front of it.
    disconnect(_pressBehind);
    const QStringList open = openBoxes();
    if (open.size() > 1)
    {
        // All boxes now open are marked as reported, or look() would report the same overlap once
        // more.
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (isBox(widget))
                _reportedTwice.insert(widget);
        addFault("TwoBoxes", "open at once: " + open.join(" and "));
    }
    auto* box = qobject_cast<QMessageBox*>(window);
    const bool asks = (box && isSaveQuestion(box)) || qobject_cast<QFileDialog*>(window);
    if (asks && _leaving)
        _askedWhileLeaving.insert(window);
    else
        _askedWhileLeaving.remove(window);
    if (!box)
        return;
    Document* document = documentOf(window);
    if (isSaveQuestion(box) && document)
    {
        // A new save question makes any earlier answer void: what counts is the answer to the last
        // one asked.
        document->answered = false;
        document->savePending = false;
    }
    if (isLossBox(box))
    {
        if (_leaving)
            addFault("LossToLeaving", who + " told a loss to the person, who is leaving");
        // The first loss brings the count to 1 and is fine; a second without a click on Start
        // between them brings it to 2 and is a fault. The click sets the count back to 0.
        if (document && ++document->lossesSinceStart > 1)
            addFault("LossTwice", who + QString(" told a loss %1 times since the person's Start").arg(
                document->lossesSinceStart));
    }
}

// Handles a dialog that went: starts the wait for another window of the program to become active,
// and finds the answer for boxes closed without a button click.
void ExpectationWatch::hidden(QWidget* window)
{
    const int front = _fronts.indexOf(window);
    if (front < 0)
        return;
    _fronts.removeAt(front);
    const QString who = nameOf(window);
    const QString what = describe(window);
    // Another window is expected to become active only while the main window is there and the
    // person is with the program.
    if (_underWindowManager && !isPersonLeftForAnother() && _window && _window->isVisible() && !_ended)
    {
        _activeDeadline = elapsed() + ACTIVATION_WAIT_MS;
        _activeReason = "after " + who + " " + what + " closed";
    }
    // An answer already handled by its signal must not be taken a second time.
    if (_answered.contains(window))
        return;
    // Closed without a click on a button: the window system's close (a
    // box then answers with its escape button), or a file dialog cancelled.
    if (auto* box = qobject_cast<QMessageBox*>(window))
        return boxAnswered(box, box->clickedButton());
    _timeline << now() + " " + who + " closed " + what;
    if (qobject_cast<QFileDialog*>(window))
        answeredWhileLeaving(window, false);
}

// Goes by number because the widget is being destroyed and can't be asked. The modified flag is
// therefore the one that noteDocuments() or programEnds() read last.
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

// May be reached through the hide event, the window's destruction or look(); the first one counts
// and the rest return early.
void ExpectationWatch::programEnds(const QString& how)
{
    if (_stopped || _ended)
        return;
    _ended = true;
    // All pending deadlines are dropped, since what they wait for can't come any more.
    _activeDeadline = -1;
    _endFrom = -1;
    _pressDeadline = -1;
    disconnect(_pressBehind);
    _timeline << now() + " the main window went (" + how + ")";
    for (const QString& box : openBoxes())
        addFault("EndedWithBoxOpen", "the program ended with " + box + " open");
    for (Document& document : _documents)
    {
        if (!document.widget)
            continue;
        // With the window merely hidden, its documents can still be asked for their current state.
        // When it is being deleted, the last noted flag has to do.
        if (how == "hidden")
            document.modified = document.widget->isWindowModified();
        if (document.modified && !document.answered)
        {
            addFault("EndedUnanswered",
                QString("the program ended and doc%1 has changes, its save question not answered Save or Discard")
                    .arg(document.number));
            // Cleared so that documentGone() doesn't report the same changes again when the widget
            // is destroyed.
            document.modified = false;
        }
    }
}

// To be called once the saving is over, as it looks at the disk at that moment. A missing file and
// an empty one both count as not written; the contents aren't read.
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
