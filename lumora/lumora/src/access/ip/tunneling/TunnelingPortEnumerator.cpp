/*
 * Runs a device search and builds a property collection for each record that has the tunnelling
 * family, holding the port type, the record's values and the layers to choose from. The
 * collections start empty, so they carry only what updateTunnelingPortProperties and the loop here
 * write, without the defaults of initTunnelingPortProperties.
 */
#include "access/ip/tunneling/TunnelingPortEnumerator.h"

#include "access/core/PortKeys.h"
#include "access/ip/details/KnxNetIpDeviceEnumerator.h"
#include "access/ip/tunneling/TunnelingPortProperties.h"
#include "utility/PropertyAttributes.h"

#include <Poco/Exception.h>
#include <Poco/Logger.h>

namespace lumora {
namespace access {

namespace {

constexpr uint8_t TUNNELING_FAMILY = 4;
constexpr uint8_t ROUTING_FAMILY = 5;

Poco::Logger& logger()
{
    return Poco::Logger::get("lumora.access.TunnelingPortEnumerator");
}

} // namespace

void TunnelingPortEnumerator::enumerate(std::vector<utility::PropertyCollection>& descriptions)
{
    try
    {
        KnxNetIpDeviceEnumerator search;
        createPortDescriptions(search.search(), descriptions);
    }
    catch (const Poco::Exception& exception)
    {
        logger().error(exception.displayText());
    }
}

void TunnelingPortEnumerator::createPortDescriptions(const std::vector<KnxNetIpDeviceRecord>& records,
    std::vector<utility::PropertyCollection>& descriptions)
{
    // The try block spans the whole loop: a record that raises a Poco exception ends it, so later
    // records are skipped while descriptions already appended stay in the list.
    try
    {
        for (const KnxNetIpDeviceRecord& record : records)
        {
            if (!record.hasService(TUNNELING_FAMILY))
                continue;
            utility::PropertyCollection description;
            description.setProperty(keys::PORT_TYPE, keys::TUNNELING_PORT_TYPE);
            updateTunnelingPortProperties(description, record);
            // A router offers no bus monitor on its tunnels.
            utility::EnumEntries layers{{"Link Layer", 1}};
            // Without the routing family both entries are offered, with values 1 and 2.
            if (!record.hasService(ROUTING_FAMILY))
                layers.emplace_back("Busmon", 2);
            utility::setPropertyEnum(description, keys::KNX_LAYER, layers);
            descriptions.push_back(description);
        }
    }
    catch (const Poco::Exception& exception)
    {
        logger().error(exception.displayText());
    }
}

} // namespace access
} // namespace lumora
