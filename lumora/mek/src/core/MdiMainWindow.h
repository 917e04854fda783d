#ifndef Mek_Core_MdiMainWindow_INCLUDED
#define Mek_Core_MdiMainWindow_INCLUDED

#include "core/MdiArea.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMdiSubWindow>
#include <QSignalMapper>

namespace mek {

class AbstractDocument;

/// A main window whose central widget is an MdiArea, with the Window menu
/// and its actions (close, close all, cascade, three tilings, next,
/// previous), enabled only while a sub-window is active.
///
/// Closing the window is the program's end, and the window owns it: every
/// document hears it first (AbstractDocument::setProgramEnding), then the
/// sub-windows are closed in creation order, one at a time. A document that
/// accepted but ends what it runs first (AbstractDocument::isClosing) is
/// waited for: its turn comes again once it is ready (closeReady) or its
/// sub-window has gone. The first document that refuses, or that gives up a
/// close it had accepted (closeAbandoned), ends the exit: every document
/// hears that the program stays. GUI thread only.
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

private slots:
    /// The close of the window goes on after the document it waited for.
    void resumeClose();
    /// The program stays: the exit ends, and the documents hear it.
    void endExit();

private:
    void setTexts();
    void tile(bool horizontally);
    void waitFor(QMdiSubWindow* window, AbstractDocument* document);
    void stopWaiting();
    void tellDocuments(bool ending);

    bool _ending = false;  // the program ends: the documents were told
    QList<QMetaObject::Connection> _waits;  // on the document the end waits for

    MdiArea* _area;             // owned (central widget)
    QSignalMapper* _mapper;     // owned by the window
    QMenu* _windowMenu;         // owned by the window
};

} // namespace mek

#endif
