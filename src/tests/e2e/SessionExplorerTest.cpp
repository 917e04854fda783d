// A seeded, randomized explorer of the link documents' sessions and of the
// program's end, on the program as main builds it: the main window with its
// port bar connected to knxd in a network namespace of the sequence's own,
// one or two simulated gateways as further tunnel clients of the same knxd,
// and, under a window manager, another application on the same display.
//
// From a seed (std::mt19937) a sequence draws a person's actions and the
// gateways' events, at random moments, over one to three documents:
//
//   the person     New; Start with a gateway's address or with one that no
//                  device has; Stop; Write; Read Learn; the learn-mode
//                  display; Set ID (the Base ID dialog, its Set ID and
//                  Close); a document's tab; Ctrl+F4; Alt+F4; File > Exit;
//                  File > Open (Ctrl+O); the window system's close of the
//                  main window and of the window in front; Save, Discard,
//                  Cancel, OK or any other button, Return or Escape at
//                  whatever box is open; a file name or Cancel in a file
//                  dialog; the port bar's Connect (in sequences that
//                  restart knxd); a switch to the other application (also
//                  right after answering the exit's question, or during
//                  the program's end: then the person stays there until
//                  it ended), keys typed there, and a press that brings
//                  the program back (on the title bar of the window in
//                  front, or into it: a document's button, a margin)
//   the gateways   a gateway goes (its tunnel closes), comes back (a new
//                  simulated gateway, at the address knxd gives it); in some
//                  sequences knxd itself is killed and started again
//
// Under a window manager (SOLVANE_WINDOW_MANAGER set, as
// tests/e2e/UnderWindowManager.sh does) every input goes through the X
// server as a person's does (support/Hands): a click lands on the window on
// top at that place, a key goes to the window the X server has active
// (whichever application it belongs to; Alt+F4 is the window manager's
// close of it), the window system's close is the window manager's. Without
// one, input is posted into the program's event queue as the window system
// delivers it, keys to the program's active window. The waits between
// actions are drawn too: none, short, long, or until the program shows a
// change (a window opens or closes, a document's buttons, modified mark or
// progress change). A sequence ends after its drawn number of actions or
// 45 s; the person then comes back to the program, winds down (Discard, OK,
// No, Close, Cancel at what is open) and closes the main window until the
// program has ended, within 90 s.
//
// The checks are a person's expectations (support/ExpectationWatch.h), on
// every window shown or hidden and every 10 ms, against what is on screen
// and this explorer's own record of the person's actions (never the
// program's flags): never two boxes at once; the program ends only after
// every document with changes was answered Save or Discard, and never with
// a box open; no loss told to a person who is leaving (asked to leave,
// until they cancelled), a loss told once per session; after a box closes,
// a window of the program is the X server's active one; while the person
// works in the other application the program never takes the keyboard, and
// what the person types there arrives there; a file is written where Save
// was answered; once the person asked to leave and answered every
// question, the program ends within 25 s, wherever the person is; a press
// into the program while it asks for the person's attention brings the box
// that waited within 2 s and starts nothing behind it; the program comes
// to rest and ends when the person closes it. No crash: a crash ends the
// process, and the steps printed so far (each is printed as it is done)
// say where.
//
// A failing sequence prints its seed, its faults, its steps and what the
// program showed. The same seed draws the same actions again (the program's
// own timing may still differ):
//
//   SOLVANE_EXPLORER_SEED=1234 solvane_tests --gtest_filter='SessionExplorerRun.*'
//   SOLVANE_EXPLORER_MINUTES=30 solvane_tests --gtest_filter='SessionExplorerRun.*'
//
// (the second runs fresh seeds for 30 minutes and prints the number of
// sequences, of events and of each fault kind). Both belong on a real
// display: tests/e2e/UnderWindowManager.sh under xvfb-run, as the CTest
// test SessionExplorerUnderXvfb runs the fixed seeds of the suite
// SessionExplorer. Without a real display (offscreen) the suite skips.

#include "MainWindow.h"

#include "gateway/RemoteControl.h"
#include "link/ConfigureBaseID.h"
#include "link/Display.h"
#include "link/LinkDialog.h"
#include "link/LinkDialogForm.h"
#include "support/ExpectationWatch.h"
#include "support/Hands.h"
#include "support/KnxdPortBar.h"
#include "support/KnxdServer.h"
#include "support/NetworkNamespace.h"
#include "support/OtherApplication.h"
#include "support/TunnelGateway.h"
#include "support/WindowSystemInput.h"

#include "core/MdiArea.h"
#include "lumora/access/connection/AccessPortToolBar.h"
#include "lumora/access/connection/MultiAccessPortManager.h"
#include "widgets/KnxAddressSmallWidget.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <functional>
#include <initializer_list>
#include <iostream>
#include <map>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using solvane::test::ExpectationWatch;
using solvane::test::Hands;
using solvane::test::OtherApplication;
using solvane::test::TEST_KEEP_ALIVE_INTERVAL_MS;

/// The most actions a sequence draws, and how long it acts at most.
constexpr int MOST_STEPS = 36;
constexpr qint64 ACTING_MS = 45000;
/// How long the person winds down at most (the program comes to rest and ends).
constexpr qint64 WIND_DOWN_MS = 90000;
/// After that, what is still open is closed by force.
constexpr qint64 FORCED_END_MS = 20000;
/// The longest wait for a change the program shows.
constexpr qint64 CHANGE_WAIT_MS = 15000;
/// The longest wait for the window manager to activate the other application.
constexpr qint64 SWITCH_WAIT_MS = 5000;
/// How long the person looks at what an action in the program opened (a
/// step's progress at once, a busy dialog after 0.4 s) before switching to
/// the other application.
constexpr qint64 ANSWER_SEEN_MS = 1000;
/// How long the person who asked to leave looks at what the program shows
/// (its question, its wait) before going to the other application: what
/// their close or answer opens, a step's busy dialog too (0.4 s), is there
/// by then.
constexpr qint64 LEAVE_LOOK_MS = 500;
/// An address no device has: outside knxd's tunnel addresses (1.1.240 to 1.1.247).
constexpr uint16_t NO_DEVICE = 0x11C8;  // 1.1.200

QString addressText(uint16_t address)
{
    return QString("%1.%2.%3").arg(address >> 12).arg(address >> 8 & 0x0F).arg(address & 0xFF);
}


