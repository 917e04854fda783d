#ifndef Lumora_Stack_KnxLayer_INCLUDED
#define Lumora_Stack_KnxLayer_INCLUDED

#include "stack/AbstractLayer.h"

#include <string>

namespace lumora {
namespace connector {
class QueueConnector;
}
namespace stack {

class KnxStack;

/// Base of the layers of a KnxStack: shorthands for handing a packet on with
/// the layer's own id, and the port facts the KNX layers need. The address
/// and keyring accessors require the owning stack to be a KnxStack
/// (std::bad_cast otherwise: a programming error).
class KnxLayer : public AbstractLayer
{
public:
    /// The "frame.protocol" of KNX telegrams, the only packets the KNX
    /// layers treat; every other packet passes them unchanged.
    static const std::string KNX_PROTOCOL;

    KnxLayer(uint32_t id, AbstractStack* stack);
    ~KnxLayer() override;

    /// Whether packet's "frame.protocol" is "knx". Poco::NotFoundException
    /// for a packet made while packet properties were switched off.
    static bool isKnx(const connector::Packet& packet);

    /// The stack's sendDown with this layer's id.
    void sendDown(connector::Packet::Ptr packet);
    /// The stack's sendUp with this layer's id.
    void sendUp(connector::Packet::Ptr packet);
    /// The stack's port (not owned).
    connector::QueueConnector* getPort() const;

    /// KnxStack::getIndividualAddress.
    int getIndividualAddress() const;
    /// KnxStack::getKeyringId.
    std::string getKeyringId() const;
    /// KnxStack::getSourceAddress.
    int getSourceAddress() const;

private:
    KnxStack& knxStack() const;
};

} // namespace stack
} // namespace lumora

#endif
