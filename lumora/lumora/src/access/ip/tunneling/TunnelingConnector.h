#ifndef Lumora_Access_TunnelingConnector_INCLUDED
#define Lumora_Access_TunnelingConnector_INCLUDED

#include "access/ip/tunneling/KnxNetIpConnector.h"

namespace lumora {
namespace frame {
namespace knxnetip {
class KnxNetIpFrame;
class TunnelingFeatureBody;
}
}
namespace access {

/// Text of a tunnelling feature id ("SuppEmiType", "DevDesc", "ConnState",
/// "ManCode", "EmiType", "InterfaceIndividualAddress", "MaxApduLength",
/// "EnableFeatureInfo"; "Unknown" otherwise).
std::string getFeatureIdText(uint8_t featureId);

/// A KNXnet/IP tunnelling connection (TUNNEL_CONNECTION) on a KNX layer (1
/// link layer, 2 bus monitor, 4 raw), optionally asking for a tunnel address,
/// with the tunnelling feature services. Threads and locks as
/// KnxNetIpConnector; a feature exchange runs on the caller's thread without
/// the request lock. Logger "lumora.access.TunnelingConnector".
class TunnelingConnector : public KnxNetIpConnector
{
public:
    TunnelingConnector();
    /// Closes when open (a failure of any kind is logged, never thrown),
    /// then stops the heartbeat and the receive thread, waiting for them.
    ~TunnelingConnector() override;

    /// Stores the layer; while connected reconnects with it (no events). When
    /// that fails: previous layer back, events 5 and 4, exception rethrown.
    void setLayer(uint32_t layer);
    uint32_t getLayer() const { return _layer; }
    /// 0: the plain connect request; otherwise the extended one asks for it.
    void setRequestedIndividualAddress(uint16_t address) { _requestedIndividualAddress = address; }
    /// The tunnel's individual address from the CRD; AccessPortException
    /// (0x1000) when there is no valid tunnelling CRD.
    uint16_t getTunnelIndividualAddress() const;

    /// TUNNELLING_FEATURE_GET: the feature value. TelegramTimeoutException
    /// (0x1017), InvalidTelegramException (0x1016) on a negative response.
    std::vector<uint8_t> readFeature(uint8_t featureId);
    /// TUNNELLING_FEATURE_SET. Poco::Exception on a negative response.
    void writeFeature(uint8_t featureId, const std::vector<uint8_t>& value);
    /// The exchange of both: request with our channel and send counter (over
    /// UDP acknowledged), then the TUNNELLING_FEATURE_RESPONSE within 1000 ms
    /// into response; its feature id must be the request's.
    void sendFeatureRequest(uint16_t serviceType, frame::knxnetip::TunnelingFeatureBody& body,
        frame::knxnetip::KnxNetIpFrame& response);

    /// CRI layer byte: 1 -> 0x02, 2 -> 0x80, 4 -> 0x04; UnsupportedLayerException
    /// (0x1005) otherwise.
    static uint8_t toCriKnxLayer(uint32_t layer);

protected:
    void createConnectRequest(Bytes& out) override;
    void createDataRequest(Bytes& out, const Bytes& cemi, uint8_t channelId, uint8_t sequenceCounter) override;
    void createDataAck(Bytes& out, uint8_t channelId, uint8_t sequenceCounter) override;
    void onRcvdTunnelingRequest(const Bytes& datagram) override;
    void onRcvdTunnelingFeature(const Bytes& datagram) override;

private:
    std::atomic<uint32_t> _layer;
    uint16_t _requestedIndividualAddress;
};

} // namespace access
} // namespace lumora

#endif
