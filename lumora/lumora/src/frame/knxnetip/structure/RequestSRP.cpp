/*
 * Fills a search request parameter block with a list of description type codes.
 */
#include "frame/knxnetip/structure/RequestSRP.h"

namespace lumora {
namespace frame {
namespace knxnetip {

RequestSRP::RequestSRP(const std::vector<uint8_t>& descriptionTypeCodes)
{
    // 253 + 2 is 255; with 254 codes the cast below would turn 256 into 0.
    if (descriptionTypeCodes.size() > MAXIMUM_CODES)
        throwOutOfBounds();
    const uint32_t count = static_cast<uint32_t>(descriptionTypeCodes.size());
    setTypeCode(TYPE_REQUEST_DIBS);
    setStructureLength(static_cast<uint8_t>(count + MINIMUM_SIZE));
    setBuffer(MINIMUM_SIZE, count, descriptionTypeCodes);
}

} // namespace knxnetip
} // namespace frame
} // namespace lumora
