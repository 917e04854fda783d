#ifndef Lumora_Frame_KnxNetIp_ExtendedSearchRequestBody_INCLUDED
#define Lumora_Frame_KnxNetIp_ExtendedSearchRequestBody_INCLUDED

#include "frame/AbstractProtocolFrame.h"
#include "frame/knxnetip/structure/SRP.h"

#include <vector>

namespace lumora {
namespace frame {
namespace knxnetip {

/// SEARCH_REQUEST_EXTENDED (0x020B) body: discovery endpoint HPAI, then search
/// request parameter blocks one behind the other.
class ExtendedSearchRequestBody : public AbstractProtocolFrame
{
public:
    /// Over given bytes (view when attach is true), without a size check.
    ExtendedSearchRequestBody(const uint8_t* data, uint32_t size, bool attach);
    /// Own storage holding a copy of the HPAI's bytes.
    explicit ExtendedSearchRequestBody(const Buffer& hpai);

    /// Writes the blocks one behind the other from the HPAI's structure length
    /// (byte 0) on, growing the body as needed; bytes already there are
    /// overwritten. BufferTooSmallException (0x7002) when byte 0 is below 8.
    void setSRPs(const std::vector<SRP>& srps);
};

} // namespace knxnetip
} // namespace frame
} // namespace lumora

#endif
