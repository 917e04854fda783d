/*
 * Decides whether a gateway is supported and what it can do from its manufacturer code,
 * application id and version, using the limits in ravo2::family.
 */
#include "gateway/GatewayCapabilities.h"

#include "ravo2/GatewayFamily.h"

#include <algorithm>

namespace family = ravo2::family;

bool isAcceptedManufacturer(uint16_t manufacturer)
{
    const auto& codes = family::ACCEPTED_MANUFACTURER_CODES;
    return std::find(codes.begin(), codes.end(), manufacturer) != codes.end();
}

bool isKnownApplicationId(uint32_t appId)
{
    // Both application checks test an inclusive range, so APPLICATION_IDS must stay in ascending
    // order.
    return appId >= family::APPLICATION_IDS.front() && appId <= family::APPLICATION_IDS.back();
}

bool isSecurityCapableApplication(uint32_t appId)
{
    return appId >= family::APPLICATION_IDS[family::FIRST_SECURITY_CAPABLE_APPLICATION]
        && appId <= family::APPLICATION_IDS.back();
}

bool isSecurityCapableVersion(uint16_t version)
{
    return version >= family::FIRST_SECURITY_CAPABLE_VERSION;
}
