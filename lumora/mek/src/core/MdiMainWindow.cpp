#include "core/MdiMainWindow.h"

#include "core/AbstractDocument.h"
#include "core/BoxQueue.h"
#include "core/KeyboardHolder.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPointer>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace mek {

namespace {

// How long the window system has to give the activation to a window of the
// program after one of its windows went, before the program takes it.
constexpr int ACTIVATION_LOOK_MS = 150;

/// The title as Qt shows it in a title bar: an odd run of "[*]" placeholders
/// ends in the modified mark "*" (when the window is modified and the style
/// shows it) or in nothing, and "[*][*]" stands for a literal "[*]".
QString displayedTitle(const QWidget* window)
{
    const QString placeholder = QStringLiteral("[*]");
    QString title = window->windowTitle();
    const bool showMark = window->isWindowModified()
        && window->style()->styleHint(QStyle::SH_TitleBar_ModifyNotification, nullptr, window);
    int index = title.indexOf(placeholder);
    while (index != -1)
    {
        index += placeholder.size();
        int count = 1;
        while (title.indexOf(placeholder, index) == index)
        {
            ++count;
            index += placeholder.size();
        }
        if (count % 2 != 0)
        {
            const int last = title.lastIndexOf(placeholder, index - 1);
            if (showMark)
                title.replace(last, placeholder.size(), QStringLiteral("*"));
            else
                title.remove(last, placeholder.size());
            index = last;
        }
        index = title.indexOf(placeholder, index);
    }
    return title.replace(QStringLiteral("[*][*]"), placeholder);
}

} // namespace

MdiMainWindow::MdiMainWindow(QWidget* parent) : QMainWindow(parent), _area(new MdiArea())
{
    _area->setViewMode(QMdiArea::TabbedView);
    _area->setTabsMovable(true);
    _area->setTabsClosable(true);
    if (auto* tabBar = _area->findChild<QTabBar*>())
        tabBar->setExpanding(false);
    _area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    _area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(_area);
    connect(_area, &QMdiArea::subWindowActivated, this, &MdiMainWindow::onSubWindowActivated);

    _mapper = new QSignalMapper(this);
    connect(_mapper, &QSignalMapper::mappedWidget, this, &MdiMainWindow::setActiveSubWindow);

    _closeAction = new QAction(this);
    connect(_closeAction, &QAction::triggered, _area, &QMdiArea::closeActiveSubWindow);
    _closeAllAction = new QAction(this);
    connect(_closeAllAction, &QAction::triggered, _area, &QMdiArea::closeAllSubWindows);
    _cascadeAction = new QAction(QIcon(":/images/application_cascade.png"), QString(), this);
    connect(_cascadeAction, &QAction::triggered, _area, &QMdiArea::cascadeSubWindows);
    _tileAction = new QAction(QIcon(":/images/application_view_tile.png"), QString(), this);
    connect(_tileAction, &QAction::triggered, _area, &QMdiArea::tileSubWindows);
    _tileHorizontalAction = new QAction(QIcon(":/images/application_tile_horizontal.png"), QString(), this);
    connect(_tileHorizontalAction, &QAction::triggered, this, &MdiMainWindow::tileSubWindowsHorizontally);
    _tileVerticalAction = new QAction(QIcon(":/images/application_tile_vertical.png"), QString(), this);
    connect(_tileVerticalAction, &QAction::triggered, this, &MdiMainWindow::tileSubWindowsVertically);
    _nextAction = new QAction(this);
    connect(_nextAction, &QAction::triggered, _area, &QMdiArea::activateNextSubWindow);
    _previousAction = new QAction(this);
    connect(_previousAction, &QAction::triggered, _area, &QMdiArea::activatePreviousSubWindow);
    _separatorAction = new QAction(this);
    _separatorAction->setSeparator(true);

    _windowMenu = new QMenu(this);
    updateWindowMenu();
    connect(_windowMenu, &QMenu::aboutToShow, this, &MdiMainWindow::updateWindowMenu);
    statusBar()->showMessage(QString());
    setTexts();
    updateActions();
    // Every window of the program that goes (a box, a file dialog, a
    // document's window) is watched for: see eventFilter.
    KeyboardHolder::follow();
    qApp->installEventFilter(this);
}

