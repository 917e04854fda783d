#ifndef Mek_Core_MdiMainWindow_INCLUDED
#define Mek_Core_MdiMainWindow_INCLUDED

#include "core/MdiArea.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMdiSubWindow>
#include <QSignalMapper>

namespace mek {

/// A main window whose central widget is an MdiArea, with the Window menu
/// and its actions (close, close all, cascade, three tilings, next,
/// previous), enabled only while a sub-window is active. Closing the window
/// closes the sub-windows in creation order and stops at the first that
/// refuses; when that document closes itself later (it accepted the close
/// but ends what it runs first: AbstractDocument::isClosing), the window
/// closes again once that sub-window has gone, unless the document gave up
/// that close (AbstractDocument::closeAbandoned). GUI thread only.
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
    /// The close of the window goes on after a document that closed itself.
    void resumeClose();

private:
    void setTexts();
    void tile(bool horizontally);

    MdiArea* _area;             // owned (central widget)
    QSignalMapper* _mapper;     // owned by the window
    QMenu* _windowMenu;         // owned by the window
};

} // namespace mek

#endif
