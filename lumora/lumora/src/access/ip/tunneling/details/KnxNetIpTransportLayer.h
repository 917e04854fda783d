#ifndef Lumora_Access_KnxNetIpTransportLayer_INCLUDED
#define Lumora_Access_KnxNetIpTransportLayer_INCLUDED

#include "access/ip/tunneling/details/KnxNetIpLayer.h"
#include "frame/knxnetip/KnxNetIpFrame.h"
#include "knx/AbstractFormatter.h"

#include <Poco/Logger.h>

#include <functional>

namespace lumora {
namespace connector {
class ScopedQueueConnectorRxQueue;
}
namespace knx {
class DataRequestBody;
class DataAckBody;
}
namespace access {

/// Resets a data request body and fills channel id, sequence counter and cEMI.
void setupDataRequestBody(knx::DataRequestBody& body, const std::vector<uint8_t>& cemi, uint8_t channelId,
    uint8_t sequenceCounter);
/// Resets an acknowledgement body and fills channel id, sequence counter and
/// status 0x00.
void setupDataAckBody(knx::DataAckBody& body, uint8_t channelId, uint8_t sequenceCounter);

/// Top of the chain: request/response exchanges with repetitions, data
/// requests with their acknowledgement and send sequence counter, and every
/// frame that reaches the top goes to the connector's dispatch.
///
/// No lock of its own: the connector's request lock serialises exchanges,
/// transmissions and every use of the send sequence counter. Logger
/// "lumora.access.KnxNetIpTransportLayer".
class KnxNetIpTransportLayer : public KnxNetIpLayer
{
public:
    /// Exchange kinds.
    enum Kind
    {
        CONNECT = 0,
        DISCONNECT = 1,
        CONNECTIONSTATE = 2
    };

    explicit KnxNetIpTransportLayer(KnxNetIpConnector* connector);
    ~KnxNetIpTransportLayer() override;

    /// Down the chain, no wait.
    void send(const Bytes& bytes) override;
    /// The connector's dispatch.
    void receive(const connector::Packet::Ptr& packet) override;
    /// Marks the connector not connected (the next open or send connects
    /// again), stops its heartbeat, then events 5 (terminated), 4 (closed).
    void onTerminate() override;

    /// Exchange matched by service type (the response lands in target).
    virtual void sendAndWait(unsigned kind, const Bytes& request, frame::knxnetip::KnxNetIpFrame& target,
        uint16_t serviceType, int timeoutMs, unsigned repetitions) = 0;
    /// Exchange matched by a formatter (the response is parsed into matcher).
    virtual void sendAndWait(unsigned kind, const Bytes& request, knx::AbstractFormatter& matcher, int timeoutMs,
        unsigned repetitions) = 0;
    /// One data request (UDP: waits for its acknowledgement).
    virtual void sendDataRequest(const Bytes& request, uint8_t channelId) = 0;

    uint8_t getSendSequenceCounter() const { return _sendSequenceCounter; }

    /// repetitions + 1 attempts, each with its own scoped queue registered
    /// before sending; a network exception, and the Poco::TimeoutException of
    /// a send that found no room in the TCP stream, end at once (warning
    /// "Error in sendAndWait: %s"), any other failure is followed by the next
    /// attempt (warning "sendAndWait, (Retries %u)"); after the last one
    /// NoResponseLocalDeviceException (0x1009).
    connector::Packet::Ptr sendAndWait(const Bytes& request, knx::AbstractFormatter& matcher, int timeoutMs,
        unsigned repetitions);
    connector::Packet::Ptr sendAndWait(const Bytes& request, frame::knxnetip::KnxNetIpFrame& target,
        uint16_t serviceType, int timeoutMs, unsigned repetitions);

protected:
    static Poco::Logger& logger();

    uint8_t _sendSequenceCounter;

private:
    using Wait = std::function<connector::Packet::Ptr(connector::ScopedQueueConnectorRxQueue&)>;
    connector::Packet::Ptr exchange(const Bytes& request, const Wait& wait, unsigned repetitions);
};

/// Over UDP: CONNECT is tried once, the other exchanges three times, whatever
/// the caller asks; a successful CONNECT restarts the send sequence counter;
/// a data request waits 500 ms for its acknowledgement, three times at most,
/// accepts the statuses 0x00 and 0x27 and then advances the counter.
class UdpTransportLayer : public KnxNetIpTransportLayer
{
public:
    explicit UdpTransportLayer(KnxNetIpConnector* connector);
    using KnxNetIpTransportLayer::sendAndWait;
    void sendAndWait(unsigned kind, const Bytes& request, frame::knxnetip::KnxNetIpFrame& target,
        uint16_t serviceType, int timeoutMs, unsigned repetitions) override;
    void sendAndWait(unsigned kind, const Bytes& request, knx::AbstractFormatter& matcher, int timeoutMs,
        unsigned repetitions) override;
    /// Throws the exception of the acknowledgement's status, or
    /// NoResponseLocalDeviceException; the counter is then unchanged.
    void sendDataRequest(const Bytes& request, uint8_t channelId) override;

private:
    static unsigned repetitionsOf(unsigned kind) { return kind == CONNECT ? 0 : 2; }
};

/// Over TCP: the caller's repetitions; a data request is only sent (the
/// stream is reliable), so its sequence counter stays 0.
class TcpTransportLayer : public KnxNetIpTransportLayer
{
public:
    explicit TcpTransportLayer(KnxNetIpConnector* connector);
    using KnxNetIpTransportLayer::sendAndWait;
    void sendAndWait(unsigned kind, const Bytes& request, frame::knxnetip::KnxNetIpFrame& target,
        uint16_t serviceType, int timeoutMs, unsigned repetitions) override;
    void sendAndWait(unsigned kind, const Bytes& request, knx::AbstractFormatter& matcher, int timeoutMs,
        unsigned repetitions) override;
    void sendDataRequest(const Bytes& request, uint8_t channelId) override;
};

} // namespace access
} // namespace lumora

#endif