bool MdiMainWindow::eventFilter(QObject* watched, QEvent* event)
{
    // The end awaits a document, and its "Waiting for ..." dialog waits for
    // the person's return: what they press or type in this window on their
    // return starts nothing (as behind the dialog, which is modal to this
    // window only), and brings the dialog at once. A box that came on their
    // return is theirs to answer.
    if (_end == ProgramEnd::Awaiting && !_waitDialog && watched->isWidgetType()
        && static_cast<QWidget*>(watched)->window() == this && BoxQueue::isRefusedInput(event->type()))
    {
        QTimer::singleShot(0, this, [this] { showWaitDialog(); });
        return true;
    }
    // A box or a dialog that goes gives the activation back to the window
    // under it, as the window system decides; not always (a box over a
    // window-modal dialog, a file dialog whose document went with it). Where
    // then, a moment later, no window of the program is active, the modal
    // dialog in front is, or else this window: the person's next key
    // reaches the program. Never while the person works in another
    // application: the keyboard is theirs there.
    if (event->type() == QEvent::Hide && watched != this && watched->isWidgetType()
        && static_cast<QWidget*>(watched)->isWindow())
    {
        QTimer::singleShot(ACTIVATION_LOOK_MS, this, [this] {
            if (!isVisible() || QApplication::activeWindow() || QApplication::activePopupWidget()
                || KeyboardHolder::isOtherApplication())
                return;
            QWidget* modal = QApplication::activeModalWidget();
            (modal && modal->isVisible() ? modal : static_cast<QWidget*>(this))->activateWindow();
        });
    }
    return QMainWindow::eventFilter(watched, event);
}

MdiMainWindow::~MdiMainWindow()
{
    // The area closes its sub-windows while the widget tree is torn down;
    // no activation may reach this half-destroyed window, nor the going of
    // the document that a close of the window waited for.
    qApp->removeEventFilter(this);
    disconnect(_area, nullptr, this, nullptr);
    stopAwaiting();
}

void MdiMainWindow::setTexts()
{
    struct Text
    {
        QAction* action;
        QString text;
        QString tip;
    };
    const Text texts[] = {{_closeAction, tr("Cl&ose"), tr("Close the active window")},
        {_closeAllAction, tr("Close &All"), tr("Close all windows")},
        {_cascadeAction, tr("&Cascade"), tr("Cascade windows")},
        {_tileAction, tr("Tile Automatically"), tr("Tile windows automatically")},
        {_tileHorizontalAction, tr("Tile Horizontally"), tr("Tile windows horizontally")},
        {_tileVerticalAction, tr("Tile Vertically"), tr("Tile windows vertically")},
        {_nextAction, tr("Ne&xt"), tr("Move focus to the next window")},
        {_previousAction, tr("Pre&vious"), tr("Move focus to the previous window")}};
    for (const Text& text : texts)
    {
        text.action->setText(text.text);
        text.action->setStatusTip(text.tip);
    }
    _closeAction->setShortcut(QKeySequence(tr("Ctrl+F4")));
    _nextAction->setShortcuts(QKeySequence::NextChild);
    _previousAction->setShortcuts(QKeySequence::PreviousChild);
    _windowMenu->setTitle(tr("&Window"));
}

QMdiSubWindow* MdiMainWindow::addSubWindow(QWidget* widget, Qt::WindowFlags flags)
{
    // A document opened while the program ends (between two documents'
    // turns) sees it too: it asks this window (isProgramEnding).
    QMdiSubWindow* window = _area->addSubWindow(widget, flags);
    // Qt gives every sub-window a Close of its own (its system menu) on the
    // keys of the Window menu's Close. While the person works in a document
    // both would be on, and two actions on one key do nothing: the Window
    // menu's Close keeps the keys, the sub-window's stays in its menu.
    const QList<QKeySequence> closeKeys = _closeAction->shortcuts();
    QList<QAction*> actions = window->actions();
    if (QMenu* menu = window->systemMenu())
        actions += menu->actions();
    for (QAction* action : actions)
    {
        QList<QKeySequence> keys = action->shortcuts();
        const auto taken = [&](const QKeySequence& key) { return closeKeys.contains(key); };
        keys.erase(std::remove_if(keys.begin(), keys.end(), taken), keys.end());
        if (keys.size() != action->shortcuts().size())
            action->setShortcuts(keys);
    }
    return window;
}

