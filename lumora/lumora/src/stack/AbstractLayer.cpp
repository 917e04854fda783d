/*
 * Default layer behaviour: both directions go back to the stack with this layer's id, from which
 * the stack finds the neighbour to run next.
 */
#include "stack/AbstractLayer.h"

#include "stack/AbstractStack.h"

namespace lumora {
namespace stack {

AbstractLayer::AbstractLayer(uint32_t id, AbstractStack* stack) :
    _id(id),
    _pStack(stack)
{
}

AbstractLayer::~AbstractLayer() = default;

void AbstractLayer::send(connector::Packet::Ptr packet)
{
    _pStack->sendDown(_id, packet);
}

void AbstractLayer::receive(connector::Packet::Ptr packet)
{
    _pStack->sendUp(_id, packet);
}

} // namespace stack
} // namespace lumora
