/*
 * Prepares requests that address all devices at once, choosing normal or system broadcast from an
 * input read each time a telegram is prepared.
 */
#include "services/BroadcastService.h"

#include "connector/SdkKeys.h"
#include "knx/cemi/Frame.h"

namespace lumora {
namespace services {

BroadcastService::BroadcastService(ServicePortPtr servicePort) : Service(std::move(servicePort))
{
    setProperty(keys::SERVICE_TYPE, keys::BROADCAST_SERVICE_TYPE_NAME);
    setProperty(keys::INPUT_SYSTEM_BROADCAST, false);
}

BroadcastService::~BroadcastService() = default;

void BroadcastService::prepareTelegram(knx::AbstractFrame& telegram)
{
    // The base step resets the telegram, so it has to run before the fields below are set.
    Service::prepareTelegram(telegram);
    telegram.setAddressType(1);
    telegram.setDestination(0);
    const bool system = getAs<bool>(keys::INPUT_SYSTEM_BROADCAST);
    if (auto* cemi = dynamic_cast<knx::cemi::Frame*>(&telegram))
        cemi->setBroadcastFlag(system ? 0 : 1);
    telegram.setPriority(0);
}

} // namespace services
} // namespace lumora
