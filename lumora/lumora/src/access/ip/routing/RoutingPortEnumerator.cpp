/*
 * Builds the list of routing ports a user can pick from the devices that answer a KNXnet/IP
 * search. The search records go through a counting step that keys routing devices by multicast
 * group and local interface, and each key then becomes one property collection appended to the
 * caller's list. The steps share no state beyond their arguments, so records from another source
 * can enter at the second step.
 */
#include "access/ip/routing/RoutingPortEnumerator.h"

#include "access/core/PortKeys.h"
#include "access/ip/details/KnxNetIpDeviceEnumerator.h"

#include <Poco/Exception.h>
#include <Poco/Logger.h>

namespace lumora {
namespace access {

namespace {

constexpr uint8_t ROUTING_FAMILY = 5;
constexpr uint8_t MEDIUM_KNX_IP = 0x20;

Poco::Logger& logger()
{
    return Poco::Logger::get("knx.access.RoutingPortEnumerator");
}

} // namespace

void RoutingPortEnumerator::enumerate(std::vector<utility::PropertyCollection>& descriptions)
{
    try
    {
        KnxNetIpDeviceEnumerator search;
        const std::vector<KnxNetIpDeviceRecord> records = search.search();
        createPortDescriptions(records, descriptions);
    }
    catch (const Poco::Exception& exception)
    {
        logger().error(exception.displayText());
    }
}

void RoutingPortEnumerator::createPortDescriptions(const std::vector<KnxNetIpDeviceRecord>& records,
    std::vector<utility::PropertyCollection>& descriptions)
{
    // Descriptions pushed before an exception stay in the caller's list.
    try
    {
        Groups groups;
        countRoutingDevices(records, groups);
        for (const auto& group : groups)
        {
            utility::PropertyCollection description;
            description.setProperty(keys::PORT_TYPE, keys::ROUTING_PORT_TYPE);
            description.setProperty(keys::ROUTING_MULTICAST_ADDRESS, group.first.first.toString());
            description.setProperty(keys::ROUTING_NETWORK_INTERFACE, group.first.second.toString());
            description.setProperty(keys::ROUTING_NUMBER_OF_ROUTING_DEVICES, group.second);
            descriptions.push_back(description);
        }
    }
    catch (const Poco::Exception& exception)
    {
        logger().error(exception.displayText());
    }
}

void RoutingPortEnumerator::countRoutingDevices(const std::vector<KnxNetIpDeviceRecord>& records, Groups& groups)
{
    for (const KnxNetIpDeviceRecord& record : records)
    {
        // Either sign is enough, and the medium is tested as a bit mask, so a device with further
        // medium bits set still counts.
        const bool routes = record.hasService(ROUTING_FAMILY) || (record.getMedium() & MEDIUM_KNX_IP) != 0;
        if (!routes || !record.getMulticastAddress().isMulticast())
            continue;
        // A new key starts at zero: three devices in one group, two seen on one interface and one
        // on another, give two entries with counts 2 and 1.
        ++groups[{record.getMulticastAddress(), record.getNetworkInterface()}];
    }
}

} // namespace access
} // namespace lumora
