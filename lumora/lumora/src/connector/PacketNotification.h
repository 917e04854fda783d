#ifndef Lumora_Connector_PacketNotification_INCLUDED
#define Lumora_Connector_PacketNotification_INCLUDED

#include "connector/Packet.h"

#include <memory>

namespace lumora {
namespace connector {

/// One item of a PacketQueue: a connector event number, or a packet with its
/// direction (0 received, 1 sent). Immutable; always held by shared pointer.
class PacketNotification
{
public:
    using Ptr = std::shared_ptr<PacketNotification>;

    static constexpr int DIRECTION_RX = 0;
    static constexpr int DIRECTION_TX = 1;

    /// An event item (direction 0, no packet).
    explicit PacketNotification(unsigned long event);
    /// A packet item (event 0).
    PacketNotification(const Packet::Ptr& packet, int direction);

    bool isEvent() const { return _isEvent; }
    unsigned long getEvent() const { return _event; }
    int getDirection() const { return _direction; }
    const Packet::Ptr& getPacket() const { return _packet; }

private:
    bool _isEvent;
    unsigned long _event;
    int _direction;
    Packet::Ptr _packet;
};

} // namespace connector
} // namespace lumora

#endif
