#ifndef Lumora_Connector_CallbackThread_INCLUDED
#define Lumora_Connector_CallbackThread_INCLUDED

#include <Poco/Event.h>
#include <Poco/Runnable.h>

#include <boost/signals2/signal.hpp>

#include <atomic>
#include <exception>
#include <functional>
#include <string>
#include <thread>

namespace Poco {
class Logger;
}

namespace lumora {
namespace connector {

class CallbackThreadManager;

/// A loop that calls one work function over and over on the thread that runs
/// it (a dedicated Poco::Thread or a thread of the shared pool, chosen by its
/// CallbackThreadManager), until told to stop.
///
/// Wait interval 0: the function is called back to back (yielding after
/// each call unless yield is off), so it must block by itself, for example in
/// PacketQueue::waitAndPop; the loop ends when the state leaves "running".
/// The yield keeps a function that never blocks from holding the processor;
/// an owner whose function waits by itself whenever it has nothing to do
/// turns it off, because a yield after every busy pass puts the thread
/// behind every other runnable thread of the machine once per item.
/// Any other wait interval: each pass first waits that long on the wake
/// event (1 ms on the first pass) and the loop ends when the event is set.
/// requestStop serves both.
///
/// The work function runs on the callback thread only, never concurrently
/// with itself. A work function that throws ends the run: the exception is
/// logged on "lumora.connector.CallbackThread" and the exception signal
/// (Poco and std exceptions only) and the stopped signal are emitted, all on
/// the callback thread. The object must outlive every run; its manager waits
/// for the run to end before either is destroyed.
class CallbackThread : public Poco::Runnable
{
public:
    using Function = std::function<void()>;
    using Signal = boost::signals2::signal<void()>;
    using ExceptionSignal = boost::signals2::signal<void(std::exception&)>;

    enum State
    {
        STATE_CREATED = -1, ///< created, or being started
        STATE_STOPPED = 0,
        STATE_RUNNING = 1,
        STATE_STOP_REQUESTED = 2
    };

    CallbackThread(const Function& function, int waitIntervalMs, const std::string& name);
    /// Requests a stop without waiting.
    ~CallbackThread() override;

    /// The thread body; called by the thread that the manager starts.
    void run() override;
    /// Asks the loop to end after the current pass; any thread.
    void requestStop();
    /// Wait up to ms for the first pass (or the end) of the current run; on
    /// timeout log a warning and return false. Never throws.
    bool waitStartSync(long ms);
    bool waitStopSync(long ms);

    /// Only while no run is active (before a start).
    void setWaitInterval(int ms);
    int getWaitInterval() const;
    /// Whether a wait interval of 0 yields after each call (default true).
    /// Only while no run is active (before a start).
    void setYield(bool on);
    bool getYield() const;
    /// Number of the current or last run; 0 before the first.
    int getId() const;
    int getState() const;
    const std::string& getName() const;
    /// Whether the calling thread is the one running this loop now.
    bool isCurrentThread() const;

    Signal& getStartedSignal() { return _startedSignal; }
    Signal& getStoppedSignal() { return _stoppedSignal; }
    ExceptionSignal& getExceptionSignal() { return _exceptionSignal; }

    /// Set or reset event; a failure is logged, never thrown.
    void setEvent(Poco::Event& event);
    void resetEvent(Poco::Event& event);

private:
    friend class CallbackThreadManager;

    /// "lumora.connector.CallbackThread", shared with the manager.
    static Poco::Logger& logger();

    void enterRunningState();
    void callFunction();
    void notifyStart();
    void notifyStop();
    void notifyException(std::exception& exception);

    std::atomic<int> _waitInterval;
    std::atomic<int> _id{0};
    Function _function;
    std::atomic<int> _state{STATE_CREATED};
    std::atomic<bool> _yield{true};
    Poco::Event _wakeEvent{Poco::Event::EVENT_AUTORESET};
    Poco::Event _startedEvent{Poco::Event::EVENT_MANUALRESET};
    Poco::Event _stoppedEvent{Poco::Event::EVENT_MANUALRESET};
    Signal _startedSignal;
    Signal _stoppedSignal;
    ExceptionSignal _exceptionSignal;
    std::string _name;
    std::atomic<std::thread::id> _runner{std::thread::id()};
};

} // namespace connector
} // namespace lumora

#endif
