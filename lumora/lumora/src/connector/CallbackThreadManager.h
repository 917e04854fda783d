#ifndef Lumora_Connector_CallbackThreadManager_INCLUDED
#define Lumora_Connector_CallbackThreadManager_INCLUDED

#include "connector/CallbackThread.h"

#include <Poco/Mutex.h>
#include <Poco/Thread.h>
#include <Poco/ThreadPool.h>
#include <Poco/Timer.h>

#include <boost/signals2/connection.hpp>

#include <atomic>
#include <memory>

namespace lumora {
namespace connector {

/// Starts and stops one CallbackThread, on a dedicated Poco::Thread or on
/// the process-wide pool, with a start and a stop synchronisation.
///
/// start waits up to 1000 ms for the first pass; stop requests the stop,
/// waits up to 1000 ms for the loop to end and joins a dedicated thread for
/// up to 5000 ms. A timeout is logged, never thrown. Whatever stop's waits
/// gave up on, a run is never overlapped or outlived: start waits for the end
/// of an earlier run before it runs the loop again, and the destructor waits
/// for the running pass to end, because the callback thread and everything
/// its work function uses are freed right after. Stopping from the callback
/// thread itself (a work function that closes its owner) only requests the
/// stop. start and stop are serialised by the manager's mutex; call them
/// from the owner's threads.
class CallbackThreadManager
{
public:
    /// thread is not owned and must outlive the manager.
    CallbackThreadManager(CallbackThread& thread, bool autostart, bool usePool);
    /// stop, then waits for a run that stop's timeouts left behind.
    ~CallbackThreadManager();

    CallbackThreadManager(const CallbackThreadManager&) = delete;
    CallbackThreadManager& operator=(const CallbackThreadManager&) = delete;

    /// Nothing when started. Throws the pool's exception when no pool thread
    /// is free (the manager stays not started).
    void start();
    /// Nothing when not started.
    void stop();
    bool isStarted() const;

    /// The shared pool (2 to 500 threads, 60 s idle time), created on first
    /// use and never destroyed.
    static Poco::ThreadPool& threadPool();
    /// Starts timer with callback at normal priority on the shared pool.
    static Poco::Timer& startTimer(Poco::Timer& timer, Poco::AbstractTimerCallback& callback);

private:
    void onThreadStopped();
    void launch();
    void awaitRunEnd();
    void releaseThread();

    Poco::Mutex _mutex;
    std::shared_ptr<Poco::Thread> _thread;
    CallbackThread* _runnable;
    boost::signals2::connection _connection;
    bool _autostart;
    bool _usePool;
    std::atomic<bool> _started{false};
    /// A run was launched and its end not yet seen (guarded by _mutex).
    bool _launched{false};
};

} // namespace connector
} // namespace lumora

#endif
