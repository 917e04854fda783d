/*
 * Keeps a millisecond timer in step with a multicast group by means of a two-state, table-driven
 * machine. Received frames, sent frames and the notify timer become event numbers under _mutex;
 * fireEvent runs the matching actions through doAction and then stores the next state. Actions
 * move the timer base, accept a wrapper, set delay windows, or plan and send notifications.
 * _notifyDeadline decides when a notification is due, and the notify timer only wakes up to check
 * it. Validity is guarded by _syncMutex, so readMcTimer can wait for it while other threads drive
 * the machine.
 */
#include "knxsecurity/TimerSyncStateMachine.h"

#include <Poco/Exception.h>
#include <Poco/Format.h>
#include <Poco/Logger.h>

#include <chrono>
#include <random>
#include <stdexcept>

namespace lumora {
namespace knxsecurity {

namespace {

constexpr unsigned EVENT_COUNT = 11;
constexpr unsigned STATE_COUNT = 2;
constexpr unsigned EVENT_NOTIFY_DUE = 9;
constexpr unsigned EVENT_RESET = 10;
constexpr unsigned FIRST_WRAPPER_EVENT = 4;
constexpr int64_t L = TimerSyncStateMachine::LATENCY_TOLERANCE_MS;
constexpr int64_t B = TimerSyncStateMachine::SYNC_LATENCY_TOLERANCE_MS;
constexpr int C = TimerSyncStateMachine::RESPONSE_DELAY_BASE_MS;
constexpr int D = TimerSyncStateMachine::NOTIFY_DELAY_BASE_MS;

/// Actions of each (event, state), indexed by event * 2 + state.
const std::vector<std::vector<unsigned>> ACTIONS = {
    {1, 9, 3}, {1, 9, 3}, // 0: newer TIMER_NOTIFY
    {9, 3}, {9, 3},       // 1: current TIMER_NOTIFY
    {0}, {0},             // 2: slightly old TIMER_NOTIFY
    {4}, {0},             // 3: outdated TIMER_NOTIFY
    {1, 2, 3}, {1, 2},    // 4: newer wrapper
    {2, 3}, {2},          // 5: current wrapper
    {2}, {2},             // 6: slightly old wrapper
    {4}, {0},             // 7: outdated wrapper
    {3}, {0},             // 8: own secure frame sent
    {5, 8, 3}, {6, 8, 3}, // 9: notify deadline passed
    {7}, {7},             // 10: reset
};

// Indexed by event, then state. Outdated values (3 and 7) lead to state 1; a newer or current
// TIMER_NOTIFY (0 and 1), a passed deadline (9) and a reset (10) lead to state 0; the other events
// keep the state.
const unsigned NEXT_STATE[EVENT_COUNT][STATE_COUNT] = {
    {0, 0}, {0, 0}, {0, 1}, {1, 1}, {0, 1}, {0, 1}, {0, 1}, {1, 1}, {0, 1}, {0, 0}, {0, 0}};

Poco::Logger& logger()
{
    return Poco::Logger::get("lumora.knxsecurity.TimerSyncStateMachine");
}

// Both bounds are inclusive, and low must not exceed high. While the windows still hold their
// initial zeros the draw gives 0, which makes the notification due at once.
int drawDelay(int low, int high)
{
    std::random_device device;
    std::mt19937 generator(device());
    return std::uniform_int_distribution<int>(low, high)(generator);
}

} // namespace

TimerSyncStateMachine::TimerSyncStateMachine()
{
    std::lock_guard<std::mutex> lock(_mutex);
    const int delay = drawDelay(0, INITIAL_NOTIFY_DELAY_LIMIT_MS);
    logger().information(Poco::format("Initial timer value for notify timer %u", static_cast<unsigned>(delay)));
    // The timer is not started yet, so only its interval is set. With a start interval of 0 the
    // first callback comes at once, finds the deadline still ahead and re-arms itself for the
    // remaining time.
    scheduleNotify(delay, false);
    _timerBase = 0;
    _baseTime.update();
    _notifyTimer.setStartInterval(0);
    _notifyTimer.start(Poco::TimerCallback<TimerSyncStateMachine>(*this, &TimerSyncStateMachine::onNotifyTimer));
}

TimerSyncStateMachine::~TimerSyncStateMachine()
{
    std::unique_ptr<Poco::Timer> syncTimer;
    std::vector<std::unique_ptr<Poco::Timer>> retired;
    {
        // Taking the mutex waits for a running callback. From here on no
        // action re-arms the notify timer: a restart after stop() has set the
        // interval to 0 would undo the stop and leave stop() waiting forever.
        std::lock_guard<std::mutex> lock(_mutex);
        _stopping = true;
        // With the pointers moved out, stop() can run without the mutex, and a late onSyncTimer
        // finds _syncTimer null and returns.
        syncTimer = std::move(_syncTimer);
        retired = std::move(_retiredSyncTimers);
        _syncTimerRunning = false;
    }
    // Outside the machine mutex: a callback that starts meanwhile waits for it.
    _notifyTimer.stop();
    if (syncTimer)
        syncTimer->stop();
    for (auto& timer : retired)
        timer->stop();
}

void TimerSyncStateMachine::setTimerNotifyCallback(const TimerNotifyCallback& callback)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _callback = callback;
}

uint64_t TimerSyncStateMachine::readMcTimer()
{
    bool valid;
    {
        std::lock_guard<std::mutex> syncLock(_syncMutex);
        valid = _valid;
    }
    // Valid is never cleared again; the machine mutex is taken only after the
    // sync mutex is released (lock order: machine mutex first).
    if (valid)
    {
        std::lock_guard<std::mutex> lock(_mutex);
        return currentMcTimer();
    }
    logger().error("readMcTimer called for unsynced mc_timer schedule TimerNotify");
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // Acts as if the deadline had passed, so a notification need not wait for the scheduled
        // delay. If a sync timer is already running in state 0, nothing more is sent and this call
        // just joins the wait.
        fireEvent(EVENT_NOTIFY_DUE);
    }
    logger().error("Waiting for sync");
    {
        // _mutex must be free during this wait, because the threads that can set _valid need it
        // first. The predicate also covers a synchronisation that happened before the wait began.
        std::unique_lock<std::mutex> syncLock(_syncMutex);
        if (!_syncCondition.wait_for(syncLock, std::chrono::milliseconds(SYNC_WAIT_LIMIT_MS), [this] { return _valid; }))
        {
            logger().error("Never got sync condition !!!!");
            throw Poco::Exception("readMcTimer timeout in waiting for mc_timer to become valid", 0);
        }
    }
    std::lock_guard<std::mutex> lock(_mutex);
    return currentMcTimer();
}

