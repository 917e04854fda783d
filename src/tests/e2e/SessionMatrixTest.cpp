// Every step of a gateway session against every way a person interrupts it,
// one case per cell, on the program as main builds it: the main window with
// its link document, connected through its port bar to knxd in a network
// namespace of the test's own, the simulated gateway another tunnel client
// of the same knxd. The session's buttons, the questions' answers and every
// interruption reach the program as a window system delivers them (posted
// into its event queue); setup and checks read the widgets and the gateway,
// and a watch on knxd's bus sees what the program sends.
//
//   steps (rows)           the session idle after Start; Start itself; Read
//                          Learn; the read after Start; Write; Refresh; the
//                          learn-mode display idle and during Add, Delete,
//                          Delete all links and Next; the Base ID dialog idle
//                          and during Set ID; Stop; the question before the
//                          display ("One or more EnOcean ID's have been
//                          modified...") open
//   interruptions          the document closed (Ctrl+F4, its tab's close
//   (columns)              button, Window > Close); the program ended (File >
//                          Exit, the window system's close of the main
//                          window); Escape and the window system's close of
//                          what is in front; the gateway killed; the
//                          interface switched off; knxd killed
//   the loss not yet       the gateway goes (and, for knxd, the server once
//   noticed (columns       the session's next keep-alive has gone out to
//   "...Gone")             the gateway), then the person's interruption is
//                          handled while that keep-alive waits for the answer
//                          that will not come: the document closed and the
//                          program ended in every way for the idle session;
//                          the other rows go on with their step (its click,
//                          its question's answer, the dialog's Close), the
//                          idle Base ID dialog waits and shows the loss.
//                          Start and Read Learn begin without a session: for
//                          them the gateway is gone before the step (the
//                          read after Start takes Start's road there)
//   the loss being         the loss noticed, the person closes the document
//   ended (columns         or ends the program while the program's own Stop
//   "...Lost")             ends the lost session, its BUS_MONITOR OFF on
//                          the bus and waiting for the answer: for the idle
//                          session in every way, after the learn-mode
//                          display and the Base ID dialog (closed once they
//                          show the loss) in turn; for the idle session also
//                          while the Stop's REMOTE_MODE LEAVE waits
//                          ("...LostDuringLeave"), and with the save question
//                          that comes after the Stop cancelled ("..._Cancel")
//
// (SessionMatrixTwoDocumentsTest.cpp ends the program with a second document.)
//
// A step that waits for the gateway is caught in the middle: the gateway
// holds its answer, the interruption is delivered and handled while it is
// still held, then the answer goes out (unless the interruption took the
// gateway or the server). A lost gateway or server is noticed by the
// session's own keep-alive (or the port) on its own time, never told by the
// test and never hurried; the window is built with a keep-alive period of
// 1 s (the program's is 10 s), so that the session notices a loss sooner.
// In every cell: no crash and no hang; the program ends when asked to and
// is otherwise usable again; a close refused during the person's Stop shows
// the busy dialog; the gateway is left in no learn mode; nothing
// the person gave is acted on later; the boxes the person sees are the
// cell's, in order, each once; no step or question acts on a session that
// has ended; a modified document asks to be saved; a document is deleted
// only once its session has ended. The screen of each cell's end goes to
// screenshots/session-matrix/ in the build folder.

#include "MainWindow.h"

#include "gateway/RemoteControl.h"
#include "link/ConfigureBaseID.h"
#include "link/Display.h"
#include "link/LinkDialog.h"
#include "link/LinkDialogForm.h"
#include "link/LinkModel.h"
#include "link/SessionStepRunner.h"
#include "ravo2/GatewayProperties.h"
#include "support/KnxdBusWatch.h"
#include "support/KnxdPortBar.h"
#include "support/KnxdServer.h"
#include "support/LinkFixture.h"
#include "support/Person.h"
#include "support/TunnelGateway.h"
#include "support/WindowSystemInput.h"


#include "core/MdiArea.h"
#include "lumora/access/connection/AccessPortToolBar.h"
#include "lumora/access/connection/MultiAccessPortManager.h"
#include "widgets/KnxAddressSmallWidget.h"

#include <QAbstractButton>
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <functional>
#include <iostream>
#include <map>
#include <ostream>
#include <atomic>
#include <utility>

#include <gtest/gtest.h>

