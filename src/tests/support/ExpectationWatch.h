#ifndef Solvane_Tests_Support_ExpectationWatch_INCLUDED
#define Solvane_Tests_Support_ExpectationWatch_INCLUDED

// What a person in front of the main window expects of its link documents,
// their boxes and the program's end, checked while a test drives the
// program: on every window that shows or hides (a filter on the
// application's events, so also inside the nested event loops of modal
// windows) and on every look (look(), which the driving test calls often,
// e.g. from a 10 ms timer).
//
//   TwoBoxes          two message boxes or file dialogs open at once
//   LossToLeaving     "The remote connection was terminated" shown while the
//                     program ends (a document has heard of the end)
//   LossTwice         a document told the loss of one session twice
//   EndedUnanswered   a document with changes went (closed, or the program
//                     ended) without its save question answered Save or
//                     Discard
//   EndedWithBoxOpen  the main window went while a box or file dialog was
//                     open
//   NoActiveWindow    a box or dialog closed, the main window stays, and no
//                     window of the program became active within 1.5 s
//                     (only where activation means something: a real
//                     display with a window manager; see checksActiveWindow)
//   NotSaved          Save was answered and a file name given, and no file
//                     was written there (checkSavedFiles)
//
// Documents are named doc1, doc2, ... in the order they appeared.

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <vector>

class LinkDialog;
class MainWindow;
class QDialog;
class QMessageBox;
class QWidget;

namespace solvane {
namespace test {

class ExpectationWatch : public QObject
{
public:
    struct Fault
    {
        qint64 atMs;
        QString kind;
        QString text;
    };

    /// Watches window from now on; the clock starts here.
    ExpectationWatch(MainWindow* window, bool checksActiveWindow);
    ~ExpectationWatch() override;

    /// Stops every check (before a test tears the program down).
    void stop();
    /// Looks at the documents and the open windows; call often.
    void look();

    /// Milliseconds since the watch began.
    qint64 elapsed() const { return _clock.elapsed(); }
    /// "t=1.2s": a moment on the watch's clock.
    QString at(qint64 ms) const;
    QString now() const { return at(elapsed()); }

    /// "doc2" for a document or a window of it, "main" for other windows of the main window.
    QString nameOf(const QWidget* widget) const;
    /// The documents still there, in the order they appeared.
    QList<LinkDialog*> documents() const;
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
    static bool isSaveQuestion(const QMessageBox* box);
    static bool isLossBox(const QMessageBox* box);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Document
    {
        QPointer<LinkDialog> dialog;
        int number = 0;
        bool modified = false;
        bool remoteMode = false;
        /// Save or Discard given at its latest save question (Save: once
        /// the file was given, or the changes were saved).
        bool answered = false;
        bool savePending = false;
        int lossesThisSession = 0;
    };

    void noteDocuments();
    Document* documentOf(const QWidget* widget);
    void shown(QWidget* window);
    void hidden(QWidget* window);
    void documentGone(int number);
    void programEnds(const QString& how);
    int openBoxes() const;
    bool anyProgramEnding() const;

    QPointer<MainWindow> _window;
    bool _checksActiveWindow;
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
};

} // namespace test
} // namespace solvane

#endif
