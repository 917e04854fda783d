/*
 * Assembles the two layers of a KNX port's stack and reads port facts for them. Address and
 * keyring getters look at the port's properties on each call, so a changed property takes effect
 * at once, while the overhead question goes to the security layer, fetched by its id.
 */
#include "stack/KnxStack.h"

#include "connector/SdkKeys.h"
#include "stack/KnxSecurityLayer.h"
#include "stack/KnxTransportLayer.h"
#include "stack/LocalTransportLayer.h"

namespace lumora {
namespace stack {

namespace {

int intPropertyOrZero(const utility::PropertyCollection& properties, const std::string& key)
{
    if (properties.isPropertyEmpty(key))
        return 0;
    return properties.getAs<int>(key);
}

} // namespace

KnxStack::KnxStack(connector::QueueConnector* port) :
    AbstractStack(port)
{
    addLayer(std::make_unique<KnxTransportLayer>(this));
    addLayer(std::make_unique<KnxSecurityLayer>(this));
}

KnxStack::~KnxStack() = default;

void KnxStack::setLocalTransportLayer(bool local)
{
    // The replacement starts fresh: a connected address held by an earlier LocalTransportLayer is
    // not carried over, even when local stays true.
    if (local)
        replaceLayer(TRANSPORT_LAYER_ID, std::make_unique<LocalTransportLayer>(this));
    else
        replaceLayer(TRANSPORT_LAYER_ID, std::make_unique<KnxTransportLayer>(this));
    dynamic_cast<KnxSecurityLayer&>(getLayer(SECURITY_LAYER_ID)).setLocalTransport(local);
}

int KnxStack::getSecurityOverhead(uint16_t address, bool toolAccess)
{
    return dynamic_cast<KnxSecurityLayer&>(getLayer(SECURITY_LAYER_ID)).getSecurityOverhead(address, toolAccess);
}

int KnxStack::getIndividualAddress() const
{
    return intPropertyOrZero(*getPort(), keys::KNX_INDIVIDUAL_ADDRESS);
}

std::string KnxStack::getKeyringId() const
{
    return getPort()->getPropertyString(keys::KNX_KEYRING_ID);
}

int KnxStack::getSourceAddress() const
{
    const connector::QueueConnector& port = *getPort();
    // A port without a type falls through to the individual address; a tunneling port without a
    // tunnel address yields 0, not the individual address.
    if (!port.isPropertyEmpty(keys::PORT_TYPE) && port.getPropertyString(keys::PORT_TYPE) == keys::TUNNELING_PORT_TYPE)
        return intPropertyOrZero(port, keys::KNX_IP_TUNNEL_INDIVIDUAL_ADDRESS);
    return intPropertyOrZero(port, keys::KNX_INDIVIDUAL_ADDRESS);
}

} // namespace stack
} // namespace lumora