namespace {

using solvane::test::Person;
using solvane::test::postClick;
using solvane::test::TEST_KEEP_ALIVE_INTERVAL_MS;
using solvane::test::LOSS_NOTICE_WAIT_MS;
using solvane::test::postClose;
using solvane::test::postKey;
using ravo2::test::GatewayFault;
using ravo2::test::GatewayStatus;

enum class Step
{
    IdleSession,
    Start,
    ReadLearn,
    Read,
    Write,
    Refresh,
    DisplayIdle,
    DisplayAdd,
    DisplayDelete,
    DisplayDeleteAll,
    DisplayNext,
    BaseIdIdle,
    BaseIdSetId,
    Stop,
    QuestionOpen,
};

enum class Interruption
{
    CtrlF4,
    TabClose,
    WindowMenuClose,
    FileExit,
    WindowSystemCloseMain,
    Escape,
    WindowSystemCloseFront,
    GatewayKilled,
    InterfaceOff,
    KnxdKilled,
    /// The person goes on with the row's step (the loss-not-yet-noticed columns).
    GoesOn,
    /// The person waits with the row's dialog open (the loss-not-yet-noticed
    /// columns).
    Waits,
};

/// What went before the interruption: nothing, the gateway, or the server
/// (knxd) with it.
enum class Gone
{
    Nothing,
    Gateway,
    Knxd,
};

/// Where the loss stands when the person's interruption comes: not yet
/// noticed (the session's keep-alive waits for its answer), or noticed, and
/// the program ending the lost session.
enum class Loss
{
    Unnoticed,
    BeingEnded,
};

const std::map<Step, const char*> STEP_NAMES{
    {Step::IdleSession, "IdleSession"},
    {Step::Start, "Start"},
    {Step::ReadLearn, "ReadLearn"},
    {Step::Read, "Read"},
    {Step::Write, "Write"},
    {Step::Refresh, "Refresh"},
    {Step::DisplayIdle, "DisplayIdle"},
    {Step::DisplayAdd, "DisplayAdd"},
    {Step::DisplayDelete, "DisplayDelete"},
    {Step::DisplayDeleteAll, "DisplayDeleteAll"},
    {Step::DisplayNext, "DisplayNext"},
    {Step::BaseIdIdle, "BaseIdIdle"},
    {Step::BaseIdSetId, "BaseIdSetId"},
    {Step::Stop, "Stop"},
    {Step::QuestionOpen, "QuestionOpen"},
};

const std::map<Interruption, const char*> INTERRUPTION_NAMES{
    {Interruption::CtrlF4, "CtrlF4"},
    {Interruption::TabClose, "TabClose"},
    {Interruption::WindowMenuClose, "WindowMenuClose"},
    {Interruption::FileExit, "FileExit"},
    {Interruption::WindowSystemCloseMain, "WindowSystemCloseMain"},
    {Interruption::Escape, "Escape"},
    {Interruption::WindowSystemCloseFront, "WindowSystemCloseFront"},
    {Interruption::GatewayKilled, "GatewayKilled"},
    {Interruption::InterfaceOff, "InterfaceOff"},
    {Interruption::KnxdKilled, "KnxdKilled"},
    {Interruption::GoesOn, "GoesOn"},
    {Interruption::Waits, "Waits"},
};

/// Where the program's own Stop of a lost session is when the person's
/// close reaches the document (the loss-being-ended columns), as the bus
/// shows it: its BUS_MONITOR OFF gone out to the gateway and waiting for
/// the answer, or its REMOTE_MODE LEAVE. The program sends LEAVE as soon as
/// the wait for BUS_MONITOR OFF ends: the two waits are the whole Stop.
enum class StopAt
{
    BusMonitorOff,
    RemoteModeLeave,
};

struct Cell
{
    Step step;
    Interruption interruption;
    Gone gone = Gone::Nothing;
    Loss loss = Loss::Unnoticed;
    StopAt stopAt = StopAt::BusMonitorOff;
    /// The person answers the save question with Cancel (else Discard).
    bool cancels = false;
};

std::string cellName(const Cell& cell)
{
    std::string gone;
    if (cell.gone != Gone::Nothing)
        gone = std::string(cell.gone == Gone::Gateway ? "_Gateway" : "_Knxd")
            + (cell.loss == Loss::Unnoticed ? "Gone" : "Lost")
            + (cell.stopAt == StopAt::RemoteModeLeave ? "DuringLeave" : "");
    return std::string(STEP_NAMES.at(cell.step)) + gone + "_" + INTERRUPTION_NAMES.at(cell.interruption)
        + (cell.cancels ? "_Cancel" : "");
}

void PrintTo(const Cell& cell, std::ostream* out)
{
    *out << cellName(cell);
}

bool isDisplayStep(Step step)
{
    return step == Step::DisplayIdle || step == Step::DisplayAdd || step == Step::DisplayDelete
        || step == Step::DisplayDeleteAll || step == Step::DisplayNext;
}

bool isBaseIdStep(Step step)
{
    return step == Step::BaseIdIdle || step == Step::BaseIdSetId;
}

/// What is in front of the main window while the step runs: a window of
/// its own (progress dialog, display, Base ID dialog, question), or none
/// (the session idle, or Stop, which only keeps the window busy).
bool hasFront(Step step)
{
    return step != Step::IdleSession && step != Step::Stop;
}

bool closesDocument(Interruption interruption)
{
    return interruption == Interruption::CtrlF4 || interruption == Interruption::TabClose
        || interruption == Interruption::WindowMenuClose;
}

bool endsProgram(Interruption interruption)
{
    return interruption == Interruption::FileExit || interruption == Interruption::WindowSystemCloseMain;
}

bool closesFront(Interruption interruption)
{
    return interruption == Interruption::Escape || interruption == Interruption::WindowSystemCloseFront;
}

/// The ways that go through a menu of the main window.
bool isMenuWay(Interruption interruption)
{
    return interruption == Interruption::FileExit || interruption == Interruption::WindowMenuClose;
}

bool kills(Interruption interruption)
{
    return interruption == Interruption::GatewayKilled || interruption == Interruption::KnxdKilled;
}

/// The row's session runs before its step (Start, Read and Read Learn begin
/// without one).
bool hasSessionBefore(Step step)
{
    return step != Step::Start && step != Step::ReadLearn && step != Step::Read;
}

/// One cell per step and interruption. The three ways of closing the
/// document and the two of ending the program take one road each once a
/// window is in front (refused by the modal window): every way runs for the
/// idle session and for Stop, and the other steps take them in turn.
std::vector<Cell> allCells()
{
    const std::vector<Interruption> documentCloses{
        Interruption::CtrlF4, Interruption::TabClose, Interruption::WindowMenuClose};
    const std::vector<Interruption> programEnds{Interruption::FileExit, Interruption::WindowSystemCloseMain};
    std::vector<Interruption> closes = documentCloses;
    closes.insert(closes.end(), programEnds.begin(), programEnds.end());
    std::vector<Cell> cells;
    std::size_t row = 0;
    for (const auto& step : STEP_NAMES)
    {
        const bool everyWay = !hasFront(step.first);
        for (const auto& interruption : INTERRUPTION_NAMES)
        {
            const Interruption way = interruption.first;
            if (way == Interruption::GoesOn || way == Interruption::Waits)
                continue;
            // Nothing in front to close: Escape and the close of the window
            // in front are the main window's, covered by its own cells.
            if (way == Interruption::WindowSystemCloseFront && !hasFront(step.first))
                continue;
            if (!everyWay && closesDocument(way) && way != documentCloses[row % documentCloses.size()])
                continue;
            if (!everyWay && endsProgram(way) && way != programEnds[row % programEnds.size()])
                continue;
            cells.push_back({step.first, way});
        }
        ++row;
    }
    // The loss not yet noticed: the idle session is closed and ended in
    // every way, the idle Base ID dialog waits, the other rows go on with
    // their step. The read after Start would take Start's own road.
    for (const Gone gone : {Gone::Gateway, Gone::Knxd})
        for (const auto& step : STEP_NAMES)
        {
            if (step.first == Step::Read)
                continue;
            if (step.first == Step::IdleSession)
            {
                for (const Interruption way : closes)
                    cells.push_back({step.first, way, gone});
                continue;
            }
            const bool waits = step.first == Step::BaseIdIdle;
            cells.push_back({step.first, waits ? Interruption::Waits : Interruption::GoesOn, gone});
        }
    // The loss being ended: the document closed or the program ended while
    // the program's own Stop ends the lost session, in every way for the
    // idle session, one of each after a dialog of the session.
    for (const Gone gone : {Gone::Gateway, Gone::Knxd})
    {
        for (const Interruption way : closes)
            cells.push_back({Step::IdleSession, way, gone, Loss::BeingEnded});
        cells.push_back({Step::DisplayIdle, documentCloses[0], gone, Loss::BeingEnded});
        cells.push_back({Step::DisplayIdle, programEnds[0], gone, Loss::BeingEnded});
        cells.push_back({Step::BaseIdIdle, documentCloses[1], gone, Loss::BeingEnded});
        cells.push_back({Step::BaseIdIdle, programEnds[1], gone, Loss::BeingEnded});
    }
    // The close while the Stop waits for REMOTE_MODE LEAVE, where the bus
    // shows it (knxd's bus goes with knxd): one way of closing the
    // document, both of ending the program.
    for (const Interruption way : {documentCloses[0], programEnds[0], programEnds[1]})
        cells.push_back({Step::IdleSession, way, Gone::Gateway, Loss::BeingEnded, StopAt::RemoteModeLeave});
    // Cancel on the save question that comes once the Stop has ended.
    cells.push_back({Step::IdleSession, documentCloses[0], Gone::Gateway, Loss::BeingEnded, StopAt::BusMonitorOff, true});
    cells.push_back({Step::IdleSession, programEnds[1], Gone::Knxd, Loss::BeingEnded, StopAt::BusMonitorOff, true});
    return cells;
}

/// Calls seen for every press, key and close the window system delivers to
/// the program while it lives (once per object that takes it).
class InputWatch : public QObject
{
public:
    explicit InputWatch(std::function<void()> seen) : _seen(std::move(seen)) { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        // A key that is a shortcut (Ctrl+F4) arrives as its override first,
        // and may never arrive as a key press.
        if (event->spontaneous()
            && (type == QEvent::MouseButtonPress || type == QEvent::KeyPress || type == QEvent::ShortcutOverride
                || type == QEvent::Close))
            _seen();
        return false;
    }

private:
    std::function<void()> _seen;
};

/// Runs seen the first time an event of the type reaches the object, before
/// the object handles it (a deferred delete: just before it is deleted).
class FirstEventWatch : public QObject
{
public:
    FirstEventWatch(QObject* watched, QEvent::Type type, std::function<void()> seen)
        : _type(type), _seen(std::move(seen))
    {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == _type && _seen)
            std::exchange(_seen, nullptr)();
        return false;
    }

private:
    QEvent::Type _type;
    std::function<void()> _seen;
};



class SessionMatrix : public lumora::test::KnxdTest, public ::testing::WithParamInterface<Cell>
{
protected:
    void SetUp() override
    {
        KnxdTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        busWatch = std::make_unique<lumora::test::KnxdBusWatch>(knxd().directory() + "/knx.sock");
        gateway = std::make_unique<ravo2::test::TunnelGateway>(knxd().serverAddress(), knxd().port());
        gateway->gateway().setRestartTime(std::chrono::milliseconds(100));
        gatewayAddress = gateway->address();
        person = std::make_unique<Person>();
        window = solvane::test::startMainWindow(TEST_KEEP_ALIVE_INTERVAL_MS);
        ASSERT_TRUE(window);
        document = qobject_cast<LinkDialog*>(window->mdiArea()->subWindowList().front()->widget());
        ASSERT_TRUE(document);
        // What the program believes when it deletes the document: its
        // session still in remote mode, or an operation still holding it.
        deletion = std::make_unique<FirstEventWatch>(
            window->mdiArea()->subWindowList().front(), QEvent::DeferredDelete, [this] {
                deletionSeen = true;
                deletedWhileRunning = document && document->isStepRunning();
                deletedInRemoteMode = document && document->remoteControl()->isRemoteMode();
                deletedInOperation
                    = document && SessionStepRunner::of(*document->remoteControl()).isOperationInProgress();
            });
        closeWatch = std::make_unique<FirstEventWatch>(document, QEvent::Close, [this] {
            closeReachedWhileTheLossWasEnded = document->isStepRunning() && document->isSessionGoing();
            if (busWatch && knxd().isRunning())
            {
                busMonitorOffsAtClose = remoteCommandsSent(ravo2::command::BUS_MONITOR, ravo2::command::OFF);
                leavesAtClose = remoteCommandsSent(ravo2::command::REMOTE_MODE, ravo2::command::LEAVE);
            }
        });
        document->remoteControl()->setRestartWait(300);
        // Emitted on the keep-alive timer's thread when a keep-alive failed.
        QObject::connect(document->remoteControl().get(), &RemoteControl::terminated, document,
            [this] { keepAliveFailed = true; }, Qt::DirectConnection);
        QObject::connect(&sightingsWatch, &QTimer::timeout, [this] { lookAtTheProgram(); });
        sightingsWatch.start(5);
        solvane::test::connectPortBarToKnxd(*window, knxd(), netns());
        ASSERT_TRUE(QTest::qWaitFor([&] { return document->remoteControl()->isOpen(); }, 10000));
        window->mdiArea()->subWindowList().front()->showMaximized();
        document->form().address->setAddress(gatewayAddress);
        const Step step = GetParam().step;
        if (!hasSessionBefore(step))
            return;
        postClick(document->form().startSession);
        ASSERT_TRUE(QTest::qWaitFor([&] { return document->remoteControl()->isRemoteMode(); }, 20000))
            << person->boxes.join("; ").toStdString();
        ASSERT_TRUE(settledWithin(20000));
        ASSERT_TRUE(gateway->gateway().status().remoteMode);
        restartsBefore = gateway->gateway().status().restarts;
        sightings.clear();
        // Only what the row's step shows counts.
        person->progress.clear();
    }