/// The environment's choice for this run, when any.
bool envNumber(const char* name, unsigned long* value)
{
    const QByteArray text = qgetenv(name);
    if (text.isEmpty())
        return false;
    bool ok = false;
    *value = text.toULong(&ok);
    return ok;
}

/// Runs xdotool with arguments to its end (at most 5 s), without the event
/// loop; its standard output, or a null string when it failed.
QString xdotoolOutput(const QStringList& arguments)
{
    QProcess process;
    process.start("xdotool", arguments);
    if (!process.waitForFinished(5000))
    {
        process.kill();
        process.waitForFinished(1000);
        return QString();
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

/// What one sequence found.
struct Outcome
{
    bool ran = false;
    int events = 0;
    std::vector<ExpectationWatch::Fault> faults;
    QString report;
};

/// One sequence: its own namespace, knxd, gateways and main window, the
/// person's actions drawn from the seed, the checks of the watch.
class Sequence : public QObject
{
public:
    explicit Sequence(uint32_t seed)
        : _seed(seed),
          _rng(seed),
          _whims(seed ^ 0x5bd1e995u),
          _underWindowManager(solvane::test::underWindowManager()),
          _hands(_underWindowManager)
    {
    }

    ~Sequence() override { tearDown(); }

    /// Runs the sequence to its end; NetnsUnavailable where knxd or a
    /// namespace cannot be had.
    Outcome run()
    {
        Outcome outcome;
        setUp();
        if (::testing::Test::HasFatalFailure())
            return outcome;
        outcome.ran = true;
        connect(&_ticks, &QTimer::timeout, this, [this] { tick(); });
        _ticks.start(10);
        // Bounded by the tick's own limits; the margin is for the forced end.
        const bool done = QTest::qWaitFor([this] { return _done; },
            static_cast<int>(ACTING_MS + WIND_DOWN_MS + 2 * FORCED_END_MS + 30000));
        _ticks.stop();
        if (!done)
            _watch->addFault("NoRest", "the sequence did not end within its bounds");
        _watch->look();
        _watch->checkSavedFiles();
        _watch->stop();
        outcome.events = _events;
        outcome.faults = _watch->faults();
        outcome.report = report();
        return outcome;
    }

private:
    enum class Front
    {
        None,
        Box,
        FileDialog,
        SessionDialog,
        Busy,
    };

    // The person's actions in the program first (up to SwitchAway).
    enum class Action
    {
        New,
        StartGateway,
        StartNoDevice,
        Stop,
        Write,
        ReadLearn,
        LearnDisplay,
        SetId,
        Tab,
        CtrlF4,
        AltF4,
        FileExit,
        Open,
        CloseMain,
        AnswerButton,
        Return,
        Escape,
        CloseFront,
        FileAccept,
        FileCancel,
        DialogClose,
        DialogSetId,
        Connect,
        SwitchAway,
        TypeAway,
        ComeBack,
        GatewayGoes,
        GatewayComesBack,
        KnxdRestarts,
        Wait,
    };

    void setUp()
    {
        // The sequence's own draws first: its shape does not depend on the program.
        _gatewayCount = 1 + static_cast<int>(_rng() % 2);
        _knxdEvents = _rng() % 5 == 0;
        _steps = 8 + static_cast<int>(_rng() % (MOST_STEPS - 7));
        ASSERT_TRUE(_files.isValid());
        _namespace = std::make_unique<lumora::test::NetworkNamespace>();
        _inside = _namespace->enter();
        _knxd = std::make_unique<lumora::test::KnxdServer>(*_namespace);
        _gateways.resize(static_cast<std::size_t>(_gatewayCount));
        _addresses.resize(static_cast<std::size_t>(_gatewayCount));
        for (std::size_t index = 0; index < _gateways.size(); ++index)
        {
            _gateways[index] = std::make_unique<ravo2::test::TunnelGateway>(_knxd->serverAddress(), _knxd->port());
            _gateways[index]->gateway().setRestartTime(std::chrono::milliseconds(100));
            _addresses[index] = _gateways[index]->address();
        }
        // The other application is there before the program, as on a
        // person's desktop: the program's window comes over it.
        if (_underWindowManager && OtherApplication::isAvailable())
        {
            _other = std::make_unique<OtherApplication>();
            ASSERT_TRUE(_other->start()) << "the other application did not start";
            _otherCentre = centreOf(_other->window());
            ASSERT_FALSE(_otherCentre.isNull()) << "the other application's window has no place on the screen";
        }
        _window = solvane::test::startMainWindow(TEST_KEEP_ALIVE_INTERVAL_MS);
        ASSERT_TRUE(_window);
        auto* first = qobject_cast<LinkDialog*>(_window->mdiArea()->subWindowList().front()->widget());
        ASSERT_TRUE(first);
        solvane::test::connectPortBarToKnxd(*_window, *_knxd, *_namespace);
        ASSERT_TRUE(QTest::qWaitFor([&] { return first->remoteControl()->isOpen(); }, 10000))
            << "the port bar did not connect to knxd";
        if (_underWindowManager)
        {
            ASSERT_TRUE(QTest::qWaitFor([] { return solvane::test::isProgramActiveOnX(); }, 5000))
                << "the program's window did not become the X server's active window";
        }
        _watch = std::make_unique<ExpectationWatch>(_window, _underWindowManager);
        QStringList gateways;
        for (uint16_t address : _addresses)
            gateways << addressText(address);
        log(QString("seed %1: %2 gateway(s) at %3%4, %5 actions%6")
                .arg(_seed)
                .arg(_gatewayCount)
                .arg(gateways.join(", "))
                .arg(_knxdEvents ? ", knxd may be restarted" : "")
                .arg(_steps)
                .arg(_underWindowManager ? QString(", input through the X server")
                                                 + (_other ? ", another application" : "")
                                         : QString(", input posted")));
    }

    /// The centre of X window's place on the screen; null when unknown.
    static QPoint centreOf(WId window)
    {
        const QString shell = xdotoolOutput({"getwindowgeometry", "--shell", QString::number(window)});
        const auto value = [&](const QString& name) {
            const QRegularExpressionMatch match =
                QRegularExpression("^" + name + "=(-?\\d+)$", QRegularExpression::MultilineOption).match(shell);
            return match.hasMatch() ? match.captured(1).toInt() : -1;
        };
        if (value("WIDTH") <= 0 || value("HEIGHT") <= 0)
            return QPoint();
        return QPoint(value("X") + value("WIDTH") / 2, value("Y") + value("HEIGHT") / 2);
    }

    void tearDown()
    {
        if (_watch)
            _watch->stop();
        _ticks.stop();
        if (_window)
        {
            QList<QWidget*> documents = _watch ? _watch->documents() : QList<QWidget*>();
            QPointer<LinkDialog> any = documents.isEmpty() ? nullptr : qobject_cast<LinkDialog*>(documents.front());
            solvane::test::endProgramWindow(_window, any);
        }
        mek::MultiAccessPortManager::instance()->close();
        for (auto& gateway : _gateways)
            gateway.reset();
        _gateways.clear();
        _knxd.reset();
        _watch.reset();
        _other.reset();
        _inside.reset();
        _namespace.reset();
    }

    // ----- the person's steps, one tick at a time

    void tick()
    {
        if (_done || _inTick)
            return;
        _inTick = true;
        step();
        _inTick = false;
    }

    void step()
    {
        _watch->look();
        const qint64 now = _watch->elapsed();
        if (_forcedAt >= 0)
        {
            // What is still open goes; then the sequence ends.
            forceClose();
            if (now > _forcedAt + FORCED_END_MS || !QApplication::activeModalWidget())
                _done = true;
            return;
        }
        if (_hands.pending())
            return;
        if (!_later.empty())
        {
            if (now < _laterNotBefore)
                return;
            std::function<bool()> next = _later.front();
            if (next())
                _later.pop_front();
            return;
        }
        if (_windingDown)
        {
            windDown(now);
            return;
        }
        if (!waited(now))
            return;
        if (_stepsDone >= _steps || now > ACTING_MS || _watch->programEnded())
        {
            // A person who left the program to its end stays away until it
            // ended (or the watch saw that it never would).
            if (_watch->isPersonLeftForAnother() && _watch->isEndAwaited())
                return;
            _windingDown = true;
            _windDownFrom = now;
            log("winds down");
            if (_watch->isPersonLeftForAnother())
                comeBack("to wind down");
            return;
        }
        ++_stepsDone;
        act();
    }

    /// The wait drawn after the last action is over.
    bool waited(qint64 now)
    {
        if (_waitUntil >= 0 && now < _waitUntil)
        {
            if (!_waitsForChange || snapshot() == _snapshot)
                return false;
        }
        _waitUntil = -1;
        _waitsForChange = false;
        return true;
    }

    /// What a document shows: its buttons that are on, its modified mark,
    /// the progress of its step.
    static QString shows(LinkDialog* document)
    {
        const LinkDialogForm& form = document->form();
        QString seen;
        for (QWidget* button : std::initializer_list<QWidget*>{form.startSession, form.stopSession, form.write,
                 form.addressRead, form.remoteControl, form.configureBaseID})
            seen += button->isEnabled() ? "1" : "0";
        seen += document->isWindowModified() ? "*" : "-";
        QProgressDialog* progress = document->progressDialog();
        if (progress && progress->isVisible())
            seen += "'" + progress->labelText() + "'";
        return seen;
    }

    /// What the person sees change: the documents (see shows), the windows
    /// open and the one in front.
    QString snapshot() const
    {
        QString seen;
        for (QWidget* widget : _watch->documents())
            if (auto* document = qobject_cast<LinkDialog*>(widget))
                seen += shows(document) + "|";
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (qobject_cast<QDialog*>(widget) && widget->isVisible())
                seen += QString::number(reinterpret_cast<quintptr>(widget), 16) + ",";
        seen += QString::number(reinterpret_cast<quintptr>(QApplication::activeModalWidget()));
        seen += _window && _window->isVisible() ? "v" : "h";
        return seen;
    }

    static Front frontOf(QWidget* modal)
    {
        if (!modal)
            return Front::None;
        if (qobject_cast<QMessageBox*>(modal))
            return Front::Box;
        if (qobject_cast<QFileDialog*>(modal))
            return Front::FileDialog;
        if (qobject_cast<Display*>(modal) || qobject_cast<ConfigureBaseID*>(modal))
            return Front::SessionDialog;
        return Front::Busy;
    }

    LinkDialog* currentDocument() const
    {
        if (!_window)
            return nullptr;
        QMdiSubWindow* sub = _window->mdiArea()->currentSubWindow();
        return sub ? qobject_cast<LinkDialog*>(sub->widget()) : nullptr;
    }

    bool anyGatewayHere() const
    {
        for (const auto& gateway : _gateways)
            if (gateway)
                return true;
        return false;
    }

    bool anyGatewayGone() const
    {
        for (const auto& gateway : _gateways)
            if (!gateway)
                return true;
        return false;
    }

    void act()
    {
        // Four draws each step, whatever the program shows: the same seed
        // draws the same numbers again.
        const uint32_t kind = _rng();
        const uint32_t parameter = _rng();
        const uint32_t delayKind = _rng();
        const uint32_t delay = _rng();

        QWidget* modal = QApplication::activeModalWidget();
        Front front = frontOf(modal);
        LinkDialog* document = currentDocument();
        if (front == Front::None && document && document->progressDialog() && document->progressDialog()->isVisible())
            front = Front::Busy;
        if (front == Front::None && QApplication::activePopupWidget())
            front = Front::Busy;

        std::vector<std::pair<int, Action>> choices;
        const auto offer = [&](int weight, Action action) { choices.emplace_back(weight, action); };
        const bool gatewayHere = anyGatewayHere();
        const bool gatewayGone = anyGatewayGone() && _knxd && _knxd->isRunning();
        const bool canSwitch = _other && _other->isRunning();
        if (_watch->isPersonAway())
        {
            // Away, the person works there until coming back; not while
            // the program they left ends.
            offer(35, Action::TypeAway);
            if (!_watch->isEndAwaited())
                offer(15, Action::ComeBack);
            offer(20, Action::Wait);
        }
        else
            offerInProgram(front, modal, offer);
        if (!_watch->isPersonAway() && canSwitch)
            offer(front == Front::Busy ? 12 : front == Front::None ? 5 : 3, Action::SwitchAway);
        // The gateways' events come at any moment.
        if (gatewayHere)
            offer(front == Front::None ? 6 : 4, Action::GatewayGoes);
        if (gatewayGone)
            offer(front == Front::None ? 5 : 3, Action::GatewayComesBack);
        if (_knxdEvents && _knxd && _knxd->isRunning())
            offer(1, Action::KnxdRestarts);

        int total = 0;
        for (const auto& choice : choices)
            total += choice.first;
        int roll = static_cast<int>(kind % static_cast<uint32_t>(total));
        Action action = Action::Wait;
        for (const auto& choice : choices)
        {
            if (roll < choice.first)
            {
                action = choice.second;
                break;
            }
            roll -= choice.first;
        }
        ++_events;
        perform(action, parameter, modal, document);

        // The wait before the next action.
        const uint32_t waitKind = delayKind % 10;
        const qint64 now = _watch->elapsed();
        if (waitKind < 3)
            _waitUntil = -1;
        else if (waitKind < 6)
            _waitUntil = now + 50 + delay % 450;
        else if (waitKind < 8)
            _waitUntil = now + 500 + delay % 2000;
        else
        {
            // Until the program shows a change (once the action has landed).
            _later.emplace_back([this] {
                _snapshot = snapshot();
                _waitsForChange = true;
                _waitUntil = _watch->elapsed() + CHANGE_WAIT_MS;
                return true;
            });
        }
    }

    template <typename Offer>
    void offerInProgram(Front front, QWidget* modal, const Offer& offer)
    {
        switch (front)
        {
        case Front::Box:
            offer(55, Action::AnswerButton);
            offer(12, Action::Return);
            offer(7, Action::Escape);
            offer(5, Action::CloseFront);
            offer(4, Action::CloseMain);
            offer(3, Action::FileExit);
            offer(2, Action::AltF4);
            offer(3, Action::CtrlF4);
            offer(4, Action::Wait);
            break;
        case Front::FileDialog:
            offer(55, Action::FileAccept);
            offer(25, Action::FileCancel);
            offer(5, Action::CloseFront);
            offer(5, Action::CloseMain);
            offer(4, Action::Wait);
            break;
        case Front::SessionDialog:
            offer(30, Action::DialogClose);
            offer(10, Action::Escape);
            offer(10, Action::CloseFront);
            if (qobject_cast<ConfigureBaseID*>(modal))
                offer(15, Action::DialogSetId);
            offer(5, Action::CloseMain);
            offer(3, Action::CtrlF4);
            offer(10, Action::Wait);
            break;
        case Front::Busy:
            offer(12, Action::Escape);
            offer(8, Action::CloseFront);
            offer(12, Action::CloseMain);
            offer(8, Action::CtrlF4);
            offer(5, Action::FileExit);
            offer(25, Action::Wait);
            break;
        case Front::None:
            if (_watch->documents().size() < 3)
                offer(6, Action::New);
            offer(16, Action::StartGateway);
            offer(5, Action::StartNoDevice);
            offer(8, Action::Stop);
            offer(6, Action::Write);
            offer(3, Action::ReadLearn);
            offer(6, Action::LearnDisplay);
            offer(5, Action::SetId);
            if (_watch->documents().size() > 1)
                offer(6, Action::Tab);
            offer(6, Action::CtrlF4);
            offer(6, Action::CloseMain);
            offer(4, Action::FileExit);
            offer(2, Action::AltF4);
            if (_watch->documents().size() < 3)
                offer(3, Action::Open);
            if (_knxdEvents)
                offer(3, Action::Connect);
            offer(6, Action::Wait);
            break;
        }
    }

    void perform(Action action, uint32_t parameter, QWidget* modal, LinkDialog* document)
    {
        const QString doc = document ? _watch->nameOf(document) : QString("(no document)");
        if (action < Action::SwitchAway)
            _lastInProgramAt = _watch->elapsed();
        switch (action)
        {
        case Action::New:
            click(solvane::test::toolButtonOf(_window->newAction()), "New");
            break;
        case Action::StartGateway:
        case Action::StartNoDevice:
        {
            if (!document)
                return log("Start (no document)");
            const uint16_t address = action == Action::StartNoDevice
                ? NO_DEVICE
                : _addresses[parameter % _addresses.size()];
            // The person types the address where the form takes one.
            if (document->form().address->isEnabled() && document->form().startSession->isEnabled())
                document->form().address->setAddress(address);
            clickInDocument(document, document->form().startSession, "Start " + addressText(address));
            break;
        }
        case Action::Stop:
            clickInDocument(document, document ? document->form().stopSession : nullptr, "Stop");
            break;
        case Action::Write:
            clickInDocument(document, document ? document->form().write : nullptr, "Write");
            break;
        case Action::ReadLearn:
            clickInDocument(document, document ? document->form().addressRead : nullptr, "Read Learn");
            break;
        case Action::LearnDisplay:
            clickInDocument(document, document ? document->form().remoteControl : nullptr, "learn-mode display");
            break;
        case Action::SetId:
            clickInDocument(document, document ? document->form().configureBaseID : nullptr, "Set ID (Base ID dialog)");
            break;
        case Action::Tab:
        {
            auto* tabs = _window->mdiArea()->findChild<QTabBar*>();
            const QList<QMdiSubWindow*> subs = _window->mdiArea()->subWindowList(QMdiArea::CreationOrder);
            if (!tabs || subs.isEmpty())
                return log("tab (none)");
            const int index = static_cast<int>(parameter % static_cast<uint32_t>(subs.size()));
            if (index >= tabs->count())
                return log("tab (none)");
            click(tabs, _watch->nameOf(subs[index]->widget()) + " tab", tabs->tabRect(index).center());
            break;
        }
        case Action::CtrlF4:
            pressKey(Qt::Key_F4, Qt::ControlModifier, doc + " Ctrl+F4");
            break;
        case Action::AltF4:
        {
            // The window manager's close of the active window (posted: the
            // program's own Exit key): the person leaves when that is the
            // main window.
            const bool main = _underWindowManager ? isXActive(_window)
                                                  : QApplication::activeWindow() == _window.data();
            if (main)
                _watch->personLeaves("Alt+F4");
            pressKey(Qt::Key_F4, Qt::AltModifier, "Alt+F4");
            break;
        }
        case Action::Open:
            pressKey(Qt::Key_O, Qt::ControlModifier, "Ctrl+O (File > Open)");
            break;
        case Action::FileExit:
            if (!pressKey(Qt::Key_F, Qt::AltModifier, "Alt+F"))
                break;
            // The person looks for the menu before choosing in it.
            _laterNotBefore = _watch->elapsed() + 150;
            _later.emplace_back([this] {
                if (qobject_cast<QMenu*>(QApplication::activePopupWidget()))
                {
                    _lastInProgramAt = _watch->elapsed();
                    _watch->personLeaves("File > Exit");
                    pressKey(Qt::Key_X, Qt::NoModifier, "File > Exit");
                }
                else
                    log("(the File menu did not open)");
                return true;
            });
            break;
        case Action::CloseMain:
            closeWindow(_window, "the main window");
            break;
        case Action::AnswerButton:
        {
            auto* box = qobject_cast<QMessageBox*>(modal);
            if (!box)
                return log("(no box)");
            QList<QAbstractButton*> buttons;
            for (QMessageBox::StandardButton standard : {QMessageBox::Save, QMessageBox::Discard, QMessageBox::Cancel})
                if (QAbstractButton* button = box->button(standard))
                    buttons << button;
            if (buttons.size() < 3)
                buttons = box->buttons();
            if (buttons.isEmpty())
                return log("(a box without buttons)");
            QAbstractButton* button = buttons[static_cast<int>(parameter % static_cast<uint32_t>(buttons.size()))];
            click(button, _watch->nameOf(box) + " " + ExpectationWatch::describe(box) + ": " + button->text().remove('&'));
            break;
        }
        case Action::Return:
            pressKey(Qt::Key_Return, Qt::NoModifier, "Return at " + describeFront(modal));
            break;
        case Action::Escape:
            pressKey(Qt::Key_Escape, Qt::NoModifier, "Escape at " + describeFront(modal));
            break;
        case Action::CloseFront:
        {
            QWidget* front = modal ? modal : frontWindow();
            if (!front)
                return log("(nothing in front to close)");
            closeWindow(front, describeFront(front));
            break;
        }
        case Action::FileAccept:
            acceptFileDialog(qobject_cast<QFileDialog*>(modal), parameter);
            break;
        case Action::FileCancel:
            cancelFileDialog(qobject_cast<QFileDialog*>(modal));
            break;
        case Action::DialogClose:
        {
            auto* close = modal ? modal->findChild<QPushButton*>(qobject_cast<Display*>(modal) ? "pushClose" : "close")
                                : nullptr;
            if (!close)
                return log("(no Close)");
            click(close, describeFront(modal) + ": Close" + (close->isEnabled() ? "" : " (the button is off)"));
            break;
        }
        case Action::DialogSetId:
        {
            auto* setId = modal ? modal->findChild<QPushButton*>("setID") : nullptr;
            if (!setId)
                return log("(no Set ID)");
            click(setId, describeFront(modal) + ": Set ID" + (setId->isEnabled() ? "" : " (the button is off)"));
            break;
        }
        case Action::SwitchAway:
            switchAway();
            break;
        case Action::TypeAway:
            typeAway(parameter);
            break;
        case Action::ComeBack:
            comeBack("");
            break;
        case Action::GatewayGoes:
            gatewayGoes(parameter);
            break;
        case Action::GatewayComesBack:
            gatewayComesBack(parameter);
            break;
        case Action::KnxdRestarts:
            knxdRestarts();
            break;
        case Action::Connect:
            click(solvane::test::toolButtonOf(_window->portToolBar()->connectAction()), "the port bar's Connect");
            break;
        case Action::Wait:
            log("waits");
            break;
        }
        if (action == Action::AltF4 || action == Action::FileExit || action == Action::CloseMain)
            leaveToTheEnd("during the program's end");
        else if ((action == Action::AnswerButton || action == Action::Return || action == Action::FileAccept)
            && _watch->isPersonLeaving())
            leaveToTheEnd("right after answering the exit's question");
    }

    /// Now and then the person who asked to leave goes to the other
    /// application once the program goes on with its end (nothing asked),
    /// and stays there until it ended.
    void leaveToTheEnd(const QString& when)
    {
        if (!_other || !_other->isRunning() || _watch->isPersonLeftForAnother() || _whims() % 3 != 0)
            return;
        const qint64 from = _watch->elapsed();
        _later.emplace_back([this, from, when] {
            if (_watch->elapsed() < from + LEAVE_LOOK_MS)
                return false;
            const Front front = frontOf(QApplication::activeModalWidget());
            if (_watch->isPersonLeaving() && !_watch->programEnded() && front != Front::Box
                && front != Front::FileDialog)
            {
                log("leaves the program to its end " + when);
                switchAway(LEAVE_LOOK_MS);
            }
            return true;
        });
    }

    // ----- the person's hands

    void click(QWidget* widget, const QString& what, QPoint pos = QPoint())
    {
        if (!_hands.click(widget, pos))
            return log(what + " (not on the screen: no click)");
        log(what);
    }

    void clickInDocument(LinkDialog* document, QWidget* button, const QString& what)
    {
        if (!document || !button)
            return log(what + " (no document)");
        click(button, _watch->nameOf(document) + " " + what + (button->isEnabled() ? "" : " (the button is off)"));
    }

    /// The window system's close of window; the person leaves when it is
    /// the main window.
    void closeWindow(QWidget* window, const QString& what)
    {
        if (window == _window.data())
            _watch->personLeaves("the window system's close of the main window");
        if (!_hands.close(window))
            return log("the window system's close of " + what + " (not on the screen)");
        log("the window system's close of " + what);
    }

    /// A key to the window that has the keyboard: through X the one the X
    /// server has active (the key reaches no window of the program when that
    /// is none of them); posted, the program's active window or, without a
    /// window manager (nothing gives the keyboard back when a window goes),
    /// the window in front.
    bool pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers, const QString& what)
    {
        const QString owner = keyboardOwner();
        if (!_hands.key(key, modifiers, frontWindow()))
        {
            log(what + " (the key reaches no window of the program)");
            return false;
        }
        log(what + (owner.isEmpty() ? QString() : " (to " + owner + ")"));
        return true;
    }

    /// Through X: the window that gets the next key, as the X server has it.
    QString keyboardOwner() const
    {
        if (!_underWindowManager)
            return QString();
        const WId active = solvane::test::xActiveWindow();
        if (!active)
            return "no window";
        if (_other && active == _other->window())
            return "the other application";
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (isXWindowOf(widget, active))
                return widget == _window.data() ? QString("the main window") : describeFront(widget);
        return "a window of no application here";
    }

    static bool isXWindowOf(QWidget* widget, WId window)
    {
        QWindow* handle = widget->windowHandle();
        return handle && handle->handle() && handle->winId() == window;
    }

    static bool isXActive(QWidget* widget)
    {
        return widget && isXWindowOf(widget, solvane::test::xActiveWindow());
    }

    QWidget* frontWindow() const
    {
        if (QWidget* modal = QApplication::activeModalWidget())
            return modal;
        return _window && _window->isVisible() ? _window.data() : nullptr;
    }

    QString describeFront(QWidget* front) const
    {
        if (!front)
            return "the main window";
        if (front == _window.data())
            return "the main window";
        return _watch->nameOf(front) + " " + ExpectationWatch::describe(front);
    }

    void acceptFileDialog(QFileDialog* dialog, uint32_t parameter)
    {
        if (!dialog)
            return log("(no file dialog)");
        auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
        auto* buttons = dialog->findChild<QDialogButtonBox*>("buttonBox");
        if (!name || !buttons)
            return log("(the file dialog has no name field)");
        const bool saves = dialog->acceptMode() == QFileDialog::AcceptSave;
        QString path;
        if (saves)
            path = _files.filePath(QString("saved-%1.dvsolvane2").arg(++_savedCount));
        else if (!_watch->savedFiles().isEmpty())
            path = _watch->savedFiles()[static_cast<int>(parameter % static_cast<uint32_t>(_watch->savedFiles().size()))];
        if (path.isEmpty())
            return cancelFileDialog(dialog);
        name->setText(path);
        QPushButton* accept = buttons->button(saves ? QDialogButtonBox::Save : QDialogButtonBox::Open);
        if (!accept)
            return log("(the file dialog has no accept button)");
        click(accept, _watch->nameOf(dialog) + " " + ExpectationWatch::describe(dialog) + ": "
                + QFileInfo(path).fileName() + (saves ? ", Save" : ", Open"));
    }

    void cancelFileDialog(QFileDialog* dialog)
    {
        if (!dialog)
            return log("(no file dialog)");
        auto* buttons = dialog->findChild<QDialogButtonBox*>("buttonBox");
        QPushButton* cancel = buttons ? buttons->button(QDialogButtonBox::Cancel) : nullptr;
        if (!cancel)
            return log("(the file dialog has no Cancel)");
        click(cancel, _watch->nameOf(dialog) + " " + ExpectationWatch::describe(dialog) + ": Cancel");
    }

    // ----- the other application

    /// The person switches to the other application as with a task bar
    /// (the window manager activates it), and clicks into it once it is in
    /// front. First the person sees what the last action in the program
    /// opened (a window that a click opens may come in front): from then on
    /// the program shows its windows by itself. A person who leaves the
    /// program to its end has seen it go on sooner (lookedMs).
    void switchAway(qint64 lookedMs = ANSWER_SEEN_MS)
    {
        // Nor while the box the person came back for may still come.
        const qint64 seen = _lastInProgramAt + lookedMs;
        if (_watch->elapsed() < seen || _watch->isBoxAwaited())
        {
            _laterNotBefore = seen;
            _later.emplace_back([this, lookedMs] {
                switchAway(lookedMs);
                return true;
            });
            return;
        }
        _watch->personSwitchesAway();
        // Whether it came is seen on the X server: xdotool may fail to learn
        // the window's desktop after it asked for the activation.
        xdotoolOutput({"windowactivate", QString::number(_other->window())});
        log("switches to the other application");
        const qint64 deadline = _watch->elapsed() + SWITCH_WAIT_MS;
        _later.emplace_back([this, deadline] {
            if (!_other->isActive())
            {
                if (_watch->elapsed() < deadline)
                    return false;
                log("(the other application did not become active: the X server has " + keyboardOwner()
                    + " active)");
                comeBack("");
                return true;
            }
            _watch->personAway(_other.get());
            if (!_hands.clickAt(_otherCentre))
                log("(the click into the other application failed)");
            log("clicks into the other application");
            return true;
        });
    }

    void typeAway(uint32_t parameter)
    {
        QString text;
        for (uint32_t letters = 3 + parameter % 4, rest = parameter / 4; letters > 0; --letters, rest /= 26)
            text += QChar('a' + static_cast<int>(rest % 26));
        _watch->personTypesAway(text);
        if (!_other->type(text))
            return log("types '" + text + "' (xdotool failed)");
        log("types '" + text + "' (to " + keyboardOwner() + ")");
    }

    /// The person's press that brings the program back: mostly on the title
    /// bar of the program's window in front, else into that window.
    void comeBack(const QString& why)
    {
        _lastInProgramAt = _watch->elapsed();
        _watch->personBack();
        const QString because = why.isEmpty() ? QString() : " " + why;
        QWidget* front = frontWindow();
        if (front && _whims() % 3 == 0)
            return pressInto(front, because);
        if (front)
            _watch->personPressesInto(front);
        if (!front || !_hands.clickTitleBar(front))
            return log("comes back to the program" + because + " (nothing to click)");
        log("comes back to the program" + because + ": a click on the title bar of " + describeFront(front));
    }

    /// A press into front, the program's window in front: on the main
    /// window, on one of the document's buttons (behind a box that waits
    /// it starts nothing) or, without a document, its empty tabbed area; on
    /// another window, its top margin, where nothing acts.
    void pressInto(QWidget* front, const QString& because)
    {
        QWidget* target = front;
        QPoint pos(front->width() / 2, 3);
        QString what = "the top margin of " + describeFront(front);
        if (front == _window.data())
        {
            if (LinkDialog* document = currentDocument())
            {
                const LinkDialogForm& form = document->form();
                QWidget* const buttons[] = {form.startSession, form.stopSession, form.write};
                target = buttons[_whims() % 3];
                pos = QPoint();
                auto* button = qobject_cast<QAbstractButton*>(target);
                QString name = button ? button->text().remove('&') : QString();
                what = _watch->nameOf(document) + " " + (name.isEmpty() ? target->objectName() : name)
                    + (target->isEnabled() ? "" : " (the button is off)");
            }
            else
            {
                target = _window->mdiArea();
                pos = QPoint();
                what = "the main window's empty area";
            }
        }
        _watch->personPressesInto(target);
        if (!_hands.click(target, pos))
            return log("comes back to the program" + because + ": a press on " + what + " (not on the screen)");
        log("comes back to the program" + because + ": a press on " + what);
    }

    // ----- the gateways' events

    void gatewayGoes(uint32_t parameter)
    {
        std::size_t index = parameter % _gateways.size();
        if (!_gateways[index])
            index = (index + 1) % _gateways.size();
        if (!_gateways[index])
            return log("(no gateway to go)");
        _gateways[index].reset();
        log(QString("gateway%1 goes (%2)").arg(index + 1).arg(addressText(_addresses[index])));
    }

    void gatewayComesBack(uint32_t parameter)
    {
        std::size_t index = parameter % _gateways.size();
        if (_gateways[index])
            index = (index + 1) % _gateways.size();
        if (_gateways[index] || !_knxd || !_knxd->isRunning())
            return log("(no gateway to come back)");
        try
        {
            _gateways[index] = std::make_unique<ravo2::test::TunnelGateway>(_knxd->serverAddress(), _knxd->port());
            _gateways[index]->gateway().setRestartTime(std::chrono::milliseconds(100));
            const uint16_t address = _gateways[index]->address();
            log(QString("gateway%1 comes back at %2%3")
                    .arg(index + 1)
                    .arg(addressText(address))
                    .arg(address == _addresses[index] ? "" : QString(" (was %1)").arg(addressText(_addresses[index]))));
            _addresses[index] = address;
        }
        catch (const std::exception& exception)
        {
            log(QString("gateway%1 could not come back: %2").arg(index + 1).arg(exception.what()));
        }
    }

    void knxdRestarts()
    {
        ::kill(_knxd->pid(), SIGKILL);
        _knxd->stop();
        // The gateways' tunnels went with the server: they leave without a word.
        for (auto& gateway : _gateways)
            if (gateway)
            {
                gateway->abandon();
                gateway.reset();
            }
        try
        {
            _knxd = std::make_unique<lumora::test::KnxdServer>(*_namespace);
            log("knxd is killed and starts again (the gateways went with it)");
        }
        catch (const std::exception& exception)
        {
            log(QString("knxd is killed and does not start again: %1").arg(exception.what()));
        }
    }

    // ----- the end of a sequence

    void windDown(qint64 now)
    {
        if (now > _windDownFrom + WIND_DOWN_MS)
        {
            QStringList state;
            for (QWidget* widget : _watch->documents())
                if (auto* document = qobject_cast<LinkDialog*>(widget))
                    state << _watch->nameOf(document) + " shows " + shows(document);
            QWidget* modal = QApplication::activeModalWidget();
            _watch->addFault("NoRest", "the program did not come to rest and end within "
                    + QString::number(WIND_DOWN_MS / 1000) + " s of the person's closing: "
                    + (modal ? describeFront(modal) + " open; " : QString()) + state.join("; "));
            _forcedAt = now;
            return;
        }
        if (now < _windDownNext)
            return;
        _windDownNext = now + 1000;
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal))
        {
            for (QMessageBox::StandardButton standard : {QMessageBox::Discard, QMessageBox::Ok, QMessageBox::No,
                     QMessageBox::Abort, QMessageBox::Close, QMessageBox::Cancel})
                if (QAbstractButton* button = box->button(standard))
                    return click(button, _watch->nameOf(box) + " " + ExpectationWatch::describe(box) + ": "
                            + button->text().remove('&') + " (winding down)");
            return closeWindow(box, describeFront(box) + " (winding down)");
        }
        if (auto* dialog = qobject_cast<QFileDialog*>(modal))
            return cancelFileDialog(dialog);
        if (frontOf(modal) == Front::SessionDialog)
        {
            auto* close = modal->findChild<QPushButton*>(qobject_cast<Display*>(modal) ? "pushClose" : "close");
            if (close && close->isEnabled())
                click(close, describeFront(modal) + ": Close (winding down)");
            return;
        }
        if (modal)
            return;  // a progress dialog: its step ends by itself
        if (QApplication::activePopupWidget())
        {
            pressKey(Qt::Key_Escape, Qt::NoModifier, "Escape at the menu (winding down)");
            return;
        }
        if (_watch->programEnded() || !_window || !_window->isVisible())
        {
            _done = true;
            return;
        }
        if (now >= _windDownCloseNext)
        {
            _windDownCloseNext = now + 3000;
            closeWindow(_window, "the main window (winding down)");
        }
    }

    /// What a test does when the program does not come to rest: every
    /// dialog ends, so that the nested event loops end.
    void forceClose()
    {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<QDialog*>(widget))
                if (dialog->isVisible() && !qobject_cast<QProgressDialog*>(dialog))
                    dialog->done(QDialog::Rejected);
    }

    void log(const QString& what)
    {
        const QString line = _watch->now() + " " + what;
        _steps_log << line;
        std::cout << "[explorer " << _seed << "] " << line.toStdString() << std::endl;
    }

    QString report() const
    {
        QString text = QString("seed %1 (replay: SOLVANE_EXPLORER_SEED=%1)\n").arg(_seed);
        text += "faults:\n";
        for (const ExpectationWatch::Fault& fault : _watch->faults())
            text += "  " + _watch->at(fault.atMs) + " " + fault.kind + ": " + fault.text + "\n";
        text += "steps:\n  " + _steps_log.join("\n  ") + "\n";
        text += "the program showed:\n  " + _watch->timeline().join("\n  ") + "\n";
        return text;
    }

    const uint32_t _seed;
    std::mt19937 _rng;
    /// The person's choices within an action (how they come back, whether
    /// they leave for the other application during the program's end):
    /// drawn apart from _rng, so that a seed draws the same actions as
    /// before these choices were there.
    std::mt19937 _whims;
    const bool _underWindowManager;
    Hands _hands;
    int _gatewayCount = 1;
    bool _knxdEvents = false;
    int _steps = 0;
    int _stepsDone = 0;
    int _events = 0;
    int _savedCount = 0;
    qint64 _lastInProgramAt = 0;

    QTemporaryDir _files;
    std::unique_ptr<lumora::test::NetworkNamespace> _namespace;
    std::unique_ptr<lumora::test::EnteredNamespace> _inside;
    std::unique_ptr<lumora::test::KnxdServer> _knxd;
    std::vector<std::unique_ptr<ravo2::test::TunnelGateway>> _gateways;
    std::vector<uint16_t> _addresses;
    std::unique_ptr<OtherApplication> _other;
    QPoint _otherCentre;
    QPointer<MainWindow> _window;
    std::unique_ptr<ExpectationWatch> _watch;

    QTimer _ticks;
    bool _inTick = false;
    bool _done = false;
    std::deque<std::function<bool()>> _later;
    qint64 _laterNotBefore = 0;
    qint64 _waitUntil = -1;
    bool _waitsForChange = false;
    QString _snapshot;
    bool _windingDown = false;
    qint64 _windDownFrom = 0;
    qint64 _windDownNext = 0;
    qint64 _windDownCloseNext = 0;
    qint64 _forcedAt = -1;
    QStringList _steps_log;
};

