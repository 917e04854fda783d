/*
 * Builds the two kinds of queue item: the event form leaves the packet pointer empty, the packet
 * form shares the caller's packet.
 */
#include "connector/PacketNotification.h"

namespace lumora {
namespace connector {

PacketNotification::PacketNotification(unsigned long event) :
    _isEvent(true),
    _event(event),
    _direction(DIRECTION_RX)
{
}

PacketNotification::PacketNotification(const Packet::Ptr& packet, int direction) :
    _isEvent(false),
    _event(0),
    _direction(direction),
    _packet(packet)
{
}

} // namespace connector
} // namespace lumora
