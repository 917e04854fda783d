#ifndef Lumora_Access_RfDomainAddressFilter_INCLUDED
#define Lumora_Access_RfDomainAddressFilter_INCLUDED

#include "connector/Packet.h"

#include <cstdint>
#include <vector>

namespace lumora {
namespace access {

/// Lets a KNX RF port deliver only the L_Data indications of its own RF
/// domain. Runs on the port's (or adapter's) receive thread, keeps no state
/// and holds no lock. Read errors are logged as warnings on
/// "knx.access.RfDomainAddressFilter" and let the packet pass.
class RfDomainAddressFilter
{
public:
    /// False only for a cEMI L_Data.ind (0x29) that is no system broadcast
    /// and whose first additional-information block is a valid RF block
    /// whose 6-byte serial number or domain address differs from
    /// domainAddress (in length or content). Throws nothing.
    static bool accept(const connector::Packet::Ptr& packet, const std::vector<uint8_t>& domainAddress);
};

} // namespace access
} // namespace lumora

#endif
