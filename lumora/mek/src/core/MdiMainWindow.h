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
/// state at a time (ProgramEnd; the table in MdiMainWindow.cpp says what
/// each state does with a close asked, a document ready or gone, and a
/// document that stays):
///   Running   no end asked
///   Telling   every document hears that the program ends
///             (AbstractDocument::setProgramEnding), before any is asked
///   Asking    the sub-windows are closed in creation order, one at a time;
///             a document whose close is under way
///             (AbstractDocument::isClosing) is never counted as closed
///   Waiting   one document ends what it runs first: the window shows that
///             it waits and takes no input; the walk goes on once that
///             document is ready (closeReady) or gone, and once no box is
///             open
///   GivingUp  a document refused, or gave up a close it had accepted
///             (closeAbandoned): every document hears that the program
///             stays, then, one at a time, goes on with what it held back
///             (AbstractDocument::onProgramStays); then Running again
///   Ended     every document closed: the window closes (never while a box
///             is open, and after the boxes that wait for their turn)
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
        Telling,
        Asking,
        Waiting,
        GivingUp,
        Ended,
    };
    ProgramEnd programEnd() const { return _end; }
    /// While the end waits for a document: the dialog that says so.
    QWidget* waitDialog() const;

private:
    void setTexts();
    void tile(bool horizontally);
    /// Asks the documents in turn; true when every one has closed, false
    /// when the end waits for one or was given up.
    bool askInTurn();
    void waitFor(QMdiSubWindow* window, AbstractDocument* document);
    /// The document waited for is ready or gone: the walk goes on once no
    /// box is open.
    void goOn();
    /// Ended: the window closes after the boxes that wait (BoxQueue).
    void closeInTurn();
    /// A document stays: the program stays.
    void giveUp();
    void stopWaiting();
    void tellDocuments(bool ending);

    ProgramEnd _end = ProgramEnd::Running;
    QList<QMetaObject::Connection> _waits;  // on the document the end waits for
    QPointer<QWidget> _waitDialog;  // owned by the window while it waits

    MdiArea* _area;             // owned (central widget)
    QSignalMapper* _mapper;     // owned by the window
    QMenu* _windowMenu;         // owned by the window
};

} // namespace mek

#endif
