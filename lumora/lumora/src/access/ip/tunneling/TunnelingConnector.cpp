/*
 * Supplies the tunnelling frames for the connection machinery of the base class, which calls the
 * create hooks to connect, send and acknowledge, and the onRcvd hooks on the receive thread.
 * Feature reads and writes take their own path: sendFeatureRequest sends on the caller's thread
 * and picks the answer out of a scoped receive queue, then readFeature or writeFeature judges the
 * return code. Layer and requested address only take effect in a connect request, so setLayer has
 * to reconnect a live connection. The assigned tunnel address is parsed from the connect response
 * data that the base keeps.
 */
#include "access/ip/tunneling/TunnelingConnector.h"

#include "access/core/AccessException.h"
#include "access/ip/tunneling/details/KnxNetIpResponseWaiter.h"
#include "access/ip/tunneling/details/KnxNetIpTransportLayer.h"
#include "connector/ScopedQueueConnectorRxQueue.h"
#include "frame/knxnetip/KnxNetIpFrame.h"
#include "frame/knxnetip/body/TunnelingFeatureBody.h"
#include "knx/KnxTexts.h"
#include "knxnetip-formats/KnxNetIpFrames.h"
#include "utility/ExceptionText.h"
#include "utility/ValueText.h"

#include <Poco/Format.h>

