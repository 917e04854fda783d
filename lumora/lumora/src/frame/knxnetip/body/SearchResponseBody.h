#ifndef Lumora_Frame_KnxNetIp_SearchResponseBody_INCLUDED
#define Lumora_Frame_KnxNetIp_SearchResponseBody_INCLUDED

#include "frame/AbstractProtocolFrame.h"

namespace lumora {
namespace frame {
namespace knxnetip {

/// SEARCH_RESPONSE (0x0202) body: control endpoint HPAI, then DIBs. Named
/// only, for the body factory; describes itself as raw bytes.
class SearchResponseBody : public AbstractProtocolFrame
{
public:
    /// Over given bytes (view when attach is true), without a size check.
    SearchResponseBody(const uint8_t* data, uint32_t size, bool attach);
};

} // namespace knxnetip
} // namespace frame
} // namespace lumora

#endif