    void TearDown() override
    {
        stopWatchingTheProgress();
        sightingsWatch.stop();
        // Whatever a failed cell left open is ended without further checks.
        solvane::test::endProgramWindow(window, document);
        person.reset();
        ports()->close();
        gateway.reset();
        busWatch.reset();
        KnxdTest::TearDown();
    }

    static mek::MultiAccessPortManager* ports() { return mek::MultiAccessPortManager::instance(); }

    /// No step of the session runs and no progress dialog shows.
    bool settledWithin(int timeoutMs)
    {
        return QTest::qWaitFor(
            [&] { return !document || (!document->isStepRunning() && !document->progressDialog()); }, timeoutMs);
    }

    /// The front window of the step: the active modal widget, or the main window.
    QWidget* front() const
    {
        QWidget* modal = QApplication::activeModalWidget();
        return modal ? modal : window.data();
    }

    /// The gateway holds its next answer to the property; the step is
    /// started by go; once the answer is held, the interruption comes.
    /// A remote command is held by its command (and parameter): the
    /// session's keep-alive, a remote command too, is never the one held.
    void holdAndInterrupt(uint8_t objectIndex, uint8_t propertyId, const std::function<void()>& go,
        const ravo2::test::Bytes& command = {})
    {
        GatewayFault hold;
        hold.kind = GatewayFault::HOLD;
        hold.objectIndex = objectIndex;
        hold.propertyId = propertyId;
        hold.data = command;
        // Longer than any interruption takes; the test lets it go.
        hold.holdMs = 8000;
        gateway->gateway().injectFault(hold);
        go();
        ASSERT_TRUE(QTest::qWaitFor([&] { return gateway->gateway().holding(); }, 10000))
            << "the step did not reach the gateway";
        watchTheProgressUntilTheStepEnds();
        interrupt();
        // A close refused during the person's Stop says why: the busy
        // dialog shows while the Stop still waits for the gateway.
        const Interruption way = GetParam().interruption;
        if (GetParam().step == Step::Stop && (closesDocument(way) || endsProgram(way)))
        {
            // Until the person has seen it too (their eyes look every 10 ms,
            // and the gateway's answer ends the dialog once let go).
            EXPECT_TRUE(QTest::qWaitFor(
                [&] { return busyDialogShown() && person->progress.contains("Waiting for the gateway ..."); }, 3000))
                << "no busy dialog said why";
        }
        // The interruption was handled while the step still waited for the
        // gateway: the answer is still held, or the gateway went with it.
        if (gateway)
        {
            EXPECT_TRUE(gateway->gateway().holding()) << "the answer went before the interruption was handled";
            gateway->gateway().releaseHeld();
        }
        else
        {
            EXPECT_TRUE(heldWhenGone) << "the answer went before the gateway did";
        }
    }