QWidget* MdiMainWindow::activeSubWindowWidget() const
{
    // The document in front, also while the program is not the active
    // application: a window of the program that went while the person was
    // in another one leaves no window active, and the document's actions
    // stay as they were.
    QMdiSubWindow* window = _area->currentSubWindow();
    return window ? window->widget() : nullptr;
}

void MdiMainWindow::setBackgroundPixmap(const QPixmap& pixmap)
{
    _area->setBackgroundPixmap(pixmap);
}

void MdiMainWindow::onSubWindowActivated(QMdiSubWindow*)
{
    updateActions();
}

void MdiMainWindow::updateActions()
{
    const bool active = activeSubWindowWidget() != nullptr;
    for (QAction* action : {_closeAction, _closeAllAction, _cascadeAction, _tileAction, _tileHorizontalAction,
             _tileVerticalAction, _nextAction, _previousAction})
        action->setEnabled(active);
    _separatorAction->setVisible(active);
}

void MdiMainWindow::updateWindowMenu()
{
    _windowMenu->clear();
    _windowMenu->addAction(_closeAction);
    _windowMenu->addAction(_closeAllAction);
    _windowMenu->addSeparator();
    _windowMenu->addAction(_cascadeAction);
    _windowMenu->addAction(_tileAction);
    _windowMenu->addAction(_tileHorizontalAction);
    _windowMenu->addAction(_tileVerticalAction);
    _windowMenu->addSeparator();
    _windowMenu->addAction(_nextAction);
    _windowMenu->addAction(_previousAction);
    _windowMenu->addAction(_separatorAction);
    const QList<QMdiSubWindow*> windows = _area->subWindowList();
    _separatorAction->setVisible(!windows.isEmpty());
    QWidget* active = activeSubWindowWidget();
    for (int i = 0; i < windows.size(); ++i)
    {
        QMdiSubWindow* window = windows.at(i);
        const QString title = displayedTitle(window->widget() ? window->widget() : window);
        const QString text = (i < 9 ? tr("&%1 %2") : tr("%1 %2")).arg(i + 1).arg(title);
        QAction* action = _windowMenu->addAction(text);
        action->setCheckable(true);
        action->setChecked(active != nullptr && window->widget() == active);
        connect(action, &QAction::triggered, _mapper, QOverload<>::of(&QSignalMapper::map));
        _mapper->setMapping(action, window);
    }
}

void MdiMainWindow::setActiveSubWindow(QWidget* window)
{
    if (auto* sub = qobject_cast<QMdiSubWindow*>(window))
        _area->setActiveSubWindow(sub);
}

void MdiMainWindow::tile(bool horizontally)
{
    _area->cascadeSubWindows();
    const QList<QMdiSubWindow*> windows = _area->subWindowList();
    if (windows.isEmpty())
        return;
    const QSize size = _area->maximumViewportSize();
    const int n = windows.size();
    QPoint position(0, 0);
    for (QMdiSubWindow* window : windows)
    {
        if (horizontally)
            window->setGeometry(0, 0, size.width() / n, size.height());
        else
            window->setGeometry(0, 0, size.width(), size.height() / n);
        window->move(position);
        if (horizontally)
            position.rx() += window->width();
        else
            position.ry() += window->height();
    }
}

void MdiMainWindow::tileSubWindowsHorizontally() { tile(true); }
void MdiMainWindow::tileSubWindowsVertically() { tile(false); }