/// The reason to skip where the explorer means nothing.
bool offscreen()
{
    return QGuiApplication::platformName() == "offscreen" || QGuiApplication::platformName() == "minimal";
}

/// Runs one seed; a fault fails the test with the sequence's report.
Outcome runSeed(uint32_t seed)
{
    Outcome outcome;
    try
    {
        Sequence sequence(seed);
        outcome = sequence.run();
    }
    catch (const lumora::test::NetnsUnavailable& e)
    {
        outcome.report = QString("unavailable: ") + e.what();
    }
    return outcome;
}

/// The CI's seeds: each ends in a few tens of seconds; see the CTest test
/// SessionExplorerUnderXvfb.
struct Seed
{
    uint32_t value;
};

void PrintTo(const Seed& seed, std::ostream* out)
{
    *out << "Seed" << seed.value;
}

/// Kept equal to explorer_seeds in src/CMakeLists.txt. Besides the first
/// four, seeds that once found a fault:
/// - 1898403321: a document closed while its session stopped asked its save
///   question over another document's loss box (Ctrl+F4 during the Stop,
///   the other's loss told after a Cancel at the program's end).
/// - 1528341003: the person's Save in the file dialog and a Cancel that
///   reached it while it went: the watch took the Save for the answer,
///   where the dialog ended rejected and the program rightly saved nothing.
/// and seeds for what the others seldom draw:
/// - 153: knxd is killed and started again during a session, the person
///   works and types in the other application meanwhile, and later presses
///   the port bar's Connect.
/// - 447: the port bar's Connect, and three stays in the other application
///   with keys typed there, the first while a session starts.
const std::vector<Seed> CI_SEEDS{{1}, {2}, {3}, {4}, {1898403321}, {1528341003}, {153}, {447}};

