/*
 * Runs the request/response exchanges of a KNXnet/IP connection above the socket layer. The UDP
 * and TCP classes choose the number of repetitions, the shared sendAndWait overloads wrap their
 * way of matching a response in a function, and exchange does the sending, waiting and repeating.
 * Incoming frames take the opposite path, through receive to the connector. The send sequence
 * counter links CONNECT and data requests over UDP, so a data request has to be built with the
 * current counter before it is handed to sendDataRequest.
 */
#include "access/ip/tunneling/details/KnxNetIpTransportLayer.h"

#include "access/core/AccessException.h"
#include "access/ip/tunneling/KnxNetIpConnector.h"
#include "access/ip/tunneling/details/KnxNetIpResponseWaiter.h"
#include "connector/ScopedQueueConnectorRxQueue.h"
#include "knxnetip-formats/KnxNetIpFrames.h"

#include <Poco/Format.h>
#include <Poco/Net/NetException.h>

namespace lumora {
namespace access {

namespace {

const int DATA_ACK_TIMEOUT_MS = 500;
// Repetitions come on top of the first attempt: 2 gives three sends of 500 ms each, so a silent
// server holds the caller for about 1.5 s.
const unsigned DATA_REQUEST_REPETITIONS = 2;

} // namespace

void setupDataRequestBody(knx::DataRequestBody& body, const std::vector<uint8_t>& cemi, uint8_t channelId,
    uint8_t sequenceCounter)
{
    body.reset();
    body.getConnectionHeader().setChannelId(channelId);
    body.getConnectionHeader().setSequenceCounter(sequenceCounter);
    body.setData(cemi);
}

void setupDataAckBody(knx::DataAckBody& body, uint8_t channelId, uint8_t sequenceCounter)
{
    body.reset();
    body.getConnectionHeader().setChannelId(channelId);
    body.getConnectionHeader().setSequenceCounter(sequenceCounter);
    body.setStatus(0x00);
}

KnxNetIpTransportLayer::KnxNetIpTransportLayer(KnxNetIpConnector* connector) :
    KnxNetIpLayer(connector),
    _sendSequenceCounter(0)
{
}

KnxNetIpTransportLayer::~KnxNetIpTransportLayer() = default;

Poco::Logger& KnxNetIpTransportLayer::logger()
{
    static Poco::Logger& logger = Poco::Logger::get("lumora.access.KnxNetIpTransportLayer");
    return logger;
}

void KnxNetIpTransportLayer::send(const Bytes& bytes)
{
    forwardDown(bytes);
}

void KnxNetIpTransportLayer::receive(const connector::Packet::Ptr& packet)
{
    connector()->onRcvdKnxNetIpFrame(packet);
}

void KnxNetIpTransportLayer::onTerminate()
{
    // The connector is marked and its heartbeat told to stop before either event goes out, so a
    // listener that reacts by reopening does not meet the old connected state.
    connector()->markDisconnected();
    connector()->stopHeartbeat();
    connector()->notifyEvent(KnxNetIpConnector::EVENT_TERMINATED);
    connector()->notifyEvent(connector::Connector::EVENT_CLOSED);
}

connector::Packet::Ptr KnxNetIpTransportLayer::exchange(const Bytes& request, const Wait& wait, unsigned repetitions)
{
    for (unsigned failed = 0;; )
    {
        // Checked outside the try, so that this exception leaves the loop instead of being counted
        // as one more failure. With repetitions 2, attempts run at failed 0, 1 and 2, and 3
        // throws; with 0 there is a single attempt.
        if (failed > repetitions)
            throw NoResponseLocalDeviceException(0x1009);
        bool sent = false;
        try
        {
            // Exists before the send because the answer arrives on the receive thread and may be
            // there before send returns.
            connector::ScopedQueueConnectorRxQueue queue(*connector());
            send(request);
            // Tells the two time-outs apart: one thrown by the wait is a missing answer and is
            // repeated, one thrown by the send is not.
            sent = true;
            return wait(queue);
        }
        catch (const Poco::Exception& e)
        {
            // A send that timed out is no missing answer: the server took no
            // data, and the socket layer ended the stream that held part of
            // the request. Sent again, the request would have no stream to go to.
            const bool sendTimedOut = !sent && dynamic_cast<const Poco::TimeoutException*>(&e) != nullptr;
            // Both tests are needed, as Poco::TimeoutException does not derive from NetException.
            if (sendTimedOut || dynamic_cast<const Poco::Net::NetException*>(&e) != nullptr)
            {
                logger().warning(Poco::format("Error in sendAndWait: %s", e.displayText()));
                throw;
            }
            ++failed;
            logger().warning(Poco::format("sendAndWait, (Retries %u)", failed));
        }
    }
}

connector::Packet::Ptr KnxNetIpTransportLayer::sendAndWait(const Bytes& request, knx::AbstractFormatter& matcher,
    int timeoutMs, unsigned repetitions)
{
    return exchange(
        request,
        [&](connector::ScopedQueueConnectorRxQueue& queue) { return waitForResponse(queue, matcher, timeoutMs); },
        repetitions);
}

connector::Packet::Ptr KnxNetIpTransportLayer::sendAndWait(const Bytes& request,
    frame::knxnetip::KnxNetIpFrame& target, uint16_t serviceType, int timeoutMs, unsigned repetitions)
{
    return exchange(
        request,
        [&](connector::ScopedQueueConnectorRxQueue& queue) {
            // Made anew for each attempt, while target belongs to the caller and is shared by all
            // of them.
            KnxNetIpResponseWaiter waiter{queue, target, serviceType};
            return waitForKnxNetIpResponse(waiter, timeoutMs);
        },
        repetitions);
}

UdpTransportLayer::UdpTransportLayer(KnxNetIpConnector* connector) :
    KnxNetIpTransportLayer(connector)
{
}

void UdpTransportLayer::sendAndWait(unsigned kind, const Bytes& request, frame::knxnetip::KnxNetIpFrame& target,
    uint16_t serviceType, int timeoutMs, unsigned)
{
    sendAndWait(request, target, serviceType, timeoutMs, repetitionsOf(kind));
    // Reached only after a response came, since a failed exchange throws; the counter then keeps
    // its value.
    if (kind == CONNECT)
        _sendSequenceCounter = 0;
}

void UdpTransportLayer::sendAndWait(unsigned kind, const Bytes& request, knx::AbstractFormatter& matcher,
    int timeoutMs, unsigned)
{
    sendAndWait(request, matcher, timeoutMs, repetitionsOf(kind));
    if (kind == CONNECT)
        _sendSequenceCounter = 0;
}

void UdpTransportLayer::sendDataRequest(const Bytes& request, uint8_t channelId)
{
    // Expects the counter the request was built with. A repetition sends the same bytes, so an
    // acknowledgement of any of the attempts fits.
    knx::GenericDataAckFrameValidator ack(channelId, _sendSequenceCounter);
    sendAndWait(request, ack, DATA_ACK_TIMEOUT_MS, DATA_REQUEST_REPETITIONS);
    checkConnectionStatus(ack.getBody().getStatus());
    // Wraps from 255 to 0 with its 8-bit type.
    ++_sendSequenceCounter;
}

TcpTransportLayer::TcpTransportLayer(KnxNetIpConnector* connector) :
    KnxNetIpTransportLayer(connector)
{
}

void TcpTransportLayer::sendAndWait(unsigned, const Bytes& request, frame::knxnetip::KnxNetIpFrame& target,
    uint16_t serviceType, int timeoutMs, unsigned repetitions)
{
    sendAndWait(request, target, serviceType, timeoutMs, repetitions);
}

void TcpTransportLayer::sendAndWait(unsigned, const Bytes& request, knx::AbstractFormatter& matcher, int timeoutMs,
    unsigned repetitions)
{
    sendAndWait(request, matcher, timeoutMs, repetitions);
}

void TcpTransportLayer::sendDataRequest(const Bytes& request, uint8_t)
{
    // Returns once the frame is handed down; an exception from the socket layer goes straight to
    // the caller, without a repetition.
    send(request);
}

} // namespace access
} // namespace lumora
