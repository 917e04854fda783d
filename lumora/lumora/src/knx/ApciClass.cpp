#include "knx/ApciClass.h"

#include <algorithm>
#include <iterator>

namespace lumora {
namespace knx {

namespace {

/// An inclusive range of 10-bit APCI codes.
struct ApciRange
{
    uint16_t first;
    uint16_t last;
};

/// Services addressed to a group or to everybody.
const ApciRange GROUP_ADDRESSED[] = {
    {0x000, 0x000}, // A_GroupValue_Read
    {0x040, 0x040}, // A_GroupValue_Response
    {0x080, 0x080}, // A_GroupValue_Write
    {0x0C0, 0x0C0}, // A_IndividualAddress_Write
    {0x100, 0x100}, // A_IndividualAddress_Read
    {0x140, 0x140}, // A_IndividualAddress_Response
    {0x1C8, 0x1CA}, // A_SystemNetworkParameter_Read/_Response/_Write
    {0x3DA, 0x3DB}, // A_NetworkParameter_Read/_Response
    {0x3DC, 0x3DE}, // A_IndividualAddressSerialNumber_Read/_Response/_Write
    {0x3E0, 0x3E3}, // A_DomainAddress_Write/_Read/_Response, A_DomainAddressSelective_Read
    {0x3E4, 0x3E4}, // A_NetworkParameter_Write
    {0x3E8, 0x3EB}, // A_GroupPropValue_Read/_Response/_Write/_InfoReport
    {0x3EC, 0x3EE}, // A_DomainAddressSerialNumber_Read/_Response/_Write
};

/// Services sent as system broadcast.
const ApciRange SYSTEM_BROADCAST[] = {
    {0x1C8, 0x1CA}, // system network parameter
    {0x3E0, 0x3E3}, // domain address
    {0x3EC, 0x3EE}, // domain address by serial number
};

template <std::size_t N>
bool inRanges(const ApciRange (&ranges)[N], uint16_t apci)
{
    return std::any_of(std::begin(ranges), std::end(ranges),
        [apci](const ApciRange& range) { return apci >= range.first && apci <= range.last; });
}

const char* const PRIORITY_NAMES[] = {"System", "Normal", "Urgent", "Low"};

} // namespace

uint8_t getAddressTypeForApci(uint16_t apci)
{
    return inRanges(GROUP_ADDRESSED, apci) ? 1 : 0;
}

uint8_t getBroadcastFlagForApci(uint16_t apci)
{
    return inRanges(SYSTEM_BROADCAST, apci) ? 0 : 1;
}

std::string priorityToString(unsigned int priority)
{
    return PRIORITY_NAMES[std::min(priority, 3u)];
}

} // namespace knx
} // namespace lumora
