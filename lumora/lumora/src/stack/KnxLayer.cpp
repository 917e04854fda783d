/*
 * Gives KNX layers a protocol test and short access to their stack. Packets and the port go
 * through the general stack interface, while the address and keyring getters go through knxStack,
 * which casts the stack on each call.
 */
#include "stack/KnxLayer.h"

#include "stack/KnxStack.h"

namespace lumora {
namespace stack {

const std::string KnxLayer::KNX_PROTOCOL("knx");

bool KnxLayer::isKnx(const connector::Packet& packet)
{
    return packet.getProtocol() == KNX_PROTOCOL;
}

KnxLayer::KnxLayer(uint32_t id, AbstractStack* stack) :
    AbstractLayer(id, stack)
{
}

KnxLayer::~KnxLayer() = default;

void KnxLayer::sendDown(connector::Packet::Ptr packet)
{
    // Goes straight to the stack, not through the virtual send, so an override of send can call it
    // without re-entering itself.
    getStack()->sendDown(getId(), packet);
}

void KnxLayer::sendUp(connector::Packet::Ptr packet)
{
    getStack()->sendUp(getId(), packet);
}

connector::QueueConnector* KnxLayer::getPort() const
{
    return getStack()->getPort();
}

int KnxLayer::getIndividualAddress() const
{
    return knxStack().getIndividualAddress();
}

std::string KnxLayer::getKeyringId() const
{
    return knxStack().getKeyringId();
}

int KnxLayer::getSourceAddress() const
{
    return knxStack().getSourceAddress();
}

KnxStack& KnxLayer::knxStack() const
{
    return dynamic_cast<KnxStack&>(*getStack());
}

} // namespace stack
} // namespace lumora
