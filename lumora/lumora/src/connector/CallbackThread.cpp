/*
 * Repeats a work function on whichever thread enters run, until a stop is requested or the
 * function throws. Each pass checks for a stop and then goes through callFunction, which turns an
 * exception into a log entry and a stop request. Other threads steer the loop only through atomics
 * and events, and the manager relies on the stopped event to know when a run is over.
 */
#include "connector/CallbackThread.h"

#include <Poco/Exception.h>
#include <Poco/Format.h>
#include <Poco/Logger.h>
#include <Poco/Thread.h>

#include <mutex>

namespace lumora {
namespace connector {

namespace {

// The run counter gives every run of every callback thread its own id.
std::mutex runCounterMutex;
int runCounter = 0;

int nextRunId()
{
    std::lock_guard<std::mutex> lock(runCounterMutex);
    return ++runCounter;
}

} // namespace

Poco::Logger& CallbackThread::logger()
{
    static Poco::Logger& instance = Poco::Logger::get("lumora.connector.CallbackThread");
    return instance;
}

CallbackThread::CallbackThread(const Function& function, int waitIntervalMs, const std::string& name) :
    _waitInterval(waitIntervalMs),
    _function(function),
    _name(name)
{
}

CallbackThread::~CallbackThread()
{
    requestStop();
}

void CallbackThread::run()
{
    _id = nextRunId();
    _runner = std::this_thread::get_id();
    enterRunningState();
    notifyStart();
    bool firstPass = true;
    for (;;)
    {
        const int interval = _waitInterval;
        if (interval != 0)
        {
            // The 1 ms on the first pass keeps the first call from being delayed by a whole
            // interval, yet still finds a stop requested before the run.
            if (_wakeEvent.tryWait(firstPass ? 1 : interval))
                break;
        }
        else if (_state != STATE_RUNNING)
        {
            break;
        }
        if (firstPass)
        {
            // Set just before the first call, so waitStartSync can return while that call is still
            // running.
            setEvent(_startedEvent);
            firstPass = false;
        }
        callFunction();
    }
    // The runner id is still set while the stopped slots run, so a slot that calls the manager's
    // stop is recognised as being on this thread and does not wait for itself. It is cleared
    // afterwards because a pool thread may go on to other work.
    notifyStop();
    _runner = std::thread::id();
    _state = STATE_STOPPED;
    // Last touch of this object by the run: the owner may free it once the
    // stopped event is set.
    setEvent(_stoppedEvent);
}

void CallbackThread::enterRunningState()
{
    // A stop requested before the thread got going must not be overwritten.
    int state = _state;
    // A failed exchange reloads state, so a stop request arriving in between is seen and kept.
    while (state != STATE_STOP_REQUESTED && !_state.compare_exchange_weak(state, STATE_RUNNING))
    {
    }
}

void CallbackThread::callFunction()
{
    try
    {
        _function();
        if (_waitInterval == 0 && _yield)
            Poco::Thread::yield();
    }
    catch (Poco::Exception& e)
    {
        logger().error(Poco::format("Callback thread terminated by unhandled Poco exception [id %d]: %s",
            _id.load(), e.displayText()));
        notifyException(e);
        requestStop();
    }
    catch (std::exception& e)
    {
        logger().error(Poco::format("Callback thread terminated by unhandled std::exception [id %d]: %s",
            _id.load(), std::string(e.what())));
        notifyException(e);
        requestStop();
    }
    catch (...)
    {
        logger().error(Poco::format("Callback thread terminated by unhandled exception [id %d]", _id.load()));
        requestStop();
    }
}

void CallbackThread::requestStop()
{
    // Both are needed: a loop with interval 0 looks at the state, any other waits on the event.
    _state = STATE_STOP_REQUESTED;
    setEvent(_wakeEvent);
}

bool CallbackThread::waitStartSync(long ms)
{
    if (_startedEvent.tryWait(ms))
        return true;
    logger().warning(Poco::format("Callback thread timeout start sync [id %d, name %s]", _id.load(), _name));
    return false;
}

bool CallbackThread::waitStopSync(long ms)
{
    // False means only that the time ran out; the run may still be going, and the manager then
    // waits for it before the next start.
    if (_stoppedEvent.tryWait(ms))
        return true;
    logger().warning(Poco::format("Callback thread timeout stop sync [id %d, name %s]", _id.load(), _name));
    return false;
}

void CallbackThread::setWaitInterval(int ms)
{
    _waitInterval = ms;
}

int CallbackThread::getWaitInterval() const
{
    return _waitInterval;
}

void CallbackThread::setYield(bool on)
{
    _yield = on;
}

bool CallbackThread::getYield() const
{
    return _yield;
}

int CallbackThread::getId() const
{
    return _id;
}

int CallbackThread::getState() const
{
    return _state;
}

const std::string& CallbackThread::getName() const
{
    return _name;
}

bool CallbackThread::isCurrentThread() const
{
    // Between runs the runner is the default id, which equals no running thread's id, so the
    // answer is false.
    return _runner.load() == std::this_thread::get_id();
}

// Swallows failures because requestStop calls it from the destructor, where an escaping exception
// would end the program.
void CallbackThread::setEvent(Poco::Event& event)
{
    try
    {
        event.set();
    }
    catch (...)
    {
        logger().error("setEvent failed with unhandled exception");
    }
}

void CallbackThread::resetEvent(Poco::Event& event)
{
    try
    {
        event.reset();
    }
    catch (...)
    {
        logger().error("resetEvent failed with unhandled exception");
    }
}

void CallbackThread::notifyStart()
{
    try
    {
        _startedSignal();
    }
    catch (...)
    {
        logger().error("notifyStart failed with unhandled exception");
    }
}

// A throwing slot must not escape: run would skip setting the stopped event, and a manager waiting
// for the end of the run would block for good.
void CallbackThread::notifyStop()
{
    try
    {
        _stoppedSignal();
    }
    catch (...)
    {
        logger().error("notifyStop failed with unhandled exception");
    }
}

// Called inside the handlers of callFunction; an exception escaping from here would skip their
// requestStop.
void CallbackThread::notifyException(std::exception& exception)
{
    try
    {
        _exceptionSignal(exception);
    }
    catch (...)
    {
        logger().error("notifyException failed with unhandled exception");
    }
}

} // namespace connector
} // namespace lumora
