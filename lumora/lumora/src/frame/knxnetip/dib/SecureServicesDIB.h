#ifndef Lumora_Frame_KnxNetIp_SecureServicesDIB_INCLUDED
#define Lumora_Frame_KnxNetIp_SecureServicesDIB_INCLUDED

#include "frame/knxnetip/dib/SupportedServicesDIB.h"

namespace lumora {
namespace frame {
namespace knxnetip {

/// Secured service families DIB (type 6): the same entries as the supported
/// service families, each a family that the server offers secured.
class SecureServicesDIB : public SupportedServicesDIB
{
public:
    /// As DIB (minimum 2 bytes); the family list starts empty.
    SecureServicesDIB(const uint8_t* data, uint32_t size, bool attach);
};

} // namespace knxnetip
} // namespace frame
} // namespace lumora

#endif
