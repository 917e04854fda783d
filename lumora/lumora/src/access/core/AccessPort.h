#ifndef Lumora_Access_AccessPort_INCLUDED
#define Lumora_Access_AccessPort_INCLUDED

#include "connector/QueueConnector.h"

#include <memory>

namespace lumora {
namespace stack {
class AbstractStack;
}
namespace access {

/// Base of every KNX port: a queue connector that owns the port's layered
/// protocol stack and hands every received packet first to the port's own
/// receivers, then up through that stack.
///
/// The stack is set by the constructor and never replaced; callers of
/// getStack share its ownership. notifyRx runs on the thread that delivers
/// received packets (the port's receive thread); it takes the queue
/// connector's lock only for the port's own scoped queues.
class AccessPort : public connector::QueueConnector
{
public:
    /// stack: the port's protocol stack (shared; the port keeps it).
    explicit AccessPort(std::shared_ptr<stack::AbstractStack> stack);
    ~AccessPort() override;

    /// A copy of the pointer to the port's stack.
    std::shared_ptr<stack::AbstractStack> getStack() const;

    /// The port's own scoped queues and signals, then the stack's receive.
    void notifyRx(connector::Packet::Ptr packet) override;

private:
    const std::shared_ptr<stack::AbstractStack> _stack;
};

} // namespace access
} // namespace lumora

#endif
