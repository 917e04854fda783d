#include "frame/knxnetip/body/SearchResponseBody.h"

namespace lumora {
namespace frame {
namespace knxnetip {

SearchResponseBody::SearchResponseBody(const uint8_t* data, uint32_t size, bool attach) :
    AbstractProtocolFrame(data, size, attach)
{
}

} // namespace knxnetip
} // namespace frame
} // namespace lumora
