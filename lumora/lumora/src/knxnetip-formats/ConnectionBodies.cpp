/*
 * Lays out the connection service bodies by adding child formatters in the constructors. Base
 * constructors run first, so shared fields precede those of the subclass on the wire. The service
 * type is passed up to KnxNetIpBody.
 */
#include "knxnetip-formats/ConnectionBodies.h"

namespace lumora {
namespace knx {

ConnectRequestBody::ConnectRequestBody() :
    KnxNetIpBody(CONNECT_REQUEST)
{
    add(&_controlEndpoint);
    add(&_dataEndpoint);
}

ConnectRequestBody::~ConnectRequestBody() = default;

ChannelStatusBody::ChannelStatusBody(uint16_t serviceType) :
    KnxNetIpBody(serviceType)
{
    add(&_channelId);
    add(&_status);
}

ChannelStatusBody::~ChannelStatusBody() = default;

PositiveConnectResponseBody::PositiveConnectResponseBody() :
    ChannelStatusBody(CONNECT_RESPONSE)
{
    add(&_dataEndpoint);
}

PositiveConnectResponseBody::~PositiveConnectResponseBody() = default;

GenericPositiveConnectResponseBody::GenericPositiveConnectResponseBody()
{
    // Has to stay the last child, as it takes all remaining bytes; a 4-byte CRD makes the body 14
    // bytes long.
    add(&_crd);
}

GenericPositiveConnectResponseBody::~GenericPositiveConnectResponseBody() = default;

// Shares its service type with the positive response, so the type alone does not tell the two
// apart.
NegativeConnectResponseBody::NegativeConnectResponseBody() :
    ChannelStatusBody(CONNECT_RESPONSE)
{
}

ConnectionStateResponseBody::ConnectionStateResponseBody() :
    ChannelStatusBody(CONNECTIONSTATE_RESPONSE)
{
}

DisconnectResponseBody::DisconnectResponseBody() :
    ChannelStatusBody(DISCONNECT_RESPONSE)
{
}

ChannelRequestBody::ChannelRequestBody(uint16_t serviceType) :
    KnxNetIpBody(serviceType)
{
    add(&_channelId);
    add(&_reserved);
    add(&_controlEndpoint);
}

ChannelRequestBody::~ChannelRequestBody() = default;

void ChannelRequestBody::reset()
{
    // Channel id and control endpoint keep their values.
    _reserved.value = 0;
}

ConnectionStateRequestBody::ConnectionStateRequestBody() :
    ChannelRequestBody(CONNECTIONSTATE_REQUEST)
{
}

DisconnectRequestBody::DisconnectRequestBody() :
    ChannelRequestBody(DISCONNECT_REQUEST)
{
}

} // namespace knx
} // namespace lumora