// The caller must hold _mutex. With T = 5000, values from 5001 give 0, 4801 to 5000 give 1, 3001
// to 4800 give 2, and 3000 or less gives 3.
unsigned TimerSyncStateMachine::classify(uint64_t received) const
{
    // Signed, so that while T is still below L nothing counts as outdated.
    const int64_t t = static_cast<int64_t>(currentMcTimer());
    const int64_t r = static_cast<int64_t>(received);
    if (r > t)
        return 0;
    if (r > t - B)
        return 1;
    if (r > t - L)
        return 2;
    return 3;
}

bool TimerSyncStateMachine::onSecureFrameReceived(uint64_t timerValue)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _receivedValue = timerValue;
    // Cleared first because only action 2 sets it, and the row for outdated wrappers lacks that
    // action. The lock is held until the return, so another thread's frame cannot change the
    // answer.
    _accepted = false;
    fireEvent(FIRST_WRAPPER_EVENT + classify(timerValue));
    return _accepted;
}

void TimerSyncStateMachine::onTimerNotifyReceived(uint64_t timerValue, const std::vector<uint8_t>& serialNumber,
    uint16_t messageTag)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _receivedValue = timerValue;
    _receivedSerialNumber = serialNumber;
    _receivedMessageTag = messageTag;
    fireEvent(classify(timerValue));
}

void TimerSyncStateMachine::onFrameSent()
{
    std::lock_guard<std::mutex> lock(_mutex);
    fireEvent(8);
}

void TimerSyncStateMachine::onTimer()
{
    std::lock_guard<std::mutex> lock(_mutex);
    fireEvent(EVENT_RESET);
}