// The program's end: every transition, the state entered and what is done
// there (ARCHITECTURE.md shows it as a grid of states and events). A pair
// not listed is not listened to: a close asked while the documents are
// closed in turn (the turns go on) or while the end waits (no input reaches
// the window), say, changes nothing.
namespace {

using ProgramEnd = MdiMainWindow::ProgramEnd;
using EndEvent = MdiMainWindow::EndEvent;
using EndAction = MdiMainWindow::EndAction;

constexpr MdiMainWindow::EndCell END_TABLE[] = {
    {ProgramEnd::Running, EndEvent::CloseAsked, ProgramEnd::InTurn, EndAction::CloseInTurn},
    {ProgramEnd::InTurn, EndEvent::DocumentUnderWay, ProgramEnd::Awaiting, EndAction::Await},
    {ProgramEnd::InTurn, EndEvent::TurnsAgain, ProgramEnd::InTurn, EndAction::CloseInTurn},
    {ProgramEnd::InTurn, EndEvent::DocumentStays, ProgramEnd::Running, EndAction::Stay},
    {ProgramEnd::InTurn, EndEvent::AllClosed, ProgramEnd::Ended, EndAction::CloseWindow},
    {ProgramEnd::Awaiting, EndEvent::DocumentReady, ProgramEnd::InTurn, EndAction::TurnsOnceNoBox},
    {ProgramEnd::Awaiting, EndEvent::DocumentStays, ProgramEnd::Running, EndAction::Stay},
    {ProgramEnd::Ended, EndEvent::CloseAsked, ProgramEnd::Ended, EndAction::None},
};

/// Says that the program's end waits for a document, window-modal on the
/// main window: no input reaches the window or its documents meanwhile, so
/// nothing the person starts then runs into the end. Neither Escape nor the
/// window system's close ends it: the document it waits for does.
class WaitDialog : public QDialog
{
public:
    WaitDialog(QWidget* parent, const QString& text) : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint)
    {
        setWindowModality(Qt::WindowModal);
        setWindowTitle(parent->windowTitle());
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(new QLabel(text, this));
        auto* bar = new QProgressBar(this);
        bar->setRange(0, 0);
        layout->addWidget(bar);
    }

    void reject() override {}

protected:
    void closeEvent(QCloseEvent* event) override { event->ignore(); }
};

} // namespace

const MdiMainWindow::EndCell* MdiMainWindow::endCell(ProgramEnd state, EndEvent event)
{
    for (const EndCell& cell : END_TABLE)
        if (cell.state == state && cell.event == event)
            return &cell;
    return nullptr;
}

QWidget* MdiMainWindow::waitDialog() const
{
    return _waitDialog.data();
}

void MdiMainWindow::dispatch(EndEvent event)
{
    const EndCell* cell = endCell(_end, event);
    if (!cell)
        return;
    _end = cell->next;
    switch (cell->action)
    {
    case EndAction::None:
        break;
    case EndAction::CloseInTurn:
        delete _waitDialog.data();
        closeInTurn();
        break;
    case EndAction::Await:
        awaitDocument();
        break;
    case EndAction::TurnsOnceNoBox:
    {
        // Reached from the document's end of what it ran, or from its
        // sub-window's destruction: the turns start afresh once every open
        // box has been answered, outside the code that got here. A turn
        // shows nothing by itself: it goes on while the person is away, up
        // to a document that asks (closeInTurn).
        stopAwaiting();
        const QPointer<MdiMainWindow> window(this);
        QTimer::singleShot(0, this, [window] {
            BoxQueue::postQuiet(window, [window] {
                if (window)
                    window->dispatch(EndEvent::TurnsAgain);
            });
        });
        break;
    }
    case EndAction::Stay:
        stay();
        break;
    case EndAction::CloseWindow:
        // A box that waited for the questions (one the program shows by
        // itself, the manual's launcher that ended meanwhile, say) comes
        // before the window goes.
        if (BoxQueue::isWaiting())
            closeAfterWaitingBoxes();
        else
            // Within the close asked (turns that did not wait), Qt takes
            // this close for the one in progress, which closeEvent accepts;
            // after a wait it closes the window.
            close();
        break;
    }
}

void MdiMainWindow::closeEvent(QCloseEvent* event)
{
    // Every document sees the end from its first step on (isProgramEnding):
    // one that ends a session meanwhile then tells no loss to a person who
    // is leaving, and waits for its turn instead of asking out of order.
    dispatch(EndEvent::CloseAsked);
    event->setAccepted(_end == ProgramEnd::Ended && !BoxQueue::isWaiting());
}

void MdiMainWindow::closeAfterWaitingBoxes()
{
    // From the event loop, outside the close that got here (a close inside
    // it would be refused), and then after the boxes that wait, also those
    // posted while these came.
    const QPointer<MdiMainWindow> window(this);
    QTimer::singleShot(0, this, [window] {
        BoxQueue::postQuiet(window, [window] {
            if (!window)
                return;
            if (BoxQueue::isWaiting())
                window->closeAfterWaitingBoxes();
            else
                window->close();
        });
    });
}

