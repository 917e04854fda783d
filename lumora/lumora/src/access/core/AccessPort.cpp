/*
 * Passes each received packet to the queue connector, then to the stack; notifyRx dereferences the
 * stack unchecked, so the constructor must be given a non-null one.
 */
#include "access/core/AccessPort.h"

#include "stack/AbstractStack.h"

namespace lumora {
namespace access {

AccessPort::AccessPort(std::shared_ptr<stack::AbstractStack> stack) :
    _stack(std::move(stack))
{
}

AccessPort::~AccessPort() = default;

std::shared_ptr<stack::AbstractStack> AccessPort::getStack() const
{
    return _stack;
}

void AccessPort::notifyRx(connector::Packet::Ptr packet)
{
    connector::QueueConnector::notifyRx(packet);
    _stack->receive(packet);
}

} // namespace access
} // namespace lumora