int TimerSyncStateMachine::getState() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _state;
}

bool TimerSyncStateMachine::isSynchronised() const
{
    std::lock_guard<std::mutex> lock(_syncMutex);
    return _valid;
}

void TimerSyncStateMachine::fireEvent(unsigned event)
{
    if (event >= EVENT_COUNT || static_cast<unsigned>(_state) >= STATE_COUNT)
        throw std::out_of_range("TimerSyncStateMachine event or state out of range");
    // Event 9 in state 1 selects row 9 * 2 + 1 = 19, that is {6, 8, 3}. The order within a row
    // matters: 8 or 9 must set the windows before 3 draws from them. If an action throws, the
    // later ones are skipped and the state stays as it was.
    const std::vector<unsigned> actions = ACTIONS[event * STATE_COUNT + static_cast<unsigned>(_state)];
    const unsigned next = NEXT_STATE[event][_state];
    for (unsigned action : actions)
        doAction(action);
    _state = static_cast<int>(next);
}

void TimerSyncStateMachine::doAction(unsigned action)
{
    switch (action)
    {
    case 0:
        break;
    case 1:
    {
        _timerBase = _receivedValue;
        _baseTime.update();
        const bool wasRunning = _syncTimerRunning;
        // The running sync timer is only marked stale here: stopping it would
        // wait for its callback, which may be waiting for this mutex.
        _syncTimerRunning = false;
        bool alreadyValid;
        {
            std::lock_guard<std::mutex> syncLock(_syncMutex);
            alreadyValid = _valid;
        }
        if (!alreadyValid || wasRunning)
            setValid();
        break;
    }
    case 2:
        _accepted = true;
        break;
    case 3:
        scheduleNotify(drawDelay(_window2[0], _window2[1]), true);
        break;
    // In state 1 the rows for outdated values do not run this action, so a response already
    // planned keeps its deadline and its serial number and tag.
    case 4:
        _responseSerialNumber = _receivedSerialNumber;
        _responseMessageTag = _receivedMessageTag;
        scheduleNotify(drawDelay(_window1[0], _window1[1]), true);
        break;
    case 5:
        doA5_SndTmNotifyOwn();
        break;
    case 6:
        doA6_SndTmNotifyRem();
        break;
    // The notification becomes due now and the timer counts from 0 again, but _valid stays set, so
    // readMcTimer does not wait after a reset.
    case 7:
        _notifyDeadline.update();
        if (!_stopping)
            _notifyTimer.restart(1);
        _timerBase = 0;
        _baseTime.update();
        break;
    // Short windows, used once a notification was due: 100 to 300 ms for a response and 10000 to
    // 10600 ms for the next own notification.
    case 8:
        _window1[0] = C;
        _window1[1] = static_cast<int>(C + B);
        _window2[0] = D;
        _window2[1] = static_cast<int>(D + 3 * B);
        break;
    // Long windows, used after another device's newer or current TIMER_NOTIFY: 500 to 2500 ms and
    // 10800 to 12800 ms. They lie wholly above the short ones, so a device that was just heard
    // tends to go first.
    case 9:
        _window1[0] = static_cast<int>(C + 2 * B);
        _window1[1] = static_cast<int>(C + 12 * B);
        _window2[0] = static_cast<int>(D + 4 * B);
        _window2[1] = static_cast<int>(D + 14 * B);
        break;
    default:
        throw Poco::Exception("Unknown Action", 0);
    }
}

void TimerSyncStateMachine::setValid()
{
    {
        std::lock_guard<std::mutex> syncLock(_syncMutex);
        _valid = true;
    }
    _syncCondition.notify_all();
}

void TimerSyncStateMachine::doA5_SndTmNotifyOwn()
{
    // While a synchronisation is pending, its notification has already been handed out and is not
    // repeated.
    if (_syncTimerRunning)
        return;
    bool valid;
    {
        std::lock_guard<std::mutex> syncLock(_syncMutex);
        valid = _valid;
    }
    if (!valid)
    {
        // 100 + 2 * 2000 + 200 = 4300 ms, the time allowed for a newer value to arrive before the
        // local one is taken as valid.
        const long interval = static_cast<long>(C + 2 * L + B);
        startSyncTimer(interval);
        logger().information(Poco::format("Sync Timer interval %ld", interval));
        // Setting this after the start is early enough, because onSyncTimer needs the mutex held
        // here before it can look at the flag.
        _syncTimerRunning = true;
    }
    if (_callback)
        _callback(currentMcTimer(), true, std::vector<uint8_t>(), 0);
    else
        logger().warning("doA5_SndTmNotifyOwn:No TimerNotify callback");
}

