#ifndef Solvane_Tests_Support_ExpectationWatch_INCLUDED
#define Solvane_Tests_Support_ExpectationWatch_INCLUDED

// What a person in front of the main window expects of its documents, their
// boxes and the program's end, checked while a test drives the program: on
// every window that shows or hides and on every close the main window gets
// (a filter on the application's events, so also inside the nested event
// loops of modal windows), and on every look (look(), which the driving
// test calls often, e.g. from a 10 ms timer).
//
// The checks read what a person sees (the windows that are open and their
// texts, a document's modified mark, the input the window system delivered,
// under a window manager the X server's active window) and the record of the
// person's own actions that the driving test gives (personLeaves,
// personSwitchesAway, personAway, personTypesAway, personBack): never the
// program's own flags, which are what is checked.
//
//   TwoBoxes          two boxes open at once. A box is a message box, a file
//                     dialog, an input dialog, or another modal dialog that
//                     waits for an answer (it has buttons: the conflict
//                     editor); not a progress or busy dialog, not the
//                     program's end waiting ("Waiting for ..."), and not the
//                     learn-mode display or the Base ID dialog, over which
//                     their own boxes come
//   LossToLeaving     "The remote connection was terminated" shown while the
//                     person is leaving: from the moment the person's close
//                     of the main window (personLeaves) reached it, until
//                     they cancelled a save question or file dialog asked
//                     meanwhile, or the program visibly stayed (at the next
//                     event-loop turn after the close no save question, no
//                     "Waiting for ...", the main window still there)
//   LossTwice         a document told the loss twice with no click of the
//                     person's on its Start in between
//   EndedUnanswered   a document with changes (its modified mark) went
//                     (closed, or the program ended) without its save
//                     question answered Save or Discard
//   EndedWithBoxOpen  the main window went while a box was open
//   NoActiveWindow    a box or dialog closed while the person is in the
//                     program, the main window stays, and no window of the
//                     program became the X server's active window within
//                     1.5 s (only under a window manager)
//   KeyboardTaken     while the person is in another application (from
//                     personAway until personBack), the X server's active
//                     window became another than that application's, or
//                     what the person typed there did not arrive there
//                     within 5 s (only under a window manager)
//   NotSaved          Save was answered and a file name given, and no file
//                     was written there (checkSavedFiles)
//   EndNeverCame      the person is leaving, has answered every question (no
//                     box open, every document with changes answered Save
//                     or Discard), and the program did not end within 25 s
//                     of that, wherever the person is; not once the person
//                     cancelled, nor once the program visibly stayed (for
//                     1 s no "Waiting for ...", no box, documents still
//                     there, the main window shown)
//   BoxNeverCame      the person pressed into a window of the program
//                     (personPressesInto) while a window of it asked for
//                     their attention (a box waits for their return), and
//                     within 2 s no box showed and the program did not end
//                     (only under a window manager)
//   PressWentBehind   that press reached the button it landed on, behind
//                     the box that waited (only under a window manager)
//
// Documents are the widgets of the main window's tabbed area, named doc1,
// doc2, ... in the order they appeared. GUI thread only.

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QtGui/qwindowdefs.h>

#include <vector>

class QAbstractButton;
class QFileDialog;
class QMainWindow;
class QMessageBox;
class QWidget;

namespace solvane {
namespace test {

class OtherApplication;

class ExpectationWatch : public QObject
{
public:
    struct Fault
    {
        qint64 atMs;
        QString kind;
        QString text;
    };

    /// Watches window (not owned) from now on; the clock starts here. The
    /// checks of the X server's active window (NoActiveWindow,
    /// KeyboardTaken) only with underWindowManager.
    ExpectationWatch(QMainWindow* window, bool underWindowManager);
    ~ExpectationWatch() override;

    /// Stops every check (before a test tears the program down).
    void stop();
    /// Looks at the documents and the open windows; call often.
    void look();

    // The person's record, given by the driving test as the person acts.

    /// The person asks to leave (how: "Alt+F4", "File > Exit", ...): from
    /// the main window's next close on, the person is leaving.
    void personLeaves(const QString& how);
    /// The person switches to another application: from now on until
    /// personBack no window of the program needs to be active.
    void personSwitchesAway();
    /// The person works in other (not owned; it outlives the watch's use of
    /// it), which the X server has active now, until personBack.
    void personAway(const OtherApplication* other);
    /// The person typed text in the other application.
    void personTypesAway(const QString& text);
    /// The person's own action brings the program back (a click into it).
    void personBack();
    /// The person presses into widget (not owned), a window of the program
    /// or a widget in one, through the window system (after personBack when
    /// that brings the program back). Call it before the press goes out.
    void personPressesInto(QWidget* widget);
    /// True from the close that followed personLeaves until the person
    /// cancelled or the program stayed.
    bool isPersonLeaving() const { return _leaving; }
    /// True between personAway and personBack.
    bool isPersonAway() const { return _other != nullptr; }
    /// True between personSwitchesAway or personAway and personBack.
    bool isPersonLeftForAnother() const { return _switching || _other; }
    /// True while the person, leaving with every question answered, waits
    /// for the program to end (until it ended, or EndNeverCame).
    bool isEndAwaited() const { return _endFrom >= 0; }
    /// True while a press of the person's waits for the box that asked for
    /// their attention (until it came, or BoxNeverCame).
    bool isBoxAwaited() const { return _pressDeadline >= 0; }
    /// How long the program may take to end once the leaving person has
    /// answered every question (EndNeverCame); tests of the watch shorten it.
    void setEndWait(qint64 ms) { _endWaitMs = ms; }