void MdiMainWindow::closeInTurn()
{
    // A document's question runs the event loop, in which another document
    // may go: the turns hold guarded pointers.
    QList<QPointer<QMdiSubWindow>> windows;
    for (QMdiSubWindow* window : _area->subWindowList(QMdiArea::CreationOrder))
        windows.append(window);
    for (const QPointer<QMdiSubWindow>& window : windows)
    {
        if (!window)
            continue;
        QPointer<AbstractDocument> document = qobject_cast<AbstractDocument*>(window->widget());
        // A close under way (its question open, or a session it ends first)
        // is waited for, never counted as done.
        if (document && document->isClosing())
        {
            _awaited = window;
            return dispatch(EndEvent::DocumentUnderWay);
        }
        // Its question would take the keyboard from the application the
        // person works in: the turns go on once the person is back.
        if (document && document->asksOnClose() && KeyboardHolder::isOtherApplication())
            return askOnceBack();
        const bool closed = window->close();
        if (!window)
            continue;  // gone
        if (document && document->isClosing())
        {
            _awaited = window;
            return dispatch(EndEvent::DocumentUnderWay);
        }
        if (closed && window->isHidden())
            continue;
        if (closed)
        {
            // Qt answers true for a window whose close is already in
            // progress elsewhere: it is not closed yet.
            _awaited = window;
            return dispatch(EndEvent::DocumentUnderWay);
        }
        return dispatch(EndEvent::DocumentStays);
    }
    dispatch(EndEvent::AllClosed);
}

void MdiMainWindow::askOnceBack()
{
    const QPointer<MdiMainWindow> window(this);
    BoxQueue::post(window, [window] {
        if (window)
            window->dispatch(EndEvent::TurnsAgain);
    });
}

void MdiMainWindow::awaitDocument()
{
    QMdiSubWindow* window = _awaited;
    if (!window)
        return;
    _waits = {connect(window, &QObject::destroyed, this, [this] { dispatch(EndEvent::DocumentReady); })};
    QString name = window->windowTitle();
    if (auto* document = qobject_cast<AbstractDocument*>(window->widget()))
    {
        name = document->windowTitle();
        _waits += {
            connect(document, &AbstractDocument::closeReady, this, [this] { dispatch(EndEvent::DocumentReady); }),
            // A document that stays open after all ends the exit: a later
            // close of it is its own, not the end of this window.
            connect(document, &AbstractDocument::closeAbandoned, this,
                [this] { dispatch(EndEvent::DocumentStays); }),
        };
    }
    name.remove(QStringLiteral("[*]"));
    _waitText = tr("Waiting for %1 ...").arg(name);
    showWaitDialog();
}

void MdiMainWindow::showWaitDialog()
{
    if (_waitDialog || _end != ProgramEnd::Awaiting)
        return;
    // Shown while the person works in another application, the modal
    // dialog would take the keyboard there (Qt asks the window manager to
    // activate a modal window it maps): it shows once the person is back,
    // if the end still waits then, and the window takes no input meanwhile
    // (eventFilter). The end goes on.
    if (KeyboardHolder::isOtherApplication())
    {
        QTimer::singleShot(ACTIVATION_LOOK_MS, this, [this] { showWaitDialog(); });
        return;
    }
    _waitDialog = new WaitDialog(this, _waitText);
    _waitDialog->show();
}

void MdiMainWindow::stopAwaiting()
{
    for (const QMetaObject::Connection& wait : _waits)
        disconnect(wait);
    _waits.clear();
}

void MdiMainWindow::stay()
{
    stopAwaiting();
    delete _waitDialog.data();
    // What the documents held back for a person who was leaving (a loss to
    // tell, a close of their own) comes one at a time, from the event loop
    // (not inside the close that was refused).
    QList<QPointer<AbstractDocument>> documents;
    for (QMdiSubWindow* window : _area->subWindowList(QMdiArea::CreationOrder))
        if (auto* document = qobject_cast<AbstractDocument*>(window->widget()))
            documents << document;
    QTimer::singleShot(0, this, [documents] {
        for (const QPointer<AbstractDocument>& document : documents)
        {
            if (!document)
                continue;
            // What it held back posts its own box, when it has one.
            BoxQueue::postQuiet(document, [document] {
                if (document && !document->isProgramEnding())
                    document->onProgramStays();
            });
        }
    });
}

void MdiMainWindow::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        setTexts();
}

} // namespace mek
