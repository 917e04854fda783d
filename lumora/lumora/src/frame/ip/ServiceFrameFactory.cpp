// ServiceFrame::create: the one place that maps service types to the classes
// of the describing model.
#include "frame/ip/ServiceFrame.h"

#include "frame/FieldDescription.h"
#include "frame/ip/core/ConnectRequest.h"
#include "frame/ip/core/ConnectResponse.h"
#include "frame/ip/core/ConnectionStateRequest.h"
#include "frame/ip/core/ConnectionStateResponse.h"
#include "frame/ip/core/DescriptionRequest.h"
#include "frame/ip/core/DescriptionResponse.h"
#include "frame/ip/core/DisconnectRequest.h"
#include "frame/ip/core/DisconnectResponse.h"
#include "frame/ip/core/SearchRequest.h"
#include "frame/ip/core/SearchResponse.h"
#include "frame/ip/tunnelling/DeviceConfigurationAck.h"
#include "frame/ip/tunnelling/DeviceConfigurationRequest.h"
#include "frame/ip/tunnelling/TunnellingAck.h"
#include "frame/ip/tunnelling/TunnellingRequest.h"

#include <Poco/Exception.h>

namespace lumora {
namespace frame {
namespace ip {

namespace {

using Creator = std::shared_ptr<ServiceFrame> (*)(const uint8_t*, uint32_t, bool);

// Each instantiation is a plain function with the Creator signature, which lets constructors of
// different classes stand in one table.
template <typename Service>
std::shared_ptr<ServiceFrame> make(const uint8_t* data, uint32_t size, bool copy)
{
    return std::make_shared<Service>(data, size, copy);
}

struct ServiceClass
{
    uint16_t serviceType;
    Creator create;
};

// Searched from the top, first match wins. A service class without a row here is never selected by
// create, which then falls back to a plain ServiceFrame.
const ServiceClass SERVICE_CLASSES[] = {
    {SearchRequest::SERVICE_TYPE, &make<SearchRequest>},
    {SearchResponse::SERVICE_TYPE, &make<SearchResponse>},
    {DescriptionRequest::SERVICE_TYPE, &make<DescriptionRequest>},
    {DescriptionResponse::SERVICE_TYPE, &make<DescriptionResponse>},
    {ConnectRequest::SERVICE_TYPE, &make<ConnectRequest>},
    {ConnectResponse::SERVICE_TYPE, &make<ConnectResponse>},
    {ConnectionStateRequest::SERVICE_TYPE, &make<ConnectionStateRequest>},
    {ConnectionStateResponse::SERVICE_TYPE, &make<ConnectionStateResponse>},
    {DisconnectRequest::SERVICE_TYPE, &make<DisconnectRequest>},
    {DisconnectResponse::SERVICE_TYPE, &make<DisconnectResponse>},
    {DeviceConfigurationRequest::SERVICE_TYPE, &make<DeviceConfigurationRequest>},
    {DeviceConfigurationAck::SERVICE_TYPE, &make<DeviceConfigurationAck>},
    {TunnellingRequest::SERVICE_TYPE, &make<TunnellingRequest>},
    {TunnellingAck::SERVICE_TYPE, &make<TunnellingAck>},
};

} // namespace

// Checks the datagram as a plain ServiceFrame, whose isBodyValid is always true, so only the
// header decides whether an object is built. The body rules of the chosen class have not run on
// return: a connect request with host protocol 5 is still created, and calling isWellFormed on the
// result gives false with status 0x01.
std::shared_ptr<ServiceFrame> ServiceFrame::create(const uint8_t* data, uint32_t size, bool copy)
{
    // A view whatever copy says: it lives only during this call, and the caller's bytes are there
    // throughout.
    ServiceFrame plain(data, size, false);
    if (!plain.isWellFormed())
        throw Poco::Exception("Invalid frame type, unable to create a ServiceFrame", 0);
    // Bytes 2 and 3 of the header; 02 05 selects ConnectRequest.
    const uint16_t serviceType = readUInt16(plain.getHeader(false), 2);
    for (const ServiceClass& serviceClass : SERVICE_CLASSES)
    {
        if (serviceClass.serviceType == serviceType)
            return serviceClass.create(data, size, copy);
    }
    // An unknown service type is no error: the result still describes the raw bytes and the
    // header.
    return std::make_shared<ServiceFrame>(data, size, copy);
}

} // namespace ip
} // namespace frame
} // namespace lumora
