/*
 * Assembles an extended search request by appending parameter blocks to a copied HPAI, whose own
 * length byte tells where the first block goes.
 */
#include "frame/knxnetip/body/ExtendedSearchRequestBody.h"

#include "frame/knxnetip/structure/Hpai.h"

namespace lumora {
namespace frame {
namespace knxnetip {

ExtendedSearchRequestBody::ExtendedSearchRequestBody(const uint8_t* data, uint32_t size, bool attach) :
    AbstractProtocolFrame(data, size, attach)
{
}

ExtendedSearchRequestBody::ExtendedSearchRequestBody(const Buffer& hpai) :
    AbstractProtocolFrame(hpai.getData(), hpai.size(), false)
{
}

void ExtendedSearchRequestBody::setSRPs(const std::vector<SRP>& srps)
{
    uint32_t offset = getByte(0);
    if (offset < Hpai::MINIMUM_SIZE)
        throw BufferTooSmallException();
    for (const SRP& srp : srps)
    {
        // With an 8-byte HPAI, blocks of 2 and 8 bytes land at offsets 8 and 10.
        setBuffer(offset, srp);
        offset += srp.size();
    }
}

} // namespace knxnetip
} // namespace frame
} // namespace lumora
