#include "frame/knxnetip/dib/SecureServicesDIB.h"

namespace lumora {
namespace frame {
namespace knxnetip {

SecureServicesDIB::SecureServicesDIB(const uint8_t* data, uint32_t size, bool attach) :
    SupportedServicesDIB(data, size, attach)
{
}

} // namespace knxnetip
} // namespace frame
} // namespace lumora
