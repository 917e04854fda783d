/*
 * Checks and describes a connect request, whose three structures follow one another, each starting
 * where the length byte of the previous one says it ends. isBodyValid walks this chain and stops
 * at the first failure, while toProperties leaves the same walk to describeService.
 */
#include "frame/ip/core/ConnectRequest.h"

#include "frame/ip/structure/CRI.h"
#include "frame/ip/structure/TunnelingCRI.h"

namespace lumora {
namespace frame {
namespace ip {

ConnectRequest::ConnectRequest(const uint8_t* data, uint32_t size, bool copy) :
    ServiceFrame(data, size, copy)
{
}

void ConnectRequest::toProperties(utility::PropertyCollection& properties) const
{
    describeService(properties, "ConnectRequest",
        {{BodyField::HPAI, "control_endpoint", 0}, {BodyField::HPAI, "data_endpoint", BodyField::BEHIND},
            {BodyField::CRI, "connection_request_information", BodyField::BEHIND}});
}

bool ConnectRequest::isBodyValid()
{
    if (!hasServiceType(SERVICE_TYPE))
        return false;
    const uint32_t controlEndpoint = headerSize();
    if (!checkHpai(controlEndpoint))
        return false;
    // checkHpai has just confirmed a length of 8, so with a 6-byte header the data endpoint is at
    // 14 and the CRI at 22.
    const uint32_t dataEndpoint = controlEndpoint + getByte(controlEndpoint);
    if (!checkHpai(dataEndpoint))
        return false;
    return checkCri(dataEndpoint + getByte(dataEndpoint));
}

bool ConnectRequest::checkCri(uint32_t offset)
{
    const CRI cri = getStructure<CRI>(offset, false);
    const uint8_t connectionType = cri.getByte(1);
    switch (connectionType)
    {
    case DEVICE_MGMT_CONNECTION:
        return checkCriSize(cri, DEVICE_MGMT_CRI_SIZE);
    case TUNNEL_CONNECTION:
    {
        // The size comes first so that byte 2 is known to exist before the layer is read. A tunnel
        // CRI with length 3 ends here with 0x23.
        if (!checkCriSize(cri, TUNNEL_CRI_SIZE))
            return false;
        const uint8_t layer = getStructure<TunnelingCRI>(offset, false).getByte(2);
        if (layer != TUNNEL_LINKLAYER && layer != TUNNEL_RAW && layer != TUNNEL_BUSMONITOR)
        {
            setStatusCode(E_TUNNELLING_LAYER);
            return false;
        }
        return true;
    }
    // The status stays at the 0 recorded by the data endpoint's check, even when the size is
    // wrong.
    case OBJECT_SERVER_CONNECTION:
        // No status code of its own for this connection type.
        return cri.size() == OBJECT_SERVER_CRI_SIZE;
    default:
        setStatusCode(E_CONNECTION_TYPE);
        return false;
    }
}

bool ConnectRequest::checkCriSize(const Buffer& cri, uint32_t expected)
{
    // getStructure built the view from the CRI's length byte, so this compares that byte with the
    // expected size.
    if (cri.size() == expected)
        return true;
    setStatusCode(E_CONNECTION_OPTION);
    return false;
}

} // namespace ip
} // namespace frame
} // namespace lumora