void TimerSyncStateMachine::doA6_SndTmNotifyRem()
{
    if (_callback)
        _callback(currentMcTimer(), false, _responseSerialNumber, _responseMessageTag);
    else
        logger().warning("doA6_SndTmNotifyRem:No TimerNotify callback");
}

void TimerSyncStateMachine::startSyncTimer(long intervalMs)
{
    // A one-shot POCO timer cannot be started twice and must not be stopped
    // here; the old one retires and the destructor stops it.
    if (_stopping)
        return;
    // Keeping the old timers alive also keeps their addresses distinct, so onSyncTimer can tell a
    // replaced timer from the current one by its pointer.
    if (_syncTimer)
        _retiredSyncTimers.push_back(std::move(_syncTimer));
    _syncTimer.reset(new Poco::Timer(intervalMs, 0));
    _syncTimer->start(Poco::TimerCallback<TimerSyncStateMachine>(*this, &TimerSyncStateMachine::onSyncTimer));
}

void TimerSyncStateMachine::onNotifyTimer(Poco::Timer& timer)
{
    try
    {
        std::lock_guard<std::mutex> lock(_mutex);
        if (_stopping)
            return;
        Poco::Timestamp now;
        // The timer can wake before the deadline, as it does right after the start, so the clock
        // decides. Firing the event plans the next notification through action 3, which is why
        // this branch does not re-arm.
        if (now >= _notifyDeadline)
        {
            fireEvent(EVENT_NOTIFY_DUE);
            return;
        }
        // Microseconds are cut to whole milliseconds: 2500 gives 2, and the 500 left over are then
        // rounded up to a further 1 ms wait.
        const long remaining = static_cast<long>((_notifyDeadline - now) / 1000);
        // restart only wakes the timer thread: safe from the callback.
        timer.restart(remaining < 1 ? 1 : remaining);
    }
    catch (const Poco::Exception& exception)
    {
        logger().error("Notify timer: " + exception.displayText());
    }
    catch (const std::exception& exception)
    {
        logger().error(std::string("Notify timer: ") + exception.what());
    }
}

void TimerSyncStateMachine::onSyncTimer(Poco::Timer& timer)
{
    std::lock_guard<std::mutex> lock(_mutex);
    // A superseded or stopped sync timer decides nothing.
    if (&timer != _syncTimer.get() || !_syncTimerRunning)
        return;
    // No newer value arrived during the interval, so the local timer counts as synchronised and
    // waiting readers are released.
    setValid();
    _syncTimerRunning = false;
}

uint64_t TimerSyncStateMachine::currentMcTimer() const
{
    Poco::Timestamp now;
    // Timestamp follows the system clock. If that is set back before _baseTime, the value holds at
    // _timerBase instead of wrapping. With a base of 5000 and 1234567 microseconds elapsed the
    // result is 6234.
    const Poco::Timestamp::TimeDiff elapsed = now - _baseTime;
    return _timerBase + static_cast<uint64_t>(elapsed > 0 ? elapsed / 1000 : 0);
}

void TimerSyncStateMachine::scheduleNotify(int delayMs, bool wake)
{
    _notifyDeadline.update();
    _notifyDeadline += static_cast<Poco::Timestamp::TimeDiff>(delayMs) * 1000;
    // A periodic interval of 0 would end the POCO timer after its next callback, so the shortest
    // wait is 1 ms.
    const long interval = delayMs > 0 ? delayMs : 1;
    if (_stopping)
        return;
    // restart wakes the waiting timer thread so that the new interval counts from now;
    // setPeriodicInterval alone would not interrupt a wait in progress.
    if (wake)
        _notifyTimer.restart(interval);
    else
        _notifyTimer.setPeriodicInterval(interval);
}

} // namespace knxsecurity
} // namespace lumora
