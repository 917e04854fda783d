/*
 * Builds the search bodies by adding member formatters to the base as children, in wire order.
 */
#include "knxnetip-formats/SearchBodies.h"

namespace lumora {
namespace knx {

HpaiBody::HpaiBody(uint16_t serviceType) :
    KnxNetIpBody(serviceType)
{
    add(&_hpai);
}

HpaiBody::~HpaiBody() = default;

SearchRequestBody::SearchRequestBody() :
    HpaiBody(SEARCH_REQUEST)
{
}

SearchRequestBody::~SearchRequestBody() = default;

SearchResponseBody::SearchResponseBody() :
    KnxNetIpBody(SEARCH_RESPONSE)
{
    // The raw-byte remainder is added last, after the three structured parts that precede it.
    add(&_controlEndpoint);
    add(&_deviceInformation);
    add(&_supportedServices);
    add(&_additionalDibs);
}

SearchResponseBody::~SearchResponseBody() = default;

} // namespace knx
} // namespace lumora
