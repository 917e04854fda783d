#ifndef Lumora_Access_RoutingPortEnumerator_INCLUDED
#define Lumora_Access_RoutingPortEnumerator_INCLUDED

#include "knxnetip-formats/KnxNetIpDeviceRecord.h"
#include "utility/PropertyCollection.h"

#include <map>
#include <utility>
#include <vector>

namespace lumora {
namespace access {

/// Turns KNXnet/IP device records into routing port descriptions, one per
/// KNX multicast group seen on one local interface, with the number of
/// routing devices found there. Appends, never clears, never throws (errors
/// are logged and end the call). Runs on the caller's thread.
class RoutingPortEnumerator
{
public:
    /// (multicast address, network interface) -> routing devices; ordered by
    /// multicast address, then interface address.
    using Groups = std::map<std::pair<Ipv4Address, Ipv4Address>, uint32_t>;

    /// A device search of its own, then createPortDescriptions.
    static void enumerate(std::vector<utility::PropertyCollection>& descriptions);
    static void createPortDescriptions(const std::vector<KnxNetIpDeviceRecord>& records,
        std::vector<utility::PropertyCollection>& descriptions);
    /// Counts the devices that route (routing family or KNX IP medium) on a multicast group.
    static void countRoutingDevices(const std::vector<KnxNetIpDeviceRecord>& records, Groups& groups);
};

} // namespace access
} // namespace lumora

#endif
