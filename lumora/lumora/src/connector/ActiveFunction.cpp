#include "connector/ActiveFunction.h"

namespace lumora {
namespace connector {

ActiveFunction::ActiveFunction(const Function& function, int waitIntervalMs, const std::string& name, bool usePool) :
    _function(function),
    _thread([this] { run(); }, waitIntervalMs, name),
    _manager(_thread, false, usePool)
{
}

// Members go in reverse order: the manager first (it stops and waits for
// the run), then the callback thread, then the function.
ActiveFunction::~ActiveFunction() = default;

void ActiveFunction::start()
{
    _manager.start();
}

void ActiveFunction::start(int waitIntervalMs)
{
    _thread.setWaitInterval(waitIntervalMs);
    _manager.start();
}

void ActiveFunction::stop()
{
    _manager.stop();
}

bool ActiveFunction::isStarted() const
{
    return _manager.isStarted();
}

CallbackThread& ActiveFunction::getThread()
{
    return _thread;
}

void ActiveFunction::run()
{
    _function(*this);
}

} // namespace connector
} // namespace lumora
