#ifndef Lumora_Connector_ActiveFunction_INCLUDED
#define Lumora_Connector_ActiveFunction_INCLUDED

#include "connector/CallbackThread.h"
#include "connector/CallbackThreadManager.h"

#include <functional>
#include <string>

namespace lumora {
namespace connector {

/// A work function with its callback thread and manager: how a queue
/// connector owns its transmit and receive threads and the protocol stack
/// its event thread. Construction starts nothing; start when the owner
/// opens, stop when it closes. The destructor stops and waits for the
/// running pass to end before the function and the thread go.
class ActiveFunction
{
public:
    /// The work function receives the ActiveFunction that calls it.
    using Function = std::function<void(ActiveFunction&)>;

    ActiveFunction(const Function& function, int waitIntervalMs, const std::string& name, bool usePool);
    ~ActiveFunction();

    ActiveFunction(const ActiveFunction&) = delete;
    ActiveFunction& operator=(const ActiveFunction&) = delete;

    void start();
    /// Sets the wait interval, then starts.
    void start(int waitIntervalMs);
    void stop();
    bool isStarted() const;

    CallbackThread& getThread();

private:
    void run();

    Function _function;
    CallbackThread _thread;
    CallbackThreadManager _manager;
};

} // namespace connector
} // namespace lumora

#endif
