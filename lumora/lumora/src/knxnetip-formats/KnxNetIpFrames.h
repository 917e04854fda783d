#ifndef Lumora_KnxnetipFormats_KnxNetIpFrames_INCLUDED
#define Lumora_KnxnetipFormats_KnxNetIpFrames_INCLUDED

// The frames of the client's exchanges: one class per service, each the
// header and its body (the header's service type after construction is the
// body's, GenericDataAckFrame's 0 accepts either acknowledgement).

#include "knxnetip-formats/ConnectionBodies.h"
#include "knxnetip-formats/DataBodies.h"
#include "knxnetip-formats/SearchBodies.h"

namespace lumora {
namespace knx {

class SearchRequestFrame : public BodyFrame<SearchRequestBody> {};
class SearchResponseFrame : public BodyFrame<SearchResponseBody> {};
class TunnelingConnectRequestFrame : public BodyFrame<TunnelingConnectRequestBody> {};
class ExtendedTunnelingConnectRequestFrame : public BodyFrame<ExtendedTunnelingConnectRequestBody> {};
class ManagementConnectRequestFrame : public BodyFrame<ManagementConnectRequestBody> {};
class GenericPositiveConnectResponseFrame : public BodyFrame<GenericPositiveConnectResponseBody> {};
class NegativeConnectResponseFrame : public BodyFrame<NegativeConnectResponseBody> {};
class ConnectionStateRequestFrame : public BodyFrame<ConnectionStateRequestBody> {};
class ConnectionStateResponseFrame : public BodyFrame<ConnectionStateResponseBody> {};
class DisconnectRequestFrame : public BodyFrame<DisconnectRequestBody> {};
class DisconnectResponseFrame : public BodyFrame<DisconnectResponseBody> {};
class DeviceConfigurationRequestFrame : public BodyFrame<DeviceConfigurationRequestBody> {};
class DeviceConfigurationAckFrame : public BodyFrame<DeviceConfigurationAckBody> {};
class TunnelingRequestFrame : public BodyFrame<TunnelingRequestBody> {};
class TunnelingAckFrame : public BodyFrame<TunnelingAckBody> {};
class GenericDataAckFrame : public BodyFrame<GenericDataAckBody> {};

/// The acknowledgement of one data request: valid only when the frame is
/// valid, its total length is that of an acknowledgement (10: header and body
/// lengths agree) and its connection header carries the expected channel id
/// and sequence counter (the status is then the caller's to read). The length
/// test keeps a server's data request, whose connection header has the same
/// layout, from passing for the acknowledgement of our own.
class GenericDataAckFrameValidator : public GenericDataAckFrame
{
public:
    GenericDataAckFrameValidator(uint8_t channelId, uint8_t sequenceCounter) :
        _channelId(channelId),
        _sequenceCounter(sequenceCounter)
    {
    }

    bool isValid() const override
    {
        const ConnectionHeader& header = getBody().getConnectionHeader();
        return header.getChannelId() == _channelId && header.getSequenceCounter() == _sequenceCounter
            && getHeader().getTotalLength() == getHeader().getHeaderLength() + getBody().size()
            && GenericDataAckFrame::isValid();
    }

private:
    uint8_t _channelId;
    uint8_t _sequenceCounter;
};

/// A response frame F that is valid only for the expected channel id, so that
/// an exchange ignores the responses of another connection.
template <typename F>
class ChannelIdValidator : public F
{
public:
    explicit ChannelIdValidator(uint8_t channelId) :
        _channelId(channelId)
    {
    }

    bool isValid() const override { return this->getBody().getChannelId() == _channelId && F::isValid(); }

private:
    uint8_t _channelId;
};

} // namespace knx
} // namespace lumora

#endif