    /// From the interruption until the step's end has been handled, at every
    /// turn of the event loop (as it wakes and before it sleeps, also in the
    /// loops of dialogs and boxes): the step's progress dialog shows. The
    /// step's end lets it go; before that it is never hidden, and while the
    /// gateway still holds the step's answer (the task waits for it) it is
    /// there.
    void watchTheProgressUntilTheStepEnds()
    {
        progressLooks = 0;
        progressGap.clear();
        QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
        const auto look = [this] { lookAtTheProgress(); };
        progressWatch = {QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, &sightingsWatch, look),
            QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, &sightingsWatch, look)};
        lookAtTheProgress();
    }

    void stopWatchingTheProgress()
    {
        for (const QMetaObject::Connection& connection : progressWatch)
            QObject::disconnect(connection);
        progressWatch.clear();
    }

    void lookAtTheProgress()
    {
        if (!document || !document->isStepRunning())
            return stopWatchingTheProgress();
        ++progressLooks;
        if (!progressGap.isEmpty())
            return;
        QProgressDialog* dialog = document->progressDialog();
        const bool answerHeld = gateway && gateway->gateway().holding();
        if (dialog && !dialog->isVisible())
            progressGap = QString("hidden at look %1 while its step ran").arg(progressLooks);
        else if (!dialog && answerHeld)
            progressGap = QString("gone at look %1 while the gateway held the step's answer").arg(progressLooks);
    }

    /// The busy dialog of a step that keeps the document's window busy shows.
    static bool busyDialogShown()
    {
        for (QWidget* widget : QApplication::topLevelWidgets())
        {
            auto* dialog = qobject_cast<QProgressDialog*>(widget);
            if (dialog && dialog->isVisible() && dialog->labelText() == "Waiting for the gateway ...")
                return true;
        }
        return false;
    }

    /// Delivers the cell's interruption and lets the event loop handle it.
    void interrupt()
    {
        const Interruption interruption = GetParam().interruption;
        // The window in front has the keyboard, as a window manager gives
        // it back when a dialog goes (this platform runs none).
        QApplication::setActiveWindow(front());
        EXPECT_TRUE(QTest::qWaitForWindowActive(front(), 1000)) << "the window in front did not take the keyboard";
        switch (interruption)
        {
        case Interruption::CtrlF4:
            postKey(window, Qt::Key_F4, Qt::ControlModifier);
            break;
        case Interruption::TabClose:
            postClick(tabCloseButton());
            break;
        case Interruption::WindowMenuClose:
            postKey(window, Qt::Key_W, Qt::AltModifier);
            lookForTheMenu();
            postKey(window, Qt::Key_O);
            break;
        case Interruption::FileExit:
            postKey(window, Qt::Key_F, Qt::AltModifier);
            lookForTheMenu();
            postKey(window, Qt::Key_X);
            break;
        case Interruption::WindowSystemCloseMain:
            postClose(window);
            break;
        case Interruption::Escape:
            postKey(front(), Qt::Key_Escape);
            break;
        case Interruption::WindowSystemCloseFront:
            postClose(front());
            break;
        case Interruption::GatewayKilled:
        case Interruption::KnxdKilled:
            // The session notices it on its own, with its next keep-alive.
            goAway(interruption == Interruption::GatewayKilled ? Gone::Gateway : Gone::Knxd);
            break;
        case Interruption::InterfaceOff:
            postClick(solvane::test::toolButtonOf(window->portToolBar()->disconnectAction()));
            break;
        case Interruption::GoesOn:
        case Interruption::Waits:
            ADD_FAILURE() << "the row goes on by itself";
            break;
        }
        // The input has been taken by the program (delivered, or refused
        // behind a modal window), or the kill has happened.
        EXPECT_TRUE(QTest::qWaitFor([] { return !solvane::test::windowSystemInputPending(); }, 5000));
        if (interruptionLanded)
            std::exchange(interruptionLanded, nullptr)();
        QTest::qWait(200);
    }

    /// A person looks for the menu that the key opens before choosing in
    /// it: once the program has taken the key, the menu shows at once, or
    /// not at all when the program refused the key (a window in front, a
    /// step that keeps it busy). The look stays short: a step's held answer
    /// waits meanwhile.
    void lookForTheMenu()
    {
        EXPECT_TRUE(QTest::qWaitFor([] { return !solvane::test::windowSystemInputPending(); }, 5000));
        menuShown = QTest::qWaitFor([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }, 150);
    }

    /// The gateway goes (its tunnel to knxd with it), or knxd with every
    /// tunnel; nothing tells the program.
    void goAway(Gone gone)
    {
        if (gone == Gone::Knxd)
        {
            ::kill(knxd().pid(), SIGKILL);
            knxd().stop();
        }
        // The gateway is out of reach with its server.
        if (gateway)
        {
            lastStatus = gateway->gateway().status();
            heldWhenGone = gateway->gateway().holding();
        }
        gateway.reset();
    }

    /// The remote commands (command, parameter) that the bus has carried to
    /// the gateway's address so far.
    int remoteCommandsSent(uint8_t command, uint8_t parameter) const
    {
        using namespace ravo2;
        int sent = 0;
        for (const lumora::test::KnxdBusWatch::Telegram& telegram : busWatch->telegrams())
        {
            const std::vector<uint8_t> data = telegram.data();
            if (!telegram.group && telegram.destination == gatewayAddress && telegram.apci() == 0x2C7
                && data.size() >= 4 && data[0] == property::OBJECT_INDEX && data[1] == property::REMOTE_COMMAND
                && data[2] == command && data[3] == parameter)
                ++sent;
        }
        return sent;
    }

    /// The keep-alives of the session that the bus has carried so far.
    int keepAlivesSent() const { return remoteCommandsSent(ravo2::command::REMOTE_MODE, ravo2::command::KEEP_ALIVE); }

    /// The telegrams the bus has carried from the gateway's address so far.
    std::size_t telegramsFromTheGateway() const
    {
        const std::vector<lumora::test::KnxdBusWatch::Telegram> telegrams = busWatch->telegrams();
        return static_cast<std::size_t>(std::count_if(telegrams.begin(), telegrams.end(),
            [this](const lumora::test::KnxdBusWatch::Telegram& telegram) { return telegram.source == gatewayAddress; }));
    }

    /// The gateway goes; the session's next keep-alive goes out to it, on
    /// the session's own time, as the bus shows; for knxd, the server ends
    /// then, while that keep-alive waits for its answer. Nothing tells the
    /// program.
    void goAwayAsTheNextKeepAliveGoesOut(Gone gone)
    {
        const int sent = keepAlivesSent();
        goAway(Gone::Gateway);
        ASSERT_TRUE(QTest::qWaitFor([&] { return keepAlivesSent() > sent; }, LOSS_NOTICE_WAIT_MS))
            << "no keep-alive went out to the gateway";
        if (gone == Gone::Knxd)
            goAway(Gone::Knxd);
    }

    /// The program has noticed the loss: a keep-alive failed, or the
    /// document ends the session (lost, or its interface gone).
    bool lossNoticed() const { return keepAliveFailed || (document && document->isSessionGoing()); }

    /// What the program shows, looked at every 5 ms: the first look at
    /// which each thing showed (the person's action under way, the loss
    /// noticed), and what was in front when the loss was first noticed.
    void lookAtTheProgram()
    {
        ++looks;
        const auto saw = [&](const QString& what) { sightings.insert({what, looks}); };
        QWidget* modal = QApplication::activeModalWidget();
        auto* display = qobject_cast<Display*>(modal);
        auto* baseId = qobject_cast<ConfigureBaseID*>(modal);
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (document && document->isClosing())
            saw("closing");
        if (document && document->progressDialog() && document->progressDialog()->isVisible())
            saw("progress: " + document->progressDialog()->labelText());
        if (box && box->isVisible())
            saw("box: " + box->text());
        if (display)
            saw(display->isStepRunning() ? "display step" : "display");
        if (baseId)
            saw(baseId->isStepRunning() ? "base id step" : "base id");
        if (sightings.count("display") && !openDialog("Display"))
            saw("display closed");
        // The person's Stop: a step of the session that is not its end,
        // with nothing in front.
        if (document && document->isStepRunning() && !document->isSessionGoing() && !document->isClosing()
            && !document->progressDialog() && !modal)
            saw("stop");
        if (sightings.count("noticed") || !lossNoticed())
            return;
        saw("noticed");
        boxWhenNoticed = box ? box->text() : QString();
        frontWhenNoticed = modal ? modal->metaObject()->className() : "";
        frontStepRunningWhenNoticed = (display && display->isStepRunning()) || (baseId && baseId->isStepRunning());
    }

    bool noticed() const { return sightings.count("noticed") > 0; }

    /// True when what was seen before the loss was noticed.
    bool seenBeforeTheLossWasNoticed(const QString& what) const
    {
        for (const auto& sighting : sightings)
            if (sighting.first.startsWith(what) && noticed() && sighting.second < sightings.at("noticed"))
                return true;
        return false;
    }

    QString sightingsText() const
    {
        std::vector<std::pair<int, QString>> inOrder;
        for (const auto& sighting : sightings)
            inOrder.emplace_back(sighting.second, sighting.first);
        std::sort(inOrder.begin(), inOrder.end());
        QStringList texts;
        for (const auto& sighting : inOrder)
            texts << QString("%1 @%2").arg(sighting.second).arg(sighting.first);
        return texts.join("; ").replace('\n', ' ');
    }

    /// Posts the person's action (act) and waits until the window system's
    /// input has reached the program; true when a keep-alive had failed
    /// before the first of it arrived.
    bool deliver(const std::function<void()>& act)
    {
        bool delivered = false;
        bool failedBefore = false;
        InputWatch watch([&] {
            if (delivered)
                return;
            delivered = true;
            failedBefore = keepAliveFailed;
        });
        act();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !solvane::test::windowSystemInputPending(); }, 10000));
        EXPECT_TRUE(delivered) << "the action did not reach the program";
        return failedBefore;
    }

    /// The person's action (act posts it) reaches the program while the
    /// session's keep-alive waits for its answer: it is handled before the
    /// loss is noticed. What the person does after it (the answers to what
    /// it opens) comes later.
    void actWhileTheKeepAliveWaits(const std::function<void()>& act)
    {
        EXPECT_FALSE(deliver(act)) << "the keep-alive had failed before the action reached the program";
    }

    void waitUntilTheLossIsNoticed()
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return noticed(); }, LOSS_NOTICE_WAIT_MS)) << "the loss was not noticed";
    }

    QWidget* tabCloseButton() const
    {
        auto* tabs = window->mdiArea()->findChild<QTabBar*>();
        const int index = tabs->currentIndex();
        QWidget* button = tabs->tabButton(index, QTabBar::RightSide);
        return button ? button : tabs->tabButton(index, QTabBar::LeftSide);
    }


    static QDialog* openDialog(const char* className)
    {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->isVisible() && widget->inherits(className))
                return qobject_cast<QDialog*>(widget);
        return nullptr;
    }

    /// A changed link in the document's tree: Write has something to send,
    /// and the display asks about it first.
    void changeALink()
    {
        LinkModel* model = document->linkModel();
        ASSERT_TRUE(model->setData(model->index(0, 8), QVariantList{0x05, 0x11, 0x22, 0x33}, Qt::EditRole));
        ASSERT_TRUE(document->remoteControl()->isModified());
    }

    /// A dialog of the session is ready for a person: the display has
    /// selected its first channel (its buttons on, the selection's wait
    /// cursor gone), no step of it runs.
    static bool isReady(QDialog* dialog)
    {
        if (!dialog || !dialog->isVisible() || QApplication::overrideCursor())
            return false;
        if (auto* display = qobject_cast<Display*>(dialog))
            return !display->isStepRunning() && display->findChild<QToolButton*>("buttonNext")->isEnabled();
        if (auto* baseId = qobject_cast<ConfigureBaseID*>(dialog))
            return !baseId->isStepRunning();
        return true;
    }

    /// Opens a modal dialog of the session by a click on opener and runs
    /// script on it once it is ready. The dialog runs its own event loop
    /// (exec), so script runs inside it, from a timer, as a person's doings
    /// reach a modal dialog; then the dialog is ended (endDialog).
    void runInDialog(QWidget* opener, const char* className, const std::function<void(QDialog*)>& script)
    {
        bool done = false;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->inherits(className) || !isReady(dialog))
                return;
            watch.stop();
            script(dialog);
            endDialog(dialog);
            done = true;
        });
        watch.start(10);
        postClick(opener);
        EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, 90000)) << className << " did not open or end";
    }

    /// How a person ends the dialog after the interruption: it may have
    /// closed by itself (once its step ended); one whose session was lost
    /// is closed once the loss shows; else its Close is clicked.
    void endDialog(QDialog* dialog)
    {
        const QPointer<QDialog> alive(dialog);
        const auto settled = [&] {
            if (!alive || !alive->isVisible())
                return true;
            auto* display = qobject_cast<Display*>(alive.data());
            auto* baseId = qobject_cast<ConfigureBaseID*>(alive.data());
            return !QApplication::overrideCursor() && !(display && display->isStepRunning())
                && !(baseId && baseId->isStepRunning());
        };
        EXPECT_TRUE(QTest::qWaitFor(settled, 30000)) << "the dialog's step did not end";
        QTest::qWait(300);
        if (!alive || !alive->isVisible())
            return;
        if (lost())
        {
            EXPECT_TRUE(QTest::qWaitFor([&] { return !document || document->isSessionGoing(); }, LOSS_NOTICE_WAIT_MS))
                << "the loss did not reach the document";
        }
        else if (closesFront(GetParam().interruption))
        {
            frontStayedOpen = true;
        }
        auto* close = alive->findChild<QPushButton*>(qobject_cast<Display*>(alive.data()) ? "pushClose" : "close");
        EXPECT_TRUE(QTest::qWaitFor([&] { return !alive || settled(); }, 30000)) << "the dialog did not come to rest";
        if (alive && alive->isVisible())
            postClick(close);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !alive || !alive->isVisible(); }, 30000)) << "the dialog's Close";
    }

    RemoteControl* session() const { return document ? document->remoteControl().get() : nullptr; }

    /// Runs the cell's step up to the interruption.
    void runStep()
    {
        using namespace ravo2::property;
        if (GetParam().gone != Gone::Nothing)
            return GetParam().loss == Loss::Unnoticed ? runAfterTheLoss() : runWhileTheLossIsEnded();
        const Step step = GetParam().step;
        const LinkDialogForm& form = document->form();
        switch (step)
        {
        case Step::IdleSession:
            interrupt();
            break;
        case Step::Start:
            holdAndInterrupt(DEVICE_OBJECT_INDEX, PID_SERIAL_NUMBER, [&] { postClick(form.startSession); });
            break;
        case Step::ReadLearn:
            gateway->gateway().configure([](ravo2::test::GatewayState& state) { state.programmingMode = true; });
            gateway->gateway().clearRequests();
            {
                const std::size_t answersBefore = telegramsFromTheGateway();
                postClick(form.addressRead);
                // The read listens 500 ms for devices in programming mode;
                // the gateway's answer is on the bus, on its way to the program.
                ASSERT_TRUE(QTest::qWaitFor([&] { return gateway->gateway().waitForRequests(1, 0); }, 5000));
                ASSERT_TRUE(QTest::qWaitFor([&] { return telegramsFromTheGateway() > answersBefore; }, 5000))
                    << "the gateway did not answer the read";
                QTest::qWait(50);
            }
            // The read still listens when the interruption has landed: its
            // step runs and has not yet asked about the device it found.
            interruptionLanded = [this] {
                listenedAtTheInterruption = document && document->isStepRunning() && person->boxes.isEmpty()
                    && !qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                landedState = QString("step running %1, boxes %2")
                                  .arg(document && document->isStepRunning())
                                  .arg(person->boxes.join("; "));
            };
            watchTheProgressUntilTheStepEnds();
            interrupt();
            break;
        case Step::Read:
            holdAndInterrupt(OBJECT_INDEX, REMOTE_COMMAND, [&] { postClick(form.startSession); },
                {ravo2::command::REMOTE_MODE, ravo2::command::ENTER});
            break;
        case Step::Write:
            ASSERT_NO_FATAL_FAILURE(changeALink());
            holdAndInterrupt(OBJECT_INDEX, CHANNEL_LINKS, [&] { postClick(form.write); });
            break;
        case Step::Refresh:
            // The gateway reported a change on its own: Refresh is offered.
            emit document->remoteControl()->learnOk();
            ASSERT_TRUE(QTest::qWaitFor([&] { return form.refresh->isEnabled(); }, 5000));
            holdAndInterrupt(OBJECT_INDEX, CHANNEL_LINKS, [&] { postClick(form.refresh); });
            break;
        case Step::DisplayIdle:
            runInDialog(form.remoteControl, "Display", [&](QDialog*) { interrupt(); });
            break;
        case Step::DisplayAdd:
        case Step::DisplayDelete:
        case Step::DisplayDeleteAll:
        case Step::DisplayNext:
        {
            const char* name = displayButton(step);
            runInDialog(form.remoteControl, "Display", [&](QDialog* display) {
                auto* button = display->findChild<QToolButton*>(name);
                ASSERT_TRUE(button->isEnabled()) << name;
                holdAndInterrupt(OBJECT_INDEX, REMOTE_COMMAND, [&] { postClick(button); }, {displayCommand(step)});
            });
            break;
        }
        case Step::BaseIdIdle:
            runInDialog(form.configureBaseID, "ConfigureBaseID", [&](QDialog*) { interrupt(); });
            break;
        case Step::BaseIdSetId:
            runInDialog(form.configureBaseID, "ConfigureBaseID", [&](QDialog* dialog) {
                auto* subId = dialog->findChild<QLineEdit*>("lineEdit_3");
                subId->selectAll();
                subId->insert("4B");
                holdAndInterrupt(OBJECT_INDEX, ID_BASE, [&] { postClick(dialog->findChild<QPushButton*>("setID")); });
            });
            break;
        case Step::Stop:
            holdAndInterrupt(OBJECT_INDEX, REMOTE_COMMAND, [&] { postClick(form.stopSession); },
                {ravo2::command::BUS_MONITOR, ravo2::command::OFF});
            break;
        case Step::QuestionOpen:
        {
            ASSERT_NO_FATAL_FAILURE(changeALink());
            // The question runs its own event loop: the interruption comes
            // from a timer inside it. The person answers once the
            // interruption has shown what it does (a lost session once the
            // loss is known), and closes the display that opens after.
            person->held << "have been modified";
            person->closesSessionDialogs = true;
            bool answered = false;
            QTimer watch;
            QObject::connect(&watch, &QTimer::timeout, [&] {
                if (person->count("have been modified") == 0)
                    return;
                watch.stop();
                interrupt();
                if (lost())
                {
                    EXPECT_TRUE(QTest::qWaitFor(
                        [&] { return !document || document->isSessionGoing(); }, LOSS_NOTICE_WAIT_MS))
                        << "the loss did not reach the document";
                }
                person->release("have been modified");
                answered = true;
            });
            watch.start(10);
            postClick(form.remoteControl);
            ASSERT_TRUE(QTest::qWaitFor([&] { return answered; }, 60000));
            break;
        }
        }
    }

    /// The remote command that the display's button sends first.
    static uint8_t displayCommand(Step step)
    {
        using namespace ravo2::command;
        return step == Step::DisplayAdd   ? LEARN_ADD
            : step == Step::DisplayDelete ? LEARN_DELETE
            : step == Step::DisplayDeleteAll ? DELETE_ALL_LINKS
                                             : SELECT_CHANNEL;
    }

    static const char* displayButton(Step step)
    {
        return step == Step::DisplayAdd   ? "buttonAdd"
            : step == Step::DisplayDelete ? "buttonDelete"
            : step == Step::DisplayDeleteAll ? "buttonDeleteAllLinks"
                                             : "buttonNext";
    }

    /// The loss not yet noticed: the gateway (or knxd) goes, then the
    /// person's interruption comes while the session's next keep-alive
    /// waits for its answer, or, where the row says so, a question open
    /// during that wait is answered once the program has noticed the loss.
    /// Start and Read Learn have no session, and no keep-alive: the
    /// gateway is gone before their step.
    void runAfterTheLoss()
    {
        const Cell cell = GetParam();
        const LinkDialogForm& form = document->form();
        const bool answerWhileWaiting = answersWhileTheKeepAliveWaits();
        // The question runs its own event loop: the person's doings reach
        // it from a timer inside that loop, once it shows.
        const auto goOn = [&](const QString& question, const QString& button) {
            bool answered = false;
            QTimer watch;
            QObject::connect(&watch, &QTimer::timeout, [&] {
                if (!Person::boxInFront(question))
                    return;
                watch.stop();
                goAwayAsTheNextKeepAliveGoesOut(cell.gone);
                if (answerWhileWaiting)
                {
                    actWhileTheKeepAliveWaits([&] { Person::answer(question, button); });
                }
                else
                {
                    waitUntilTheLossIsNoticed();
                    Person::answer(question, button);
                }
                answered = true;
            });
            watch.start(10);
            EXPECT_TRUE(QTest::qWaitFor([&] { return answered; }, 60000)) << question.toStdString();
        };
        switch (cell.step)
        {
        case Step::IdleSession:
            // The save question is answered while the keep-alive waits (the
            // loss is then noticed during the close's Stop), or once the
            // loss is known.
        {
            QTimer release;
            if (!answerWhileWaiting)
            {
                person->held << "has been modified";
                QObject::connect(&release, &QTimer::timeout, [&] {
                    if (noticed())
                        person->release("has been modified");
                });
                release.start(10);
            }
            ASSERT_NO_FATAL_FAILURE(goAwayAsTheNextKeepAliveGoesOut(cell.gone));
            actWhileTheKeepAliveWaits([&] { interrupt(); });
            break;
        }
        case Step::Start:
        case Step::Read:
            goAway(cell.gone);
            deliver([&] { postClick(form.startSession); });
            break;
        case Step::ReadLearn:
            goAway(cell.gone);
            deliver([&] { postClick(form.addressRead); });
            break;
        case Step::Stop:
            ASSERT_NO_FATAL_FAILURE(goAwayAsTheNextKeepAliveGoesOut(cell.gone));
            actWhileTheKeepAliveWaits([&] { postClick(form.stopSession); });
            break;
        case Step::Write:
            ASSERT_NO_FATAL_FAILURE(changeALink());
            person->held << "write the links";
            postClick(form.write);
            goOn("write the links", "Yes");
            break;
        case Step::Refresh:
            emit document->remoteControl()->learnOk();
            ASSERT_TRUE(QTest::qWaitFor([&] { return form.refresh->isEnabled(); }, 5000));
            person->held << "refresh the links";
            postClick(form.refresh);
            goOn("refresh the links", "Yes");
            break;
        case Step::QuestionOpen:
            ASSERT_NO_FATAL_FAILURE(changeALink());
            person->held << "have been modified";
            person->closesSessionDialogs = true;
            postClick(form.remoteControl);
            goOn("have been modified", "Write");
            break;
        case Step::DisplayIdle:
            runInDialog(form.remoteControl, "Display", [&](QDialog* display) {
                ASSERT_NO_FATAL_FAILURE(goAwayAsTheNextKeepAliveGoesOut(cell.gone));
                actWhileTheKeepAliveWaits([&] { postClick(display->findChild<QPushButton*>("pushClose")); });
            });
            break;
        case Step::DisplayAdd:
        case Step::DisplayDelete:
        case Step::DisplayDeleteAll:
        case Step::DisplayNext:
        {
            const char* name = displayButton(cell.step);
            runInDialog(form.remoteControl, "Display", [&](QDialog* display) {
                auto* button = display->findChild<QToolButton*>(name);
                ASSERT_TRUE(button->isEnabled()) << name;
                ASSERT_NO_FATAL_FAILURE(goAwayAsTheNextKeepAliveGoesOut(cell.gone));
                actWhileTheKeepAliveWaits([&] { postClick(button); });
                waitUntilTheLossIsNoticed();
                expectTheLossShownIn(display);
            });
            break;
        }
        case Step::BaseIdIdle:
            runInDialog(form.configureBaseID, "ConfigureBaseID", [&](QDialog* dialog) {
                goAway(cell.gone);
                waitUntilTheLossIsNoticed();
                expectTheLossShownIn(dialog);
            });
            break;
        case Step::BaseIdSetId:
            runInDialog(form.configureBaseID, "ConfigureBaseID", [&](QDialog* dialog) {
                auto* subId = dialog->findChild<QLineEdit*>("lineEdit_3");
                subId->selectAll();
                subId->insert("4B");
                person->held << "configure the device's EnOcean Base ID";
                postClick(dialog->findChild<QPushButton*>("setID"));
                goOn("configure the device's EnOcean Base ID", "Yes");
                waitUntilTheLossIsNoticed();
                expectTheLossShownIn(dialog);
            });
            break;
        }
    }

    /// The loss being ended: the gateway (or knxd) goes, the session
    /// notices it on its own, a dialog of the row shows it and is closed,
    /// and the person closes the document or ends the program while the
    /// program's own Stop ends the lost session.
    void runWhileTheLossIsEnded()
    {
        const Cell cell = GetParam();
        const LinkDialogForm& form = document->form();
        const auto lossShown = [&](QDialog* dialog) {
            goAway(cell.gone);
            waitUntilTheLossIsNoticed();
            expectTheLossShownIn(dialog);
        };
        if (cell.step == Step::DisplayIdle)
            runInDialog(form.remoteControl, "Display", lossShown);
        else if (cell.step == Step::BaseIdIdle)
            runInDialog(form.configureBaseID, "ConfigureBaseID", lossShown);
        else
            goAway(cell.gone);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return document && document->isStepRunning() && document->isSessionGoing()
                    && !QApplication::activeModalWidget();
            },
            LOSS_NOTICE_WAIT_MS))
            << "the program did not end the lost session: " << sightingsText().toStdString();
        if (cell.gone == Gone::Gateway)
        {
            // The Stop's command of the cell is on the bus, its answer awaited.
            using namespace ravo2::command;
            const bool atLeave = cell.stopAt == StopAt::RemoteModeLeave;
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return remoteCommandsSent(atLeave ? REMOTE_MODE : BUS_MONITOR, atLeave ? LEAVE : OFF) > 0; },
                10000))
                << "the Stop's " << (atLeave ? "REMOTE_MODE LEAVE" : "BUS_MONITOR OFF") << " did not go out";
        }
        if (cell.cancels)
        {
            person->chooses = [](QMessageBox* box) {
                return box->text().startsWith("The document has been modified.") ? box->button(QMessageBox::Cancel)
                                                                                   : nullptr;
            };
        }
        interrupt();
    }

    /// The loss-not-yet-noticed and loss-being-ended cells reach the state
    /// they are meant for: the person's action was under way before the
    /// loss was noticed (the close, the step it started, the dialog's
    /// Close), or the question that the person answers once the loss is
    /// known was open when it was noticed, or the close came while the
    /// program's own Stop ended the lost session.
    void expectNoticedWhereMeant()
    {
        const Cell cell = GetParam();
        const std::string seen = sightingsText().toStdString();
        ASSERT_TRUE(noticed()) << "the loss was not noticed: " << seen;
        if (cell.loss == Loss::BeingEnded)
        {
            EXPECT_TRUE(closeReachedWhileTheLossWasEnded)
                << "the close did not reach the document while the program ended the lost session: " << seen;
            if (cell.gone == Gone::Gateway && cell.stopAt == StopAt::BusMonitorOff)
            {
                EXPECT_TRUE(busMonitorOffsAtClose > 0 && leavesAtClose == 0)
                    << "the close did not reach the document while the Stop waited for BUS_MONITOR OFF: "
                    << busMonitorOffsAtClose << " sent, " << leavesAtClose << " REMOTE_MODE LEAVE";
            }
            if (cell.gone == Gone::Gateway && cell.stopAt == StopAt::RemoteModeLeave)
            {
                EXPECT_GT(leavesAtClose, 0) << "the close reached the document before REMOTE_MODE LEAVE went out";
            }
            return;
        }
        const std::map<Step, QString> questions{{Step::IdleSession, "has been modified"},
            {Step::Write, "write the links"}, {Step::Refresh, "refresh the links"},
            {Step::QuestionOpen, "have been modified"}, {Step::BaseIdSetId, "configure the device's EnOcean Base ID"}};
        if (questions.count(cell.step) && !answersWhileTheKeepAliveWaits())
        {
            EXPECT_TRUE(boxWhenNoticed.contains(questions.at(cell.step)))
                << "noticed with " << boxWhenNoticed.toStdString() << " in front: " << seen;
            return;
        }
        if (cell.step == Step::BaseIdIdle)
        {
            EXPECT_EQ("ConfigureBaseID", frontWhenNoticed.toStdString()) << seen;
            EXPECT_FALSE(frontStepRunningWhenNoticed) << seen;
            return;
        }
        // What shows first of the person's action, for each row.
        const std::map<Step, QString> underWay{{Step::IdleSession, "closing"}, {Step::Write, "progress: Writing ..."},
            {Step::Refresh, "progress: Refreshing data"},
            {Step::QuestionOpen, "box: Are you sure you want to write the links"},
            {Step::DisplayIdle, "display closed"}, {Step::DisplayAdd, "display step"},
            {Step::DisplayDelete, "display step"}, {Step::DisplayDeleteAll, "display step"},
            {Step::DisplayNext, "display step"}, {Step::BaseIdSetId, "base id step"}, {Step::Stop, "stop"}};
        EXPECT_TRUE(seenBeforeTheLossWasNoticed(underWay.at(cell.step)))
            << "the loss was noticed before " << underWay.at(cell.step).toStdString() << ": " << seen;
    }

    /// A dialog of the session shows a lost session at once: its notice
    /// shows, and nothing but its Close is left to use.
    void expectTheLossShownIn(QDialog* dialog)
    {
        const QPointer<QDialog> alive(dialog);
        const auto shown = [&] {
            if (!alive)
                return false;
            auto* notice = alive->findChild<QLabel*>("terminatedLabel");
            if (!notice || !notice->isVisible() || notice->text() != "The remote connection was terminated")
                return false;
            for (QAbstractButton* button : alive->findChildren<QAbstractButton*>())
                if (button->isEnabled() && button->objectName() != "pushClose" && button->objectName() != "close")
                    return false;
            for (QLineEdit* edit : alive->findChildren<QLineEdit*>())
                if (edit->isEnabled() && !edit->isReadOnly())
                    return false;
            return true;
        };
        EXPECT_TRUE(QTest::qWaitFor(shown, 5000)) << "the dialog does not show the lost session";
    }

    bool lost() const { return kills(GetParam().interruption) || GetParam().gone != Gone::Nothing; }

    /// The loss not yet noticed, rows with a question (the save question
    /// for the idle session): the gateway's going is met by an answer given
    /// while the keep-alive waits, the server's by one given once the loss
    /// is known (the Base ID dialog the other way round).
    bool answersWhileTheKeepAliveWaits() const
    {
        const Cell cell = GetParam();
        return cell.gone != Gone::Nothing && (cell.gone == Gone::Gateway) != (cell.step == Step::BaseIdSetId);
    }

    /// The cell ends the document (its close) or the program (its end): on
    /// the idle session, or once the lost session has been ended.
    bool endsDocument() const
    {
        const Cell cell = GetParam();
        return closesDocument(cell.interruption) && (cell.step == Step::IdleSession || cell.loss == Loss::BeingEnded)
            && !cell.cancels;
    }
    bool endsTheProgram() const
    {
        const Cell cell = GetParam();
        return endsProgram(cell.interruption) && (cell.step == Step::IdleSession || cell.loss == Loss::BeingEnded)
            && !cell.cancels;
    }

    /// The boxes the person sees in the cell, in order, as patterns of
    /// "title|text": the row's own questions, a failure where a step that
    /// talks to the gateway failed because the gateway or its server went
    /// (none where the session was ended before anything was sent, or
    /// where the step's errors are not the person's to read: Stop), and
    /// the loss, once, where a session was lost that the person was not
    /// ending (Stop, the document's or the program's end).
    QStringList expectedBoxes() const
    {
        const Cell cell = GetParam();
        // The document is named after the gateway's address, which knxd gave its tunnel.
        const QString save = QString("^Solvane_%1-%2-%3\\|The document has been modified\\.")
                                 .arg(gatewayAddress >> 12)
                                 .arg(gatewayAddress >> 8 & 0x0F)
                                 .arg(gatewayAddress & 0xFF);
        const QString loss = "^Warning\\|The remote connection was terminated$";
        const QString deviceSilent = "^Exception\\|The remote device did not respond\\. Please check the individual address$";
        // Sent once knxd had gone: the interface's own link finds no server.
        const QString serverGone = "^Exception\\|Exception: Layer: Link Layer Error: No response from local device$";
        const QString failure = cell.gone == Gone::Knxd ? serverGone : deviceSilent;
        const QString writeFailed = "^Exception\\|No response from device$";
        const QString writeQuestion = "^\\|Are you sure you want to write the links and security data to the device\\?$";
        const bool lost = this->lost();
        // A question answered before the loss was noticed sends; one
        // answered once it was known is answered with the loss.
        const bool sentAfterTheLoss = cell.gone == Gone::Nothing || answersWhileTheKeepAliveWaits();
        if (endsDocument() || endsTheProgram())
            return {save};
        // Cancel: the document stays, and the loss is told then, once.
        if (cell.cancels)
            return {save, loss};
        QStringList boxes;
        switch (cell.step)
        {
        case Step::IdleSession:
        case Step::DisplayIdle:
        case Step::BaseIdIdle:
            break;
        case Step::Stop:
            return {};
        case Step::Start:
        case Step::Read:
            return lost ? QStringList{failure} : QStringList{};
        case Step::ReadLearn:
            if (cell.gone == Gone::Gateway)
                return {"^Exception\\|No device in programming mode$"};
            if (cell.gone == Gone::Knxd)
                return {serverGone};
            // The gateway answered the read; the LED's switch after it
            // fails when the gateway or the server went meanwhile.
            boxes << "^Solvane Tool\\|Found device in programming mode:";
            if (lost)
                boxes << (cell.interruption == Interruption::KnxdKilled ? serverGone : deviceSilent);
            return boxes;
        case Step::Write:
            boxes << writeQuestion;
            if (lost && sentAfterTheLoss)
                boxes << writeFailed;
            break;
        case Step::Refresh:
            boxes << "^\\|Are you sure you want to refresh the links and security data from the device\\?$";
            if (lost && sentAfterTheLoss)
                boxes << failure;
            break;
        case Step::QuestionOpen:
            boxes << "^\\|One or more EnOcean ID's have been modified\\.\\.\\.$";
            // Write given to a session that is still there asks again;
            // Escape or the box's close answers Abort.
            if ((cell.gone == Gone::Nothing && !lost && !closesFront(cell.interruption))
                || (cell.gone != Gone::Nothing && sentAfterTheLoss))
                boxes << writeQuestion;
            if (cell.gone != Gone::Nothing && sentAfterTheLoss)
                boxes << writeFailed;
            break;
        case Step::DisplayAdd:
        case Step::DisplayDelete:
        case Step::DisplayDeleteAll:
        case Step::DisplayNext:
            if (lost)
                boxes << failure;
            break;
        case Step::BaseIdSetId:
            boxes << "^\\|Are you sure you want to configure the device's EnOcean Base ID\\?$";
            if (lost && sentAfterTheLoss)
                boxes << failure;
            break;
        }
        if (lost)
            boxes << loss;
        return boxes;
    }

    /// Waits until the cell has come to rest: what was asked to end has
    /// ended or was refused, no step runs, and a lost session has ended.
    /// A dialog of the session still open then is closed by its Close, as
    /// a person ends it (one whose session was lost, once the loss shows).
    void waitForRest()
    {
        const int bound = lost() ? 40000 : 20000;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                if (!window || !window->isVisible() || !document)
                    return true;
                return !document->progressDialog() && !document->isClosing() && !QApplication::overrideCursor()
                    && !document->isStepRunning();
            },
            bound))
            << "the program did not come to rest";
        if (lost() && session())
        {
            EXPECT_TRUE(QTest::qWaitFor([&] { return !session() || !session()->isRemoteMode(); }, bound))
                << "the lost session was not ended";
        }
        // Whatever would be acted on later comes now.
        QTest::qWait(500);
    }

    void saveScreenshot()
    {
        QGuiApplication::primaryScreen()->grabWindow(0).save(
            solvane::test::screenshotPath(QString("session-matrix-%1.png").arg(QString::fromStdString(cellName(GetParam())))));
    }

    std::unique_ptr<lumora::test::KnxdBusWatch> busWatch;
    std::unique_ptr<ravo2::test::TunnelGateway> gateway;
    uint16_t gatewayAddress = 0;
    std::unique_ptr<Person> person;
    QPointer<MainWindow> window;
    QPointer<LinkDialog> document;
    GatewayStatus lastStatus;
    std::unique_ptr<FirstEventWatch> deletion;
    std::unique_ptr<FirstEventWatch> closeWatch;
    bool deletionSeen = false;
    bool deletedWhileRunning = false;
    bool deletedInRemoteMode = false;
    bool deletedInOperation = false;
    bool closeReachedWhileTheLossWasEnded = false;
    // What the bus had carried when the close reached the document (-1: not seen).
    int busMonitorOffsAtClose = -1;
    int leavesAtClose = -1;
    // The Read Learn row: the read still listened when the interruption came.
    bool listenedAtTheInterruption = false;
    QString landedState;
    /// Called once the cell's interruption has landed (when set).
    std::function<void()> interruptionLanded;
    bool frontStayedOpen = false;
    bool menuShown = false;
    /// The watch of the step's progress dialog from the interruption on:
    /// its looks, and what it saw first where the dialog did not show.
    std::vector<QMetaObject::Connection> progressWatch;
    int progressLooks = 0;
    QString progressGap;
    int restartsBefore = 0;
    bool heldWhenGone = false;
    // The loss, as the program noticed it, and what the program showed.
    std::atomic<bool> keepAliveFailed{false};
    QTimer sightingsWatch;
    int looks = 0;
    std::map<QString, int> sightings;
    QString boxWhenNoticed;
    QString frontWhenNoticed;
    bool frontStepRunningWhenNoticed = false;
};

