#ifndef Lumora_KnxSecurity_TimerSyncStateMachine_INCLUDED
#define Lumora_KnxSecurity_TimerSyncStateMachine_INCLUDED

// The shared multicast timer of secure KNXnet/IP routing.
//
// Every router of a secure routing group keeps a millisecond timer, stamps it
// into each SECURE_WRAPPER it sends and announces it in TIMER_NOTIFY frames;
// frames that lag too far behind are refused (replay protection). This
// machine keeps the local timer in step with the group:
//
//   received TIMER_NOTIFY  -> onTimerNotifyReceived -> events 0-3 by age
//   received wrapper       -> onSecureFrameReceived -> events 4-7, fresh or not
//   own secure frame sent  -> onFrameSent           -> event 8
//   notify deadline passed -> notify timer          -> event 9 (sends a TIMER_NOTIFY)
//   key or group changed   -> onTimer               -> event 10 (timer back to 0)
//
// Each event runs the actions of its (event, state) row of a table and sets
// the next state. The TIMER_NOTIFY itself is built and sent by the owner's
// callback.
//
// Threads: callers' send and receive threads and the two POCO timers' threads
// enter the machine; all of them run under the machine mutex, the callback
// too (it must not call back into the machine). A POCO timer is never stopped
// while that mutex is held or from its own callback, since stop() waits for a
// callback that may itself be waiting for the mutex: a superseded sync timer
// is only marked stale and stopped by the destructor, which first forbids any
// re-arming under the mutex and then stops the timers outside it. Lock order:
// machine mutex, then sync mutex.

#include <Poco/Timer.h>
#include <Poco/Timestamp.h>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace lumora {
namespace knxsecurity {

class TimerSyncStateMachine
{
public:
    /// (timer value in ms, own notification, serial number, message tag).
    using TimerNotifyCallback =
        std::function<void(uint64_t, bool, const std::vector<uint8_t>&, uint16_t)>;

    /// Latency tolerance: a value at or below T - L is too old.
    static constexpr int64_t LATENCY_TOLERANCE_MS = 2000;
    /// A value within this below T counts as current.
    static constexpr int64_t SYNC_LATENCY_TOLERANCE_MS = 200;
    static constexpr int INITIAL_NOTIFY_DELAY_LIMIT_MS = 10000;
    static constexpr int NOTIFY_DELAY_BASE_MS = 10000;
    static constexpr int RESPONSE_DELAY_BASE_MS = 100;
    /// How long readMcTimer waits for synchronisation.
    static constexpr int SYNC_WAIT_LIMIT_MS = 20000;

    /// Timer at 0, first own TIMER_NOTIFY due after a random delay of up to
    /// 10 s, notify timer started.
    TimerSyncStateMachine();
    /// Stops both timers (waiting for a running callback) before anything else goes.
    ~TimerSyncStateMachine();
    TimerSyncStateMachine(const TimerSyncStateMachine&) = delete;
    TimerSyncStateMachine& operator=(const TimerSyncStateMachine&) = delete;

    void setTimerNotifyCallback(const TimerNotifyCallback& callback);

    /// The current timer value; before synchronisation sends a TIMER_NOTIFY
    /// and waits for it (up to 20 s, then Poco::Exception).
    uint64_t readMcTimer();
    /// Classifies the timer value of an authenticated wrapper: true when fresh enough.
    bool onSecureFrameReceived(uint64_t timerValue);
    void onTimerNotifyReceived(uint64_t timerValue, const std::vector<uint8_t>& serialNumber, uint16_t messageTag);
    void onFrameSent();
    /// Resets the timer to 0 and makes an own TIMER_NOTIFY due at once.
    void onTimer();

    /// 0: own TIMER_NOTIFY scheduled; 1: response scheduled.
    int getState() const;
    /// The timer value has been synchronised (never cleared).
    bool isSynchronised() const;

private:
    void fireEvent(unsigned event);
    void doAction(unsigned action);
    void doA5_SndTmNotifyOwn();
    void doA6_SndTmNotifyRem();
    void onNotifyTimer(Poco::Timer& timer);
    void onSyncTimer(Poco::Timer& timer);
    uint64_t currentMcTimer() const;
    void scheduleNotify(int delayMs, bool wake);
    void startSyncTimer(long intervalMs);
    void setValid();
    /// An event number 0-3 (TIMER_NOTIFY); the wrapper events are 4 higher.
    unsigned classify(uint64_t received) const;

    TimerNotifyCallback _callback;
    int _window1[2]{0, 0};
    int _window2[2]{0, 0};
    int _state{0};
    bool _valid{false};
    uint64_t _timerBase{0};
    Poco::Timestamp _baseTime;
    Poco::Timestamp _notifyDeadline;
    bool _syncTimerRunning{false};
    std::vector<uint8_t> _responseSerialNumber;
    uint16_t _responseMessageTag{0};
    uint64_t _receivedValue{0};
    std::vector<uint8_t> _receivedSerialNumber;
    uint16_t _receivedMessageTag{0};
    bool _accepted{false};
    /// Set by the destructor: the timers are no longer re-armed.
    bool _stopping{false};

    mutable std::mutex _mutex;
    mutable std::mutex _syncMutex;
    std::condition_variable _syncCondition;

    Poco::Timer _notifyTimer;
    /// The sync timer in use; those it replaced wait here for the destructor.
    std::unique_ptr<Poco::Timer> _syncTimer;
    std::vector<std::unique_ptr<Poco::Timer>> _retiredSyncTimers;
};

} // namespace knxsecurity
} // namespace lumora

#endif