    /// Milliseconds since the watch began.
    qint64 elapsed() const { return _clock.elapsed(); }
    /// "t=1.2s": a moment on the watch's clock.
    QString at(qint64 ms) const;
    QString now() const { return at(elapsed()); }

    /// "doc2" for a document or a window of it, "main" for other windows of the main window.
    QString nameOf(const QWidget* widget) const;
    /// The documents still there, in the order they appeared.
    QList<QWidget*> documents() const;
    /// True once the main window went (hidden or deleted).
    bool programEnded() const { return _ended; }
    /// "box doc2 Warning|The remote connection was terminated", "answered Discard", ... in order.
    const QStringList& timeline() const { return _timeline; }
    const std::vector<Fault>& faults() const { return _faults; }
    /// The files the person saved to (a file dialog accepted to save).
    const QStringList& savedFiles() const { return _savedFiles; }
    /// Adds a NotSaved fault for each file saved to that is missing or empty.
    void checkSavedFiles();
    /// Adds a fault of the test's own (e.g. the program did not come to rest).
    void addFault(const QString& kind, const QString& text);
    /// A short description of a box: its title and the first line of its text.
    static QString describe(const QWidget* window);
    /// True for a window a person sees as a box (see TwoBoxes above).
    static bool isBox(const QWidget* window);
    static bool isSaveQuestion(const QMessageBox* box);
    static bool isLossBox(const QMessageBox* box);
    /// True for the program's end waiting for a document ("Waiting for ...").
    static bool isWaitDialog(const QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Document
    {
        QPointer<QWidget> widget;
        int number = 0;
        bool modified = false;
        /// Save or Discard given at its latest save question (Save: once
        /// the file was given, or the changes were saved).
        bool answered = false;
        bool savePending = false;
        int lossesSinceStart = 0;
    };

    void noteDocuments();
    Document* documentOf(const QWidget* widget);
    void shown(QWidget* window);
    void hidden(QWidget* window);
    void mainWindowAskedToClose();
    void documentGone(int number);
    void programEnds(const QString& how);
    QStringList openBoxes() const;
    /// True when the X server's active window is a shown window of the program.
    bool isProgramActive() const;
    void lookAtActiveWindow();
    void lookAtOtherApplication();
    void lookAtTheEnd();
    void lookAtThePress();
    /// True when a shown window of the program asks for the person's
    /// attention on the X server.
    bool isProgramMarked() const;
    QString describeXWindow(WId window) const;
    void leavingEnds(const QString& why);
    void answeredWhileLeaving(const QWidget* window, bool goesOn);
    /// Follows a box's answers from its first showing until it goes.
    void follow(QWidget* window);
    void boxAnswered(QMessageBox* box, QAbstractButton* button);
    void fileAccepted(QFileDialog* file, const QString& path);

    QPointer<QMainWindow> _window;
    bool _underWindowManager;
    bool _stopped = false;
    bool _ended = false;
    QElapsedTimer _clock;
    std::vector<Document> _documents;
    QList<QPointer<QWidget>> _fronts;
    QSet<const QWidget*> _reportedTwice;
    qint64 _activeDeadline = -1;
    QString _activeReason;
    QStringList _timeline;
    std::vector<Fault> _faults;
    QStringList _savedFiles;

    QString _leaveAsked;
    bool _leaving = false;
    /// Boxes followed (see follow), those asked while the person was
    /// leaving, and those answered since they last showed.
    QSet<const QWidget*> _followed;
    QSet<const QWidget*> _askedWhileLeaving;
    QSet<const QWidget*> _answered;
    // What a file dialog's accept counted, taken back when a Cancel that
    // came while it went ended it rejected after all.
    struct FileAccepted
    {
        QString path;
        QList<int> documents;  // whose save was pending
    };
    QHash<const QWidget*, FileAccepted> _filesAccepted;

    bool _switching = false;
    const OtherApplication* _other = nullptr;  // not owned; while the person is away
    const OtherApplication* _typedIn = nullptr;  // not owned; where the person typed last
    bool _takenReported = false;
    QString _typedAway;
    QString _typedBefore;
    qint64 _typedDeadline = -1;

    // The program's end once the leaving person has answered every question.
    qint64 _endWaitMs;
    qint64 _endFrom = -1;  // since when nothing is asked; -1: not awaited
    qint64 _endSeenAt = -1;  // the last look that saw the end go on (its wait or a box)
    bool _endSettled = false;  // reported, or the program visibly stayed: until the next leave

    // A press into the program while a box waited for the person.
    qint64 _pressDeadline = -1;
    QString _pressWhere;
    QMetaObject::Connection _pressBehind;
};

} // namespace test
} // namespace solvane

#endif
