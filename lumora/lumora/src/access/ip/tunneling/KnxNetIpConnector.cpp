/*
 * Runs one KNXnet/IP connection over UDP or TCP, optionally inside a secure session. Opening links
 * socket, security and transport layers into a chain, then sends a connect request and keeps the
 * channel id that later exchanges carry. Callers, the receive thread and the heartbeat timer's
 * thread share this state: a semaphore admits one request at a time, and a mutex guards the layer
 * pointers. Received frames are dispatched by service type, with data requests checked for channel
 * and, on UDP, sequence. A failed transmission or heartbeat ends in terminate, which keeps the
 * layers so that a later transmission can connect again.
 */
#include "access/ip/tunneling/KnxNetIpConnector.h"

#include "access/core/AccessException.h"
#include "access/core/KnxPacket.h"
#include "access/ip/tunneling/details/KnxNetIpSecurityLayer.h"
#include "access/ip/tunneling/details/KnxNetIpTransportLayer.h"
#include "access/ip/tunneling/details/TcpSocketLayer.h"
#include "access/ip/tunneling/details/UdpSocketLayer.h"
#include "knxnetip-formats/KnxNetIpFrames.h"
#include "utility/ExceptionText.h"
#include "utility/ValueText.h"

#include <Poco/Format.h>
#include <Poco/Timestamp.h>

namespace lumora {
namespace access {

namespace {

// Ages in microseconds, like now(): 2.5 s since the last reception and 60 s since the last
// successful heartbeat.
const int64_t RECEPTION_AGE_US = 2500000;
const int64_t HEARTBEAT_AGE_US = 60000000;
const uint8_t E_NO_ERROR = 0x00;
const uint8_t E_CONNECTION_ID = 0x21;
const uint8_t E_KNX_CONNECTION = 0x27;

/// The CONNECT exchange's matcher: the negative form is parsed first, then the
/// positive one on the same bytes; whichever parsed is the response.
class ConnectFormatter : public knx::AbstractFormatter
{
public:
    int size() const override { return positiveParsed ? positive.size() : negative.size(); }
    bool isValid() const override { return positiveParsed ? positive.isValid() : negative.isValid(); }
    void reset() override
    {
        positive.reset();
        negative.reset();
    }
    int read(const knx::Buffer& buffer) override
    {
        // Stands outside the try, so an exception from the negative form passes on to the caller,
        // while one from the positive form merely selects the negative result.
        const int negativeCount = negative.readBuffer(buffer);
        try
        {
            const int positiveCount = positive.readBuffer(buffer);
            positiveParsed = true;
            return positiveCount;
        }
        catch (const Poco::Exception&)
        {
            positiveParsed = false;
            return negativeCount;
        }
    }
    int write(knx::Buffer& buffer) override
    {
        return positiveParsed ? positive.writeBuffer(buffer) : negative.writeBuffer(buffer);
    }

    uint8_t channelId() const
    {
        return positiveParsed ? positive.getBody().getChannelId() : negative.getBody().getChannelId();
    }
    uint8_t status() const { return positiveParsed ? positive.getBody().getStatus() : negative.getBody().getStatus(); }