namespace lumora {
namespace access {

namespace {

Poco::Logger& tunnelingLogger()
{
    // Looked up once; the initialisation of a local static is thread-safe, so the receive thread
    // and callers may both arrive here first.
    static Poco::Logger& logger = Poco::Logger::get("lumora.access.TunnelingConnector");
    return logger;
}

const int FEATURE_RESPONSE_TIMEOUT_MS = 1000;

} // namespace

std::string getFeatureIdText(uint8_t featureId)
{
    static const char* const TEXTS[] = {"SuppEmiType", "DevDesc", "ConnState", "ManCode", "EmiType",
        "InterfaceIndividualAddress", "MaxApduLength", "EnableFeatureInfo"};
    // Ids start at 1, the table at 0: id 6 reads TEXTS[5], "InterfaceIndividualAddress", while 0
    // and 9 give "Unknown".
    return featureId >= 1 && featureId <= 8 ? TEXTS[featureId - 1] : "Unknown";
}

TunnelingConnector::TunnelingConnector() :
    _layer(1),
    _requestedIndividualAddress(0)
{
}

TunnelingConnector::~TunnelingConnector()
{
    try
    {
        // Tests open, not connected: a connection the server ended leaves the connector open, and
        // it still has to be closed.
        if (isOpen())
            close();
    }
    catch (...)
    {
        // Of any kind: one that left this destructor would end the program.
        utility::logCaught(tunnelingLogger(), "Closing the tunnelling connection on destruction");
    }
    // A heartbeat ending the connection, or the receive thread, may be
    // calling this object's hooks: they end before this part goes.
    stopCallbackThreads();
}

uint8_t TunnelingConnector::toCriKnxLayer(uint32_t layer)
{
    switch (layer)
    {
    case 1:
        return 0x02; // TUNNEL_LINKLAYER
    case 2:
        return 0x80; // TUNNEL_BUSMONITOR
    case 4:
        return 0x04; // TUNNEL_RAW
    default:
        // Raised while the connect request is being built, so a layer without a mapping is noticed
        // on connecting, not when it is stored.
        throw UnsupportedLayerException(0x1005);
    }
}

void TunnelingConnector::createConnectRequest(Bytes& out)
{
    // Address 0 means no wish. Only the extended request has a field for an address, so any other
    // value needs that frame type.
    if (_requestedIndividualAddress == 0)
    {
        knx::TunnelingConnectRequestFrame frame;
        // Control and data endpoint are filled alike, because both kinds of traffic use the one
        // socket of this connection.
        fillLocalHpai(frame.getBody().getControlEndpoint());
        fillLocalHpai(frame.getBody().getDataEndpoint());
        frame.getBody().getCri().setKnxLayer(toCriKnxLayer(_layer));
        knx::writeTo(frame, out);
    }
    else
    {
        knx::ExtendedTunnelingConnectRequestFrame frame;
        fillLocalHpai(frame.getBody().getControlEndpoint());
        fillLocalHpai(frame.getBody().getDataEndpoint());
        frame.getBody().getCri().setKnxLayer(toCriKnxLayer(_layer));
        frame.getBody().getCri().setIndividualAddress(_requestedIndividualAddress);
        knx::writeTo(frame, out);
    }
}

void TunnelingConnector::createDataRequest(Bytes& out, const Bytes& cemi, uint8_t channelId, uint8_t sequenceCounter)
{
    knx::TunnelingRequestFrame frame;
    setupDataRequestBody(frame.getBody(), cemi, channelId, sequenceCounter);
    knx::writeTo(frame, out);
}

void TunnelingConnector::createDataAck(Bytes& out, uint8_t channelId, uint8_t sequenceCounter)
{
    knx::TunnelingAckFrame frame;
    setupDataAckBody(frame.getBody(), channelId, sequenceCounter);
    knx::writeTo(frame, out);
}

void TunnelingConnector::onRcvdTunnelingRequest(const Bytes& datagram)
{
    knx::TunnelingRequestFrame frame;
    // Sequence check, acknowledgement and delivery happen inside receiveDataRequest; only a
    // request that could not be read properly is left to log here.
    if (!receiveDataRequest(frame, frame.getBody(), datagram))
        tunnelingLogger().warning(Poco::format("Rcvd invalid Tunneling Request %s", utility::toHexString(datagram)));
}

// Only the acknowledgement is done here. The content is read elsewhere, from the queued or
// signalled packet: sendFeatureRequest takes the response, the port's packet handler the feature
// info.
void TunnelingConnector::onRcvdTunnelingFeature(const Bytes& datagram)
{
    frame::knxnetip::KnxNetIpFrame frame(datagram);
    frame::AbstractProtocolFrame bodyBytes = frame.getBody();
    frame::knxnetip::TunnelingFeatureBody body(bodyBytes.getData(), bodyBytes.size(), true);
    frame::knxnetip::ConnectionHeader header = body.getConnectionHeader();
    // Must come before the sequence rule, otherwise a frame for another channel could advance this
    // connection's receive counter.
    if (header.getCommunicationChannelId() != getChannelId())
    {
        tunnelingLogger().warning("Received Tunneling feature with invalid channel id");
        return;
    }
    // Over TCP there are no acknowledgements to send. The result is ignored because nothing is
    // delivered from here, so a repetition needs no special treatment.
    if (getHostProtocol() == knx::Hpai::IPV4_UDP)
        acknowledgeInSequence(header.getSequenceCounter());
}

void TunnelingConnector::sendFeatureRequest(uint16_t serviceType, frame::knxnetip::TunnelingFeatureBody& body,
    frame::knxnetip::KnxNetIpFrame& response)
{
    // Created before the request goes out: the response arrives on the receive thread and could
    // otherwise be there before anyone listens.
    connector::ScopedQueueConnectorRxQueue queue(*this);
    std::shared_ptr<KnxNetIpTransportLayer> transport = transportLayer();
    frame::knxnetip::ConnectionHeader header = body.getConnectionHeader();
    // Channel and counter have to be in the body before the request frame is composed from it
    // below.
    header.setCommunicationChannelId(getChannelId());
    header.setSequenceCounter(transport->getSendSequenceCounter());
    const frame::knxnetip::KnxNetIpFrame request(serviceType, body);
    transport->sendDataRequest(request.getVector(), getChannelId());
    KnxNetIpResponseWaiter waiter{queue, response, knx::TUNNELLING_FEATURE_RESPONSE};
    try
    {
        waitForKnxNetIpResponse(waiter, FEATURE_RESPONSE_TIMEOUT_MS);
    }
    catch (const Poco::TimeoutException&)
    {
        // Callers see the telegram exception with its error code instead of the bare Poco
        // time-out.
        throw TelegramTimeoutException("TUNNELLING_FEATURE_RESPONSE", 0x1017);
    }
    frame::AbstractProtocolFrame responseBytes = response.getBody();
    frame::knxnetip::TunnelingFeatureBody responseBody(responseBytes.getData(), responseBytes.size(), true);
    // The waiter is given only the service type, so a response to a different feature can get this
    // far and is refused here.
    if (responseBody.getFeatureId() != body.getFeatureId())
        throw InvalidTelegramException("Unexpected Feature Response", 0x1016);
}

std::vector<uint8_t> TunnelingConnector::readFeature(uint8_t featureId)
{
    frame::knxnetip::TunnelingFeatureBody body;
    body.setFeatureId(featureId);
    frame::knxnetip::KnxNetIpFrame response;
    sendFeatureRequest(knx::TUNNELLING_FEATURE_GET, body, response);
    frame::AbstractProtocolFrame responseBytes = response.getBody();
    frame::knxnetip::TunnelingFeatureBody responseBody(responseBytes.getData(), responseBytes.size(), true);
    // Return code 0 is success; the value is only handed out after this check.
    if (responseBody.getReturnCode() != 0)
        throw InvalidTelegramException(Poco::format("Read feature failed (%s): %s", getFeatureIdText(featureId),
                                           knx::getReturnCodeText(responseBody.getReturnCode())),
            0x1016);
    return responseBody.getFeatureValue();
}

void TunnelingConnector::writeFeature(uint8_t featureId, const std::vector<uint8_t>& value)
{
    // The body needs 6 bytes besides the value, so a two-byte individual address gives a body of 8
    // bytes.
    frame::knxnetip::TunnelingFeatureBody body(static_cast<uint32_t>(value.size() + 6));
    body.setFeatureId(featureId);
    body.setFeatureValue(value);
    frame::knxnetip::KnxNetIpFrame response;
    sendFeatureRequest(knx::TUNNELLING_FEATURE_SET, body, response);
    frame::AbstractProtocolFrame responseBytes = response.getBody();
    frame::knxnetip::TunnelingFeatureBody responseBody(responseBytes.getData(), responseBytes.size(), true);
    if (responseBody.getReturnCode() != 0)
        throw Poco::Exception(Poco::format("Write feature failed (%s): Negative response: %s",
            getFeatureIdText(featureId), knx::getReturnCodeText(responseBody.getReturnCode())));
}

void TunnelingConnector::setLayer(uint32_t layer)
{
    const uint32_t previous = _layer;
    if (layer == previous)
        return;
    // Stored before reconnecting, because createConnectRequest reads the layer from this member.
    _layer = layer;
    if (!isConnected())
        return;
    try
    {
        disconnect();
        connect();
    }
    catch (...)
    {
        // The old connection may already be gone here. Restoring the layer makes the next open ask
        // for the earlier one again, and the events tell listeners that the connection ended.
        _layer = previous;
        notifyEvent(EVENT_TERMINATED);
        notifyEvent(EVENT_CLOSED);
        throw;
    }
}

uint16_t TunnelingConnector::getTunnelIndividualAddress() const
{
    // Stays empty when the data could be read but is not a valid CRD; a read error adds its text
    // to the message. Both cases end in the same exception.
    std::string cause;
    try
    {
        knx::TunnelingCRD crd;
        knx::readFrom(crd, getConnectResponseData());
        if (crd.isValid())
            return crd.getIndividualAddress();
    }
    catch (const Poco::Exception& e)
    {
        cause = e.displayText();
    }
    const std::string text = "The tunnel individual address could not extract from the CRD";
    throw AccessPortException(cause.empty() ? text : text + ": " + cause, 0x1000);
}

} // namespace access
} // namespace lumora