TEST_P(SessionMatrix, endsAsAPersonExpects)
{
    const Cell cell = GetParam();
    ASSERT_NO_FATAL_FAILURE(runStep());
    waitForRest();
    saveScreenshot();

    const bool lost = this->lost();
    const bool sessionBefore = hasSessionBefore(cell.step);
    const QString seen = person->boxes.join("; ").replace('\n', ' ');
    std::cout << "boxes: " << seen.toStdString() << "\nprogress: " << person->progress.join("; ").toStdString()
              << "\nseen: " << sightingsText().toStdString() << std::endl;

    // The boxes the person saw are the cell's, in order: none missing,
    // none of another kind, none twice.
    const QStringList expected = expectedBoxes();
    bool asExpected = person->boxes.size() == expected.size();
    for (int index = 0; asExpected && index < expected.size(); ++index)
        asExpected = QRegularExpression(expected[index]).match(person->boxes[index]).hasMatch();
    EXPECT_TRUE(asExpected) << "boxes seen: " << seen.toStdString()
                            << "\nexpected: " << expected.join("; ").toStdString();

    // Nothing of a step is left on screen.
    EXPECT_FALSE(QApplication::overrideCursor()) << "the wait cursor stayed";
    for (QWidget* widget : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<QProgressDialog*>(widget) && widget->isVisible())
            << "a progress dialog stayed: " << qobject_cast<QProgressDialog*>(widget)->labelText().toStdString();

    const bool endsDocument = this->endsDocument();
    const bool endsTheProgram = this->endsTheProgram();
    if (endsTheProgram)
    {
        EXPECT_TRUE(!window || !window->isVisible()) << "the program did not end";
        EXPECT_FALSE(document) << "the document was not closed";
    }
    else if (endsDocument)
    {
        EXPECT_FALSE(document) << "the document was not closed";
        EXPECT_TRUE(window && window->isVisible());
    }
    else
    {
        // The program stays, with its document; nothing asked of them
        // during the step is done later.
        ASSERT_TRUE(window && window->isVisible()) << "the program ended";
        ASSERT_TRUE(document) << "the document was closed";
        EXPECT_FALSE(document->isStepRunning());
        EXPECT_FALSE(document->isClosing());
    }
    if ((endsDocument || endsTheProgram) && isMenuWay(cell.interruption))
    {
        EXPECT_TRUE(menuShown) << "the menu did not open";
    }
    if (endsDocument || endsTheProgram)
    {
        // The document is deleted idle: its session ended before, nothing
        // is left for its destruction to wait for.
        EXPECT_TRUE(deletionSeen);
        EXPECT_FALSE(deletedWhileRunning) << "a step ran when the document was deleted";
        EXPECT_FALSE(deletedInOperation) << "an operation held the session when the document was deleted";
        EXPECT_FALSE(deletedInRemoteMode) << "the session was still in remote mode when the document was deleted";
    }

    if (gateway)
    {
        const GatewayStatus status = gateway->gateway().status();
        EXPECT_EQ(GatewayStatus::LEARN_OFF, status.learn) << "the gateway was left in a learn mode";
        if (endsDocument || endsTheProgram)
        {
            EXPECT_FALSE(status.remoteMode) << "the gateway was left in remote mode";
        }
    }
    else if (lastStatus.learn != GatewayStatus::LEARN_OFF)
    {
        EXPECT_EQ(1, person->count("terminated")) << "the loss of a gateway in learn mode: " << seen.toStdString();
    }

    if (lost && sessionBefore && document)
    {
        EXPECT_FALSE(session()->isRemoteMode()) << "the lost session was not ended";
    }
    if (cell.gone != Gone::Nothing && sessionBefore)
        expectNoticedWhereMeant();
    const bool asks = cell.step == Step::Write || cell.step == Step::Refresh || cell.step == Step::QuestionOpen
        || cell.step == Step::BaseIdSetId;
    if (cell.gone != Gone::Nothing && asks && !answersWhileTheKeepAliveWaits())
    {
        // A question answered with Yes (or Write) once the loss was known:
        // the loss is the answer, at once.
        const int asked = person->timeline.indexOf(QRegularExpression(".*(write the links|refresh the links|have been "
                                                                      "modified|configure the device's EnOcean).*"));
        ASSERT_GE(asked, 0) << person->timeline.join("; ").toStdString();
        EXPECT_EQ("Warning|The remote connection was terminated", person->timeline.value(asked + 1).toStdString())
            << "the answer to the question: " << person->timeline.join("; ").toStdString();
    }
    if (cell.step == Step::QuestionOpen && lost && !answersWhileTheKeepAliveWaits())
    {
        EXPECT_FALSE(person->progress.contains("Writing ...")) << "a write began on the ended session";
    }

    // A dialog of the session closes on Escape when idle; while a step of
    // it waits, Escape is input and refused, the window system's close is
    // not and closes it once the step has ended.
    const bool dialogStep = isDisplayStep(cell.step) || isBaseIdStep(cell.step);
    const bool stepWaited = dialogStep && cell.step != Step::DisplayIdle && cell.step != Step::BaseIdIdle;
    if (dialogStep && closesFront(cell.interruption) && !lost)
    {
        const bool closes = cell.interruption == Interruption::WindowSystemCloseFront || !stepWaited;
        EXPECT_EQ(!closes, frontStayedOpen) << (closes ? "the dialog did not close" : "the dialog closed");
    }
    const bool writes = cell.step == Step::Write || (cell.step == Step::QuestionOpen && !closesFront(cell.interruption));
    if (writes && !lost && gateway)
    {
        // The changed link is in the gateway, which was restarted.
        EXPECT_EQ(1, person->progress.count("Writing ...")) << "the write";
        const ravo2::test::GatewayState state = gateway->gateway().state();
        EXPECT_TRUE(std::any_of(state.channels.begin(), state.channels.end(), [](const ravo2::test::SimulatedChannel& channel) {
            return std::find(channel.links.begin(), channel.links.end(), ravo2::test::Bytes{0x05, 0x11, 0x22, 0x33})
                != channel.links.end();
        })) << "the changed link was not written";
        EXPECT_EQ(restartsBefore + 1, gateway->gateway().status().restarts) << "the gateway was not restarted once";
    }
    if (cell.step == Step::BaseIdSetId && gateway && !lost)
    {
        EXPECT_EQ(0x4B, gateway->gateway().state().idBase.at(2)) << "the Base ID was written";
        // The dialog handled the write's end: it read the cycles again.
        const auto requests = gateway->gateway().requests();
        auto written = std::find_if(requests.rbegin(), requests.rend(),
            [](const ravo2::test::GatewayRequest& request) { return request.propertyId == ravo2::property::ID_BASE; });
        EXPECT_TRUE(std::any_of(requests.rbegin(), written, [](const ravo2::test::GatewayRequest& request) {
            return request.propertyId == ravo2::property::REMAINING_CYCLES;
        })) << "the cycles were not read again after the write";
    }
    // A close refused during the person's Stop said why, with the busy
    // dialog and nothing else.
    if (cell.step == Step::Stop && cell.gone == Gone::Nothing
        && (closesDocument(cell.interruption) || endsProgram(cell.interruption)))
    {
        EXPECT_EQ(QStringList{"Waiting for the gateway ..."}, person->progress);
    }
    if (cell.step == Step::ReadLearn && cell.gone == Gone::Nothing)
    {
        EXPECT_TRUE(listenedAtTheInterruption)
            << "the interruption came outside the read's listening time: " << landedState.toStdString();
    }
    if (cell.cancels)
    {
        EXPECT_FALSE(session()->isRemoteMode());
        EXPECT_TRUE(document->isModified());
    }
    // A step's progress dialog stays until its step has ended: it is also
    // what tells why a close of the document or the program was refused.
    const bool progressStep = cell.step == Step::Start || cell.step == Step::Read || cell.step == Step::Write
        || cell.step == Step::Refresh || cell.step == Step::ReadLearn;
    if (progressStep && cell.gone == Gone::Nothing
        && (closesFront(cell.interruption) || closesDocument(cell.interruption) || endsProgram(cell.interruption)))
    {
        EXPECT_GT(progressLooks, 0) << "the step had ended before the interruption";
        EXPECT_TRUE(progressGap.isEmpty()) << "the progress dialog went before its step ended: "
                                           << progressGap.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Cells, SessionMatrix, ::testing::ValuesIn(allCells()),
    [](const ::testing::TestParamInfo<Cell>& info) { return cellName(info.param); });

} // namespace