    bool positiveParsed = true;
    knx::GenericPositiveConnectResponseFrame positive;
    knx::NegativeConnectResponseFrame negative;
};

} // namespace

/// Holds the binary request semaphore for a scope.
class KnxNetIpConnector::RequestLock
{
public:
    // Blocks without a timeout until the holder releases. The semaphore is not recursive: code
    // that holds it must not call connect or sendRequest, which take it themselves.
    explicit RequestLock(Poco::Semaphore& semaphore) :
        _semaphore(semaphore)
    {
        _semaphore.wait();
    }
    ~RequestLock() { _semaphore.set(); }

private:
    Poco::Semaphore& _semaphore;
};

// Lets 0x27 pass as well as 0x00, because it concerns the bus behind the interface and not the
// channel; doKeepAlive reports it as a bus event. Any other status, such as 0x21, goes to
// checkKnxNetIpStatus.
void checkConnectionStatus(uint8_t status)
{
    if (status != E_NO_ERROR && status != E_KNX_CONNECTION)
        checkKnxNetIpStatus(status);
}

KnxNetIpConnector::KnxNetIpConnector() :
    _requestLock(1, 1),
    _heartbeatTimer(HEARTBEAT_PERIOD_MS, HEARTBEAT_PERIOD_MS),
    _port(3671),
    _hostProtocol(knx::Hpai::IPV4_UDP),
    _natMode(false),
    _secure(false),
    _connected(false),
    _channelId(0),
    _receiveSequenceCounter(0),
    _lastReception(Poco::Timestamp().epochMicroseconds()),
    _lastHeartbeat(Poco::Timestamp().epochMicroseconds()),
    _userId(0),
    _coreVersion(0),
    _secureKeepAlivePeriodMs(KnxNetIpSecurityLayer::KEEP_ALIVE_PERIOD_MS),
    _secureResponseTimeoutMs(KnxNetIpSecurityLayer::SESSION_TIMEOUT_MS)
{
}

KnxNetIpConnector::~KnxNetIpConnector()
{
    // The subclasses closed the connection and stopped both threads; again
    // here, so that no callback runs when the members go whatever the
    // subclass did.
    stopCallbackThreads();
    releaseLayers();
}

Poco::Logger& KnxNetIpConnector::logger()
{
    static Poco::Logger& logger = Poco::Logger::get("lumora.access.KnxNetIpConnector");
    return logger;
}

int64_t KnxNetIpConnector::now() const
{
    return Poco::Timestamp().epochMicroseconds();
}

std::string KnxNetIpConnector::getDescription() const
{
    return "";
}

// The values are stored before open because openImpl reads them when it creates the layers.
void KnxNetIpConnector::setConnectionParameters(const std::string& localAddress, const std::string& remoteAddress,
    uint16_t port, uint8_t hostProtocol, bool natMode)
{
    storeConnectionParameters(localAddress, remoteAddress, port, hostProtocol, natMode);
    open();
}

// Takes effect at the next openImpl, which hands both times to the new security layer. The layer
// of a connection that is already open is not touched.
void KnxNetIpConnector::setSecureSessionTimes(long keepAlivePeriodMs, int responseTimeoutMs)
{
    _secureKeepAlivePeriodMs = keepAlivePeriodMs;
    _secureResponseTimeoutMs = responseTimeoutMs;
}

void KnxNetIpConnector::storeConnectionParameters(const std::string& localAddress, const std::string& remoteAddress,
    uint16_t port, uint8_t hostProtocol, bool natMode)
{
    _localAddress = localAddress;
    _remoteAddress = remoteAddress;
    _port = port;
    _hostProtocol = hostProtocol;
    _natMode = natMode;
}

// Returns a copy made under the mutex that connect holds while it replaces the data.
KnxNetIpConnector::Bytes KnxNetIpConnector::getConnectResponseData() const
{
    Poco::FastMutex::ScopedLock lock(_layerMutex);
    return _connectResponseData;
}

uint8_t KnxNetIpConnector::getSendSequenceCounter() const
{
    return transportLayer()->getSendSequenceCounter();
}

// Hands out shared ownership, so the layer outlives a releaseLayers on another thread for as long
// as the caller uses it. Throws before openImpl has stored the layers and after they are released.
std::shared_ptr<KnxNetIpTransportLayer> KnxNetIpConnector::transportLayer() const
{
    Poco::FastMutex::ScopedLock lock(_layerMutex);
    if (!_transportLayer)
        throw Poco::IllegalStateException("KNXnet/IP connection has no layers");
    return _transportLayer;
}

std::shared_ptr<KnxNetIpSocketLayer> KnxNetIpConnector::socketLayer() const
{
    Poco::FastMutex::ScopedLock lock(_layerMutex);
    if (!_socketLayer)
        throw Poco::IllegalStateException("KNXnet/IP connection has no layers");
    return _socketLayer;
}

// Returns null instead of throwing when there is none, since a connection without a secure session
// is a normal case. Callers test the result.
std::shared_ptr<KnxNetIpSecurityLayer> KnxNetIpConnector::securityLayer() const
{
    Poco::FastMutex::ScopedLock lock(_layerMutex);
    return _securityLayer;
}

// Drops the connector's own references only. It can be repeated without effect, as happens when
// the destructor follows a close.
void KnxNetIpConnector::releaseLayers()
{
    Poco::FastMutex::ScopedLock lock(_layerMutex);
    _securityLayer.reset();
    _transportLayer.reset();
    _socketLayer.reset();
}

void KnxNetIpConnector::open()
{
    Connector::open();
    // A channel ended by terminate or by the device leaves the layers in place, so connect alone
    // can bring it back.
    if (!isConnected())
    {
        notifyEvent(EVENT_OPENING);
        connect();
        notifyEvent(EVENT_OPENED);
    }
}

void KnxNetIpConnector::openImpl()
{
    // rxImpl picks up the socket layer on each call, so a receive thread from an earlier
    // connection has to be gone before new layers are stored.
    stopRxThread();
    try
    {
        std::shared_ptr<KnxNetIpSocketLayer> socket;
        std::shared_ptr<KnxNetIpTransportLayer> transport;
        // Every protocol code other than IPV4_UDP gets the TCP layers.
        if (_hostProtocol == knx::Hpai::IPV4_UDP)
        {
            socket = std::make_shared<UdpSocketLayer>(this, _localAddress, _remoteAddress, _port);
            transport = std::make_shared<UdpTransportLayer>(this);
        }
        else
        {
            socket = std::make_shared<TcpSocketLayer>(this, _localAddress, _remoteAddress, _port, CONNECT_TIMEOUT_MS);
            transport = std::make_shared<TcpTransportLayer>(this);
        }
        std::shared_ptr<KnxNetIpSecurityLayer> security;
        if (_secure)
        {
            security = std::make_shared<KnxNetIpSecurityLayer>(this);
            security->setSessionTimes(_secureKeepAlivePeriodMs, _secureResponseTimeoutMs);
            security->setKeepAliveHook(_secureKeepAliveHook);
            // The security layer sits between the other two, so the transport layer is linked to
            // it and not to the socket directly.
            KnxNetIpLayer::link(socket, security);
            KnxNetIpLayer::link(security, transport);
        }
        else
        {
            KnxNetIpLayer::link(socket, transport);
        }
        {
            // Published only after linking and under a single lock, so another thread sees either
            // the old set of layers or the complete new one.
            Poco::FastMutex::ScopedLock lock(_layerMutex);
            _socketLayer = socket;
            _securityLayer = security;
            _transportLayer = transport;
        }
        connect();
    }
    catch (...)
    {
        // connect may fail after it has started the receive thread, which is why the thread is
        // stopped here before the layers go.
        stopHeartbeat();
        stopRxThread();
        releaseLayers();
        throw;
    }
}

// Brings up the channel on layers that openImpl has stored, and throws IllegalStateException if
// there are none. The order is socket, receive thread, secure session, connect request. Also used
// by open and txImpl to connect again after the channel was lost.
void KnxNetIpConnector::connect()
{
    std::shared_ptr<KnxNetIpSocketLayer> socket = socketLayer();
    socket->open();
    // Clears the data endpoint that an earlier channel may have left; the connect response
    // supplies the new one.
    if (auto udp = std::dynamic_pointer_cast<UdpSocketLayer>(socket))
        udp->setDataEndpoint("0.0.0.0", 0);
    stopRxThread(); // a thread ended by a receive error must be joined first
    // Must run before the session opens and the request goes out, because responses reach the
    // waiting exchange through the receive thread.
    startRxThread(0);
    if (std::shared_ptr<KnxNetIpSecurityLayer> security = securityLayer())
    {
        security->setSerialNumber(_serialNumber);
        security->open(_userId, _passwordKey, _authenticationCodeKey);
    }
    ConnectFormatter response;
    {
        // Held for the exchange only. doKeepAlive at the end of this method takes the same
        // semaphore through sendRequest and would block for ever if it were still held.
        RequestLock lock(_requestLock);
        Bytes request;
        createConnectRequest(request);
        const unsigned repetitions = getPropertyOrDefault("transport.repetitions", 0).convert<unsigned>();
        transportLayer()->sendAndWait(KnxNetIpTransportLayer::CONNECT, request, response, CONNECT_TIMEOUT_MS,
            repetitions);
    }
    // Throws on a refusal before _connected is set, so a refused channel never counts as
    // connected.
    checkConnectionStatus(response.status());
    _channelId = response.channelId();
    {
        Poco::FastMutex::ScopedLock lock(_layerMutex);
        _connectResponseData = response.positive.getBody().getCrd();
    }
    if (auto udp = std::dynamic_pointer_cast<UdpSocketLayer>(socket))
    {
        knx::Hpai& data = response.positive.getBody().getDataEndpoint();
        // The negative form has no data endpoint to offer, so after such a response the cleared
        // one stays.
        if (response.positiveParsed)
            udp->setDataEndpoint(data.getIpAddress().toString(), data.getPort());
    }
    {
        // Each channel counts from 0 again. With a count of 5 left over, the device's first
        // request, number 0, would match neither 5 nor 4 and be dropped without an ack.
        Poco::FastMutex::ScopedLock lock(_receiveSequenceMutex);
        _receiveSequenceCounter = 0;
    }
    // Set before the heartbeat starts, because a tick that finds the connector unconnected stops
    // the timer.
    _connected = true;
    // Needed even after stopHeartbeat, which leaves the callback registered and the period at 0;
    // start would throw. stop waits for a running callback, so connect must not be called on the
    // heartbeat thread.
    _heartbeatTimer.stop();
    _heartbeatTimer.setPeriodicInterval(HEARTBEAT_PERIOD_MS);
    _heartbeatTimer.start(Poco::TimerCallback<KnxNetIpConnector>(*this, &KnxNetIpConnector::onHeartbeatTimer));
    // Back-dates both times. A response received just now looks 2.5 s old, and the last heartbeat
    // at least 60 s old, so the first timer tick sends a heartbeat at once unless one has
    // succeeded before.
    _lastReception -= RECEPTION_AGE_US;
    _lastHeartbeat -= HEARTBEAT_AGE_US;
    // Below core version 2 the state is requested immediately, not at the first tick. doKeepAlive
    // handles a Poco exception by terminating, so connect can return normally with the channel
    // already ended.
    if (_coreVersion < 2)
        doKeepAlive();
}

// Sets the period to 0 and returns without waiting, so the heartbeat callback itself can call it,
// directly or through terminate.
void KnxNetIpConnector::stopHeartbeat()
{
    _heartbeatTimer.restart(0);
}

// Unlike stopHeartbeat this waits for a running callback, so it must not be called on the
// heartbeat thread.
void KnxNetIpConnector::stopCallbackThreads()
{
    _heartbeatTimer.stop();
    stopRxThread();
}

void KnxNetIpConnector::fillLocalHpai(knx::Hpai& hpai)
{
    hpai.setHostProtocolCode(_hostProtocol);
    // With NAT or TCP the endpoint is sent as an empty address and port 0, which in KNXnet/IP asks
    // the server to answer to wherever the request came from. Otherwise the port comes from the
    // socket layer, so that layer must exist and be open.
    if (_natMode || _hostProtocol == knx::Hpai::IPV4_TCP)
    {
        hpai.setIpAddress(Ipv4Address());
        hpai.setPort(0);
    }
    else
    {
        hpai.setIpAddress(_localAddress);
        hpai.setPort(socketLayer()->getLocalPort());
    }
}

void KnxNetIpConnector::onHeartbeatTimer(Poco::Timer&)
{
    if (!isConnected())
    {
        stopHeartbeat();
        return;
    }
    const int64_t time = now();
    const bool heartbeatOld = time - _lastHeartbeat >= HEARTBEAT_AGE_US;
    const bool receptionOld = time - _lastReception >= RECEPTION_AGE_US;
    // After 3 s of silence a UDP connection is polled even if the last heartbeat was 10 s ago. TCP
    // ignores silence and is polled only once the last successful heartbeat is 60 s old.
    if (heartbeatOld || (_hostProtocol != knx::Hpai::IPV4_TCP && receptionOld))
        doKeepAlive();
}

// Holds the semaphore for the whole exchange, repetitions included, so other senders wait that
// long. The response ends up in matcher. Without properties set, the timeout is 500 ms and nothing
// is repeated.
void KnxNetIpConnector::sendRequest(unsigned kind, knx::AbstractFormatter& request, knx::AbstractFormatter& matcher)
{
    RequestLock lock(_requestLock);
    Bytes bytes;
    knx::writeTo(request, bytes);
    const unsigned repetitions = getPropertyOrDefault("transport.repetitions", 0).convert<unsigned>();
    const int timeout = getPropertyOrDefault("transport.acktimeout", 500).convert<int>();
    transportLayer()->sendAndWait(kind, bytes, matcher, timeout, repetitions);
}

void KnxNetIpConnector::doKeepAlive()
{
    try
    {
        knx::ConnectionStateRequestFrame request;
        request.getBody().setChannelId(_channelId);
        fillLocalHpai(request.getBody().getControlEndpoint());
        knx::ChannelIdValidator<knx::ConnectionStateResponseFrame> response(_channelId);
        sendRequest(KnxNetIpTransportLayer::CONNECTIONSTATE, request, response);
        // 0x00 and 0x27 both count as a living connection and renew the heartbeat time; only the
        // reported bus event differs. An exception raised for another status lands in the catch
        // below and ends the connection.
        const uint8_t status = response.getBody().getStatus();
        if (status == E_NO_ERROR)
            notifyEvent(EVENT_KNX_BUS_CONNECTED);
        else if (status == E_KNX_CONNECTION)
            notifyEvent(EVENT_KNX_BUS_DISCONNECTED);
        else
            checkKnxNetIpStatus(status);
        _lastHeartbeat = now();
    }
    catch (const Poco::Exception& e)
    {
        logger().error(Poco::format("Error doKeepAlive %s (channel id %u)", e.displayText(),
            static_cast<unsigned>(_channelId)));
        terminate();
    }
}

void KnxNetIpConnector::disconnect()
{
    // The exchange lets just one caller through when heartbeat, sender and idle timer end the
    // connection together; the others return at once, without waiting for it to finish. The flag
    // stays false on failure, so the request is not sent a second time.
    if (!_connected.exchange(false))
        return;
    std::shared_ptr<KnxNetIpSecurityLayer> security = securityLayer();
    try
    {
        stopHeartbeat();
        knx::DisconnectRequestFrame request;
        request.getBody().setChannelId(_channelId);
        fillLocalHpai(request.getBody().getControlEndpoint());
        knx::ChannelIdValidator<knx::DisconnectResponseFrame> response(_channelId);
        sendRequest(KnxNetIpTransportLayer::DISCONNECT, request, response);
        checkConnectionStatus(response.getBody().getStatus());
        // Moved out first: a close that fails is not tried a second time below.
        if (std::shared_ptr<KnxNetIpSecurityLayer> closing = std::move(security))
            closing->close();
        // The receive thread is needed until the disconnect response has arrived and the session
        // is closed, so it stops only now, ahead of the socket.
        stopRxThread();
        socketLayer()->close();
    }
    catch (...)
    {
        // Of any kind: terminate swallows what passes on from here, and its
        // callers (heartbeat, failed transmission, inactivity) do not look
        // at its result, so this line is all that tells of it.
        logger().warning(
            Poco::format("disconnect, The connection could not disconnect. (%s)", utility::currentExceptionText()));
        // The session ends with the connection even when the server did not
        // answer, or its keep-alive would go on to a server that is gone.
        if (security)
            closeSecureSession(*security);
        throw;
    }
}

// Never throws. In disconnect an exception from here would replace the one being rethrown, and in
// onRcvdDisconnectRequest it would keep the closing events from being sent.
void KnxNetIpConnector::closeSecureSession(KnxNetIpSecurityLayer& security)
{
    try
    {
        security.close();
    }
    catch (...)
    {
        logger().warning("Closing the secure session failed: " + utility::currentExceptionText());
    }
}

// Ends the channel without throwing and reports all three closing events whether or not the
// disconnect succeeded; the result is false if it threw. The layers are not released, so txImpl
// can connect over them again.
bool KnxNetIpConnector::terminate()
{
    notifyEvent(EVENT_CLOSING);
    bool disconnected = true;
    try
    {
        disconnect();
    }
    catch (...)
    {
        // disconnect logged it, whatever its kind.
        disconnected = false;
    }
    notifyEvent(EVENT_TERMINATED);
    notifyEvent(EVENT_CLOSED);
    return disconnected;
}

void KnxNetIpConnector::closeImpl()
{
    try
    {
        disconnect();
    }
    catch (...)
    {
        // disconnect may have thrown before it reached its own stopRxThread.
        stopRxThread();
        releaseLayers();
        throw;
    }
    // Repeated here because disconnect returns early when the channel has already ended, for
    // instance after a disconnect request from the device, which leaves the receive thread
    // running.
    stopRxThread();
    releaseLayers();
    QueueConnector::closeImpl();
}

void KnxNetIpConnector::txImpl(connector::Packet::Ptr packet)
{
    try
    {
        // Connects on demand when the channel was lost. connect is virtual, so a subclass's
        // version runs, including the idle timer start in DeviceConfigurationConnector.
        if (!isConnected())
        {
            notifyEvent(EVENT_OPENING);
            connect();
            notifyEvent(EVENT_OPENED);
        }
        // Taken only after connect, which needs the semaphore itself. The sequence counter is read
        // and the request sent under this one lock, so no other transmission can pick the same
        // number in between.
        RequestLock lock(_requestLock);
        KnxPacket::Ptr knxPacket = connector::castPacket<KnxPacket>(packet, true);
        std::shared_ptr<KnxNetIpTransportLayer> transport = transportLayer();
        Bytes request;
        createDataRequest(request, knxPacket->getBuffer(), _channelId, transport->getSendSequenceCounter());
        transport->sendDataRequest(request, _channelId);
    }
    catch (const Poco::Exception& e)
    {
        logger().information(Poco::format("Error in txImpl, %s", e.displayText()));
        // The lock was released when the exception left the try block, so the disconnect request
        // that terminate sends can take it. The caller still gets the original error.
        terminate();
        throw;
    }
}

void KnxNetIpConnector::rxImpl()
{
    // A copy is taken so that the mutex is not held while waiting for packets; other threads need
    // it to reach the layers.
    std::shared_ptr<KnxNetIpSocketLayer> socket;
    {
        Poco::FastMutex::ScopedLock lock(_layerMutex);
        socket = _socketLayer;
    }
    if (!socket)
        return;
    // A TimeoutException just means that nothing arrived and is ignored. Any other Poco exception
    // terminates the socket layer and is passed on.
    try
    {
        std::vector<connector::Packet::Ptr> packets;
        // Marks the time only when receivePackets returns true, so an empty read does not hide
        // silence from the heartbeat check.
        if (socket->receivePackets(packets))
            _lastReception = now();
        for (const auto& packet : packets)
            socket->receive(packet);
    }
    catch (const Poco::TimeoutException&)
    {
    }
    catch (const Poco::Exception& e)
    {
        logger().information(Poco::format("Error in rxImpl, %s", e.displayText()));
        socket->terminate();
        throw;
    }
}

// Logs Poco exceptions from parsing or from a handler and drops the frame, so one bad frame does
// not disturb the layer that delivered it.
void KnxNetIpConnector::onRcvdKnxNetIpFrame(const connector::Packet::Ptr& packet)
{
    const Bytes& datagram = packet->getBuffer();
    try
    {
        knx::KnxNetIpHeader header;
        if (!knx::readValid(header, datagram))
        {
            logger().warning(Poco::format("Invalid KNXnet/IP header %s", utility::toHexString(datagram)));
            return;
        }
        switch (header.getServiceType())
        {
        case knx::DESCRIPTION_RESPONSE:
        case knx::CONNECT_RESPONSE:
        case knx::CONNECTIONSTATE_RESPONSE:
        case knx::DISCONNECT_RESPONSE:
        case knx::DEVICE_CONFIGURATION_ACK:
        case knx::TUNNELLING_ACK:
            break; // taken from the scoped receive queues by the waiting exchange
        case knx::DISCONNECT_REQUEST:
            onRcvdDisconnectRequest(datagram);
            break;
        case knx::DEVICE_CONFIGURATION_REQUEST:
            onRcvdDeviceConfigurationRequest(datagram);
            break;
        case knx::TUNNELLING_REQUEST:
            onRcvdTunnelingRequest(datagram);
            break;
        case knx::TUNNELLING_FEATURE_RESPONSE:
        case knx::TUNNELLING_FEATURE_INFO:
            onRcvdTunnelingFeature(datagram);
            break;
        default:
            logger().warning(Poco::format("Received unexpected frame %u", static_cast<unsigned>(header.getServiceType())));
        }
    }
    catch (const Poco::Exception& e)
    {
        logger().warning(Poco::format("onRcvdKnxNetIpFrame %s", e.displayText()));
    }
}

// Answers a disconnect request that came from the device. It does not use disconnect, which would
// send a request of its own and wait for the response.
void KnxNetIpConnector::onRcvdDisconnectRequest(const Bytes& datagram)
{
    knx::DisconnectRequestFrame request;
    if (!knx::readValid(request, datagram))
    {
        logger().warning("Received invalid disconnect request");
        return;
    }
    const uint8_t channelId = request.getBody().getChannelId();
    if (channelId != _channelId)
    {
        logger().warning("Received disconnect request with invalid channel id");
        // A foreign channel id is answered with 0x21, and the own channel stays up.
        sendDisconnectResponse(channelId, E_CONNECTION_ID);
        return;
    }
    logger().warning("The KNXNet/IP device has closed the connection");
    notifyEvent(EVENT_CLOSING);
    stopHeartbeat();
    // Sent while the secure session is still open, since the response travels through the same
    // layers.
    sendDisconnectResponse(channelId, E_NO_ERROR);
    // From here on disconnect returns at once, so no request goes to a device that has already
    // closed the channel.
    _connected = false;
    if (std::shared_ptr<KnxNetIpSecurityLayer> security = securityLayer())
        closeSecureSession(*security);
    notifyEvent(EVENT_TERMINATED);
    notifyEvent(EVENT_CLOSED);
}

void KnxNetIpConnector::sendDisconnectResponse(uint8_t channelId, uint8_t status)
{
    logger().information(Poco::format("sendDisconnectResponse (Id: %u)", static_cast<unsigned>(channelId)));
    knx::DisconnectResponseFrame response;
    response.getBody().setChannelId(channelId);
    response.getBody().setStatus(status);
    Bytes bytes;
    knx::writeTo(response, bytes);
    transportLayer()->send(bytes);
}

// Returns true only for a request that should be delivered. With 5 expected, 5 is acknowledged and
// delivered; 4 is a repetition whose ack was probably lost, so it is acknowledged again but not
// delivered twice; 7 gets no ack at all.
bool KnxNetIpConnector::acknowledgeInSequence(uint8_t sequenceCounter)
{
    Poco::FastMutex::ScopedLock lock(_receiveSequenceMutex);
    const uint8_t expected = _receiveSequenceCounter;
    // The casts keep the count in 8 bits: with 0 expected the previous number is 255, and after
    // 255 the next expected one is 0.
    const uint8_t previous = static_cast<uint8_t>(expected - 1);
    if (sequenceCounter == expected)
    {
        // Sent before the counter moves on. If sending throws, the count stays, and the device's
        // repetition is still taken as new.
        sendDataAck(expected);
        _receiveSequenceCounter = static_cast<uint8_t>(expected + 1);
        return true;
    }
    if (sequenceCounter == previous)
    {
        logger().warning(Poco::format("Repeat data ack. (%u)", static_cast<unsigned>(sequenceCounter)));
        sendDataAck(previous);
    }
    else
    {
        logger().warning(Poco::format("Received data request with invalid sequence counter id. (%u)",
            static_cast<unsigned>(sequenceCounter)));
    }
    return false;
}

void KnxNetIpConnector::onRcvdDataRequest(const Bytes& cemi, uint8_t channelId, uint8_t sequenceCounter)
{
    if (channelId != _channelId)
    {
        logger().warning("Received data request with invalid channel id");
        return;
    }
    // Sequence check and ack apply to UDP only; over TCP each request for this channel is
    // delivered directly.
    if (_hostProtocol == knx::Hpai::IPV4_UDP && !acknowledgeInSequence(sequenceCounter))
        return;
    notifyRx(std::make_shared<KnxPacket>(cemi));
}

// body must refer to the body inside frame, because it is read only after frame has been parsed.
// False means that the datagram was unreadable; a wrong channel or sequence number still returns
// true.
bool KnxNetIpConnector::receiveDataRequest(knx::AbstractFormatter& frame, const knx::DataRequestBody& body,
    const Bytes& datagram)
{
    if (!knx::readValid(frame, datagram))
        return false;
    const knx::ConnectionHeader& header = body.getConnectionHeader();
    onRcvdDataRequest(body.getData(), header.getChannelId(), header.getSequenceCounter());
    return true;
}

void KnxNetIpConnector::sendDataAck(uint8_t sequenceCounter)
{
    Bytes ack;
    // The subclass supplies the frame, as the ack's service type depends on the kind of
    // connection.
    createDataAck(ack, _channelId, sequenceCounter);
    transportLayer()->send(ack);
}

// This and the two handlers below do nothing by default, so a connection type that does not
// override one silently ignores those frames.
void KnxNetIpConnector::onRcvdTunnelingRequest(const Bytes&)
{
}

void KnxNetIpConnector::onRcvdTunnelingFeature(const Bytes&)
{
}

void KnxNetIpConnector::onRcvdDeviceConfigurationRequest(const Bytes&)
{
}

} // namespace access
} // namespace lumora
