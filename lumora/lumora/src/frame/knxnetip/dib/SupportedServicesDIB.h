#ifndef Lumora_Frame_KnxNetIp_SupportedServicesDIB_INCLUDED
#define Lumora_Frame_KnxNetIp_SupportedServicesDIB_INCLUDED

#include "frame/knxnetip/dib/DIB.h"
#include "frame/knxnetip/dib/ServiceFamily.h"

#include <vector>

namespace lumora {
namespace frame {
namespace knxnetip {

/// SUPP_SVC_FAMILIES DIB (type 2): 2-byte service family entries from offset
/// 2 to the structure length. Describes itself as "DIB".
class SupportedServicesDIB : public DIB
{
public:
    /// As DIB (minimum 2 bytes); the family list starts empty.
    SupportedServicesDIB(const uint8_t* data, uint32_t size, bool attach);
    /// Copies the bytes (as Buffer does) but not the list, whose entries
    /// view the source's bytes.
    SupportedServicesDIB(const SupportedServicesDIB& other);
    SupportedServicesDIB& operator=(const SupportedServicesDIB& other);
    ~SupportedServicesDIB() override;

    /// The list rebuilt from the bytes on each call; its entries view this
    /// DIB's bytes. A trailing odd byte is ignored. OutOfBoundsException
    /// (0x7001) when the structure length passes the size,
    /// BufferTooSmallException (0x7002) when it is below 2; the list is then empty.
    const std::vector<ServiceFamily>& getServiceFamilies();

private:
    std::vector<ServiceFamily> _families;
};

} // namespace knxnetip
} // namespace frame
} // namespace lumora

#endif
