#ifndef Lumora_Access_TunnelingPortProperties_INCLUDED
#define Lumora_Access_TunnelingPortProperties_INCLUDED

// The property set of a KNXnet/IP tunnelling port: its configuration and what
// it learns of its server. Works on any collection, so a port description
// offered for a server found by search carries the same keys and attributes.
//
// initTunnelingPortProperties    defaults and editor attributes (after the KNX port's table)
// updateTunnelingPortProperties  copies a device record in: versions, secured
//                                services, transport protocols, tunnelling slots
// setTransportProtocolEnum       the protocols the server offers (UDP alone before any update)

#include "utility/PropertyCollection.h"

namespace lumora {
namespace access {

class KnxNetIpDeviceRecord;

void initTunnelingPortProperties(utility::PropertyCollection& properties);
/// Throws "Service not supported" for a record without the core or the
/// tunnelling family; the keys written before stay written.
void updateTunnelingPortProperties(utility::PropertyCollection& properties, const KnxNetIpDeviceRecord& record);
void setTransportProtocolEnum(utility::PropertyCollection& properties);

} // namespace access
} // namespace lumora

#endif
