#include "connector/CallbackThreadManager.h"

#include <Poco/Format.h>
#include <Poco/Logger.h>

namespace lumora {
namespace connector {

namespace {

const long START_SYNC_MS = 1000;
const long STOP_SYNC_MS = 1000;
const long JOIN_MS = 5000;

} // namespace

CallbackThreadManager::CallbackThreadManager(CallbackThread& thread, bool autostart, bool usePool) :
    _runnable(&thread),
    _autostart(autostart),
    _usePool(usePool)
{
    if (_autostart)
        start();
}

CallbackThreadManager::~CallbackThreadManager()
{
    stop();
    Poco::Mutex::ScopedLock lock(_mutex);
    awaitRunEnd();
    _connection.disconnect();
    releaseThread();
}

void CallbackThreadManager::start()
{
    Poco::Mutex::ScopedLock lock(_mutex);
    if (_started)
        return;
    awaitRunEnd();
    _connection = _runnable->getStoppedSignal().connect([this] { onThreadStopped(); });
    _runnable->_state = CallbackThread::STATE_CREATED;
    _runnable->resetEvent(_runnable->_startedEvent);
    _runnable->resetEvent(_runnable->_stoppedEvent);
    // Started before the run begins: a run that ends at once (its work
    // function throws or stops it) clears the flag afterwards, not before.
    _started = true;
    try
    {
        launch();
    }
    catch (...)
    {
        _started = false;
        _connection.disconnect();
        throw;
    }
    _launched = true;
    _runnable->waitStartSync(START_SYNC_MS);
}

void CallbackThreadManager::launch()
{
    if (_usePool)
    {
        threadPool().start(*_runnable);
        return;
    }
    releaseThread();
    _thread = std::make_shared<Poco::Thread>();
    _thread->start(*_runnable);
}

void CallbackThreadManager::stop()
{
    if (_runnable->isCurrentThread())
    {
        // A work function that stops its own thread (an owner closing from
        // its receive thread): the loop can only end after this call
        // returns, and another thread may hold the mutex while it waits for
        // this very run, so neither wait nor lock here.
        _started = false;
        _connection.disconnect();
        _runnable->requestStop();
        return;
    }
    Poco::Mutex::ScopedLock lock(_mutex);
    if (!_started)
        return;
    _connection.disconnect();
    _runnable->requestStop();
    const bool ended = _runnable->waitStopSync(STOP_SYNC_MS);
    if (_usePool)
    {
        threadPool().collect();
    }
    else if (_thread)
    {
        if (!_thread->tryJoin(JOIN_MS))
            CallbackThread::logger().error(Poco::format("Unable to join thread [id %d, name %s]",
                _runnable->getId(), _runnable->getName()));
        _thread.reset();
    }
    if (ended)
        _launched = false;
    _started = false;
}

bool CallbackThreadManager::isStarted() const
{
    return _started;
}

void CallbackThreadManager::onThreadStopped()
{
    // Runs on the callback thread when its work function ended the loop,
    // without the mutex: stop may hold it while waiting for this very run.
    _connection.disconnect();
    if (_usePool)
        threadPool().collect();
    _started = false;
}

void CallbackThreadManager::awaitRunEnd()
{
    if (!_launched || _runnable->isCurrentThread())
        return;
    if (!_runnable->_stoppedEvent.tryWait(0))
    {
        CallbackThread::logger().warning(Poco::format("Callback thread still running, waiting for its pass to end [id %d, name %s]",
            _runnable->getId(), _runnable->getName()));
        _runnable->_stoppedEvent.wait();
    }
    _launched = false;
}

void CallbackThreadManager::releaseThread()
{
    if (!_thread)
        return;
    // The run has ended, so the join only collects the finished thread; a
    // thread cannot join itself.
    if (!_runnable->isCurrentThread())
        _thread->tryJoin(JOIN_MS);
    _thread.reset();
}

Poco::ThreadPool& CallbackThreadManager::threadPool()
{
    // Never destroyed: pool threads may still be winding down at exit.
    static Poco::ThreadPool* pool = new Poco::ThreadPool(2, 500, 60, POCO_THREAD_STACK_SIZE);
    return *pool;
}

Poco::Timer& CallbackThreadManager::startTimer(Poco::Timer& timer, Poco::AbstractTimerCallback& callback)
{
    timer.start(callback, Poco::Thread::PRIO_NORMAL, threadPool());
    return timer;
}

} // namespace connector
} // namespace lumora