class SessionExplorer : public ::testing::TestWithParam<Seed>
{
};

TEST_P(SessionExplorer, personsExpectationsHold)
{
    if (offscreen())
        GTEST_SKIP() << "the explorer runs on a real display (CTest: SessionExplorerUnderXvfb)";
    if (!qgetenv("SOLVANE_EXPLORER_SEED").isEmpty() || !qgetenv("SOLVANE_EXPLORER_MINUTES").isEmpty())
        GTEST_SKIP() << "the chosen seed or minutes run in SessionExplorerRun";
    const Outcome outcome = runSeed(GetParam().value);
    if (!outcome.ran && outcome.report.startsWith("unavailable"))
        LUMORA_NETNS_UNAVAILABLE(outcome.report.toStdString());
    ASSERT_TRUE(outcome.ran);
    EXPECT_TRUE(outcome.faults.empty()) << outcome.report.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Seeds, SessionExplorer, ::testing::ValuesIn(CI_SEEDS),
    [](const ::testing::TestParamInfo<Seed>& info) { return "Seed" + std::to_string(info.param.value); });

/// SOLVANE_EXPLORER_SEED=N runs that seed; SOLVANE_EXPLORER_MINUTES=N runs
/// fresh seeds for N minutes and prints what it found.
TEST(SessionExplorerRun, chosenSeedOrMinutes)
{
    unsigned long chosen = 0;
    unsigned long minutes = 0;
    const bool seedChosen = envNumber("SOLVANE_EXPLORER_SEED", &chosen);
    const bool minutesChosen = envNumber("SOLVANE_EXPLORER_MINUTES", &minutes);
    if (!seedChosen && !minutesChosen)
        GTEST_SKIP() << "set SOLVANE_EXPLORER_SEED or SOLVANE_EXPLORER_MINUTES";
    if (offscreen())
        GTEST_SKIP() << "the explorer runs on a real display (tests/e2e/UnderWindowManager.sh under xvfb-run)";
    if (seedChosen)
    {
        const Outcome outcome = runSeed(static_cast<uint32_t>(chosen));
        ASSERT_TRUE(outcome.ran) << outcome.report.toStdString();
        EXPECT_TRUE(outcome.faults.empty()) << outcome.report.toStdString();
        return;
    }
    std::random_device fresh;
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(minutes);
    int sequences = 0;
    int events = 0;
    std::map<std::string, int> kinds;
    std::map<std::string, std::vector<uint32_t>> seedsOf;
    // Bounded by the minutes given; each sequence by its own limits.
    while (std::chrono::steady_clock::now() < end)
    {
        const uint32_t seed = fresh();
        const Outcome outcome = runSeed(seed);
        ASSERT_TRUE(outcome.ran) << outcome.report.toStdString();
        ++sequences;
        events += outcome.events;
        std::map<std::string, bool> seen;
        for (const ExpectationWatch::Fault& fault : outcome.faults)
            seen[fault.kind.toStdString()] = true;
        for (const auto& kind : seen)
        {
            ++kinds[kind.first];
            seedsOf[kind.first].push_back(seed);
        }
        if (!outcome.faults.empty())
            std::cout << "[explorer] FAULTS in " << outcome.report.toStdString() << std::endl;
        std::cout << "[explorer] sequences " << sequences << ", events " << events << std::endl;
    }
    std::cout << "[explorer] done: " << sequences << " sequences, " << events << " events" << std::endl;
    for (const auto& kind : kinds)
    {
        std::cout << "[explorer] " << kind.first << ": " << kind.second << " sequences, seeds";
        for (uint32_t seed : seedsOf[kind.first])
            std::cout << " " << seed;
        std::cout << std::endl;
    }
    EXPECT_TRUE(kinds.empty()) << "faults found (see the reports above)";
}

} // namespace
