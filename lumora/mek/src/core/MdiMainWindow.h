#ifndef Mek_Core_MdiMainWindow_INCLUDED
#define Mek_Core_MdiMainWindow_INCLUDED

#include "core/MdiArea.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMdiSubWindow>
#include <QPointer>
#include <QSignalMapper>

namespace mek {

class AbstractDocument;

/// A main window whose central widget is an MdiArea, with the Window menu
/// and its actions (close, close all, cascade, three tilings, next,
/// previous), enabled only while a sub-window is active.
///
/// Closing the window is the program's end, and the window owns it, one
/// state at a time (ProgramEnd). Its table (endCell, in MdiMainWindow.cpp;
/// the same in ARCHITECTURE.md) lists every transition: which state an
/// event leads to and what is done there. dispatch is the one way the state
/// changes.
///   Running   no end asked
///   InTurn    the sub-windows are closed in creation order, one at a time;
///             a document whose close is under way
///             (AbstractDocument::isClosing) is never counted as closed.
///             From here on every document sees that the program ends
///             (AbstractDocument::isProgramEnding reads this state)
///   Awaiting  one document ends what it runs first: the window shows that
///             it waits for it (once the person is in the program: shown
///             while they are elsewhere, the modal dialog would take their
///             keyboard) and takes no input (a box's own is the box's);
///             the documents are closed in turn again once that document
///             is ready (closeReady) or gone, and once no box is open
///   Ended     every document closed: the window closes (never while a box
///             is open, and after the boxes that wait for their turn)
/// A document that refused in its turn, or gave up a close the end waited
/// for (closeAbandoned), ends the end: Running again, and the documents,
/// one at a time once no box is open, go on with what they held back for a
/// person who was leaving (AbstractDocument::onProgramStays).
/// GUI thread only.
class MdiMainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MdiMainWindow(QWidget* parent = nullptr);
    ~MdiMainWindow() override;

    MdiArea* mdiArea() const { return _area; }
    QMenu* windowMenu() const { return _windowMenu; }
    QMdiSubWindow* addSubWindow(QWidget* widget, Qt::WindowFlags flags = Qt::WindowFlags());
    /// The widget of the document in front (the last active one while no
    /// window of the program is active); null without documents.
    QWidget* activeSubWindowWidget() const;
    void setBackgroundPixmap(const QPixmap& pixmap);

public slots:
    virtual void onSubWindowActivated(QMdiSubWindow* window);
    void updateActions();
    void updateWindowMenu();
    void setActiveSubWindow(QWidget* window);
    void tileSubWindowsHorizontally();
    void tileSubWindowsVertically();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

    QAction* _closeAction;
    QAction* _closeAllAction;
    QAction* _cascadeAction;
    QAction* _tileAction;
    QAction* _tileHorizontalAction;
    QAction* _tileVerticalAction;
    QAction* _nextAction;
    QAction* _previousAction;
    QAction* _separatorAction;

public:
    /// The program's end, one state at a time (see above).
    enum class ProgramEnd
    {
        Running,
        InTurn,
        Awaiting,
        Ended,
    };
    /// What happens to the program's end.
    enum class EndEvent
    {
        CloseAsked,  // the window's close (File > Exit, the window system, the last step of the end)
        DocumentUnderWay,  // in turn, a document whose close is under way
        DocumentReady,  // the document waited for is ready (closeReady) or gone
        TurnsAgain,  // after a wait, no box is open: the documents' turns go on
        DocumentStays,  // a document refused in its turn, or gave up the close waited for
        AllClosed,  // every document has closed in its turn
    };
    /// What is done in the state entered.
    enum class EndAction
    {
        None,
        CloseInTurn,  // every document asked to close, in creation order; its outcome is the next event
        Await,  // the window shows that it waits for the document, and listens to it
        TurnsOnceNoBox,  // TurnsAgain once every open box has been answered
        Stay,  // the program stays: the documents go on, one at a time, with what they held back
        CloseWindow,  // the window closes
    };
    /// A transition: in state, event leads to next, where action is done.
    struct EndCell
    {
        ProgramEnd state;
        EndEvent event;
        ProgramEnd next;
        EndAction action;
    };
    /// The transition of state on event; null when the state does not
    /// listen to it (nothing happens).
    static const EndCell* endCell(ProgramEnd state, EndEvent event);

    ProgramEnd programEnd() const { return _end; }
    /// While the end waits for a document: the dialog that says so.
    QWidget* waitDialog() const;

private:
    void setTexts();
    void tile(bool horizontally);
    /// The one way the program's end changes: event's transition, if the
    /// state has one, entered before its action runs.
    void dispatch(EndEvent event);
    /// Closes the documents in turn until one is under way, one stays or
    /// all have closed, and dispatches which; or, at a document that asks
    /// while the person works in another application, askOnceBack.
    void closeInTurn();
    void awaitDocument();
    /// The "Waiting for ..." dialog, once the person is in the program.
    void showWaitDialog();
    /// The turns go on (TurnsAgain) through the box door: once the person
    /// is back, the window marked meanwhile.
    void askOnceBack();
    /// Ended: the window closes after the boxes that wait (BoxQueue).
    void closeAfterWaitingBoxes();
    void stopAwaiting();
    void stay();

    ProgramEnd _end = ProgramEnd::Running;  // written by dispatch only
    QPointer<QMdiSubWindow> _awaited;  // the sub-window of the document the end waits for
    QList<QMetaObject::Connection> _waits;  // on the document the end waits for
    QPointer<QWidget> _waitDialog;  // owned by the window while it waits
    QString _waitText;  // what the dialog says while the end awaits a document

    MdiArea* _area;             // owned (central widget)
    QSignalMapper* _mapper;     // owned by the window
    QMenu* _windowMenu;         // owned by the window
};

} // namespace mek

#endif
