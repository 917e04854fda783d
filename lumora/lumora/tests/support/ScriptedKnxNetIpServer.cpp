/*
 * One thread serves both transports: it polls UDP, accepts a TCP client when none is connected,
 * cuts the TCP stream into frames and passes each request to handle(). That records the request,
 * opens a wrapper if a session is open, and dispatches it to the session, authentication or plain
 * code. Replies pass through answer() and transmit(), which use _fromTcp and _wrapped to send them
 * back the way the request came. Frames a test sends on its own initiative go through
 * sendToClient() and follow the transport of the latest request.
 */
#include "support/ScriptedKnxNetIpServer.h"

#include <Poco/Net/NetException.h>

#include <chrono>

namespace lumora {
namespace test {

namespace {

using Bytes = ScriptedKnxNetIpServer::Bytes;
using Lock = std::lock_guard<std::recursive_mutex>;

// Used for the UDP and the TCP poll in turn, so an idle round lasts about 5 ms, or 10 ms with a
// TCP client. This also bounds how long the destructor waits for the thread.
const int POLL_US = 5000;

// The length field counts the 6-byte header as well: service 0x0954 with body 00 00 becomes 06 10
// 09 54 00 08 00 00.
Bytes frame(uint16_t service, const Bytes& body)
{
    const size_t total = body.size() + 6;
    Bytes bytes = {0x06, 0x10, static_cast<uint8_t>(service >> 8), static_cast<uint8_t>(service),
        static_cast<uint8_t>(total >> 8), static_cast<uint8_t>(total)};
    bytes.insert(bytes.end(), body.begin(), body.end());
    return bytes;
}

} // namespace

ScriptedKnxNetIpServer::ScriptedKnxNetIpServer(const std::string& address) :
    _address(address),
    _udp(Poco::Net::SocketAddress(address, 0)),
    _listener(Poco::Net::SocketAddress(address, 0)),
    _tcpConnected(false),
    _fromTcp(false),
    _wrapped(false),
    _serverSequence(0),
    _sessionOpen(false),
    _wrapperSequence(0),
    _stop(false)
{
    _thread = std::thread([this] { run(); });
}

ScriptedKnxNetIpServer::~ScriptedKnxNetIpServer()
{
    // The thread must have ended before the sockets close, since it polls all three without
    // holding the lock.
    _stop = true;
    _thread.join();
    _tcp.close();
    _listener.close();
    _udp.close();
}

uint16_t ScriptedKnxNetIpServer::serviceOf(const Bytes& frame)
{
    // A frame too short to hold a service type gives 0, which matches no case in handlePlain().
    return frame.size() >= 4 ? static_cast<uint16_t>((frame[2] << 8) | frame[3]) : 0;
}

void ScriptedKnxNetIpServer::configure(const std::function<void(Settings&)>& change)
{
    // Requests are handled under the same lock, so a request sees all the changes made by one call
    // or none of them.
    Lock lock(_mutex);
    change(_settings);
}

ScriptedKnxNetIpServer::Settings ScriptedKnxNetIpServer::settings() const
{
    Lock lock(_mutex);
    // This is a copy: altering it does not change the server, configure() does.
    return _settings;
}

void ScriptedKnxNetIpServer::setHandler(const Handler& handler)
{
    Lock lock(_mutex);
    _handler = handler;
}

std::vector<Bytes> ScriptedKnxNetIpServer::received() const
{
    Lock lock(_mutex);
    return _received;
}

std::vector<Bytes> ScriptedKnxNetIpServer::receivedRaw() const
{
    Lock lock(_mutex);
    return _receivedRaw;
}

std::size_t ScriptedKnxNetIpServer::count(uint16_t serviceType) const
{
    Lock lock(_mutex);
    std::size_t n = 0;
    for (const auto& request : _received)
        n += serviceOf(request) == serviceType ? 1 : 0;
    return n;
}

Bytes ScriptedKnxNetIpServer::waitFor(uint16_t serviceType, std::size_t n, int timeoutMs) const
{
    std::unique_lock<std::recursive_mutex> lock(_mutex);
    Bytes found;
    // Counting starts at the front of _received on every check, so n counts from the last
    // clearReceived(), not from this call: with one match already recorded, n = 2 needs just one
    // more. Call it from a test thread; in a handler it would hold up the thread that records
    // requests.
    _arrived.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
        std::size_t seen = 0;
        for (const auto& request : _received)
            if (serviceOf(request) == serviceType && ++seen == n)
            {
                found = request;
                return true;
            }
        return false;
    });
    return found;
}

void ScriptedKnxNetIpServer::clearReceived()
{
    Lock lock(_mutex);
    _received.clear();
    _receivedRaw.clear();
}

Bytes ScriptedKnxNetIpServer::sessionKey() const
{
    Lock lock(_mutex);
    return _sessionKey;
}

void ScriptedKnxNetIpServer::setServerSequence(uint64_t sequence)
{
    Lock lock(_mutex);
    // The next wrapper carries exactly this number. A new SESSION_REQUEST resets it to 0, so set
    // it after the session is open.
    _wrapperSequence = sequence;
}

void ScriptedKnxNetIpServer::run()
{
    while (!_stop)
    {
        try
        {
            if (_udp.poll(Poco::Timespan(0, POLL_US), Poco::Net::Socket::SELECT_READ))
            {
                Bytes buffer(1024);
                Poco::Net::SocketAddress sender;
                const int n = _udp.receiveFrom(buffer.data(), static_cast<int>(buffer.size()), sender);
                if (n > 0)
                {
                    buffer.resize(static_cast<size_t>(n));
                    // Held through the handler and the reply, so test threads cannot change
                    // settings or send in between.
                    Lock lock(_mutex);
                    _client = sender;
                    _fromTcp = false;
                    handle(buffer);
                }
            }
            // With a client connected, further connections wait in the listener until that client
            // is gone.
            if (!_tcpConnected && _listener.poll(Poco::Timespan(0, 0), Poco::Net::Socket::SELECT_READ))
            {
                Lock lock(_mutex);
                _tcp = _listener.acceptConnection();
                _tcpConnected = true;
                // Half a frame left over from the previous connection would shift the frame
                // boundaries of the new stream.
                _tcpPending.clear();
            }
            std::vector<Bytes> frames;
            if (_tcpConnected && receiveTcp(frames))
            {
                Lock lock(_mutex);
                _fromTcp = true;
                for (const auto& f : frames)
                    handle(f);
            }
        }
        catch (const Poco::Exception&)
        {
            // A client that went away; keep serving.
        }
    }
}

// One read may bring part of a frame or several, so bytes collect in _tcpPending and whole frames
// are cut off by their length field. With 20 bytes pending and a length of 16, one frame is handed
// out and 4 bytes stay for the next read. True means at least one whole frame.
bool ScriptedKnxNetIpServer::receiveTcp(std::vector<Bytes>& frames)
{
    if (!_tcp.poll(Poco::Timespan(0, POLL_US), Poco::Net::Socket::SELECT_READ))
        return false;
    uint8_t chunk[1024];
    const int n = _tcp.receiveBytes(chunk, sizeof chunk);
    // The end of the stream also arrives here after closeTcpConnection(). Clearing _tcpConnected
    // lets run() accept the next client.
    if (n <= 0)
    {
        Lock lock(_mutex);
        _tcp.close();
        _tcpConnected = false;
        return false;
    }
    _tcpPending.insert(_tcpPending.end(), chunk, chunk + n);
    while (_tcpPending.size() >= 6)
    {
        const size_t total = static_cast<size_t>((_tcpPending[4] << 8) | _tcpPending[5]);
        // Without the lower bound, a length of 0 would erase nothing and the loop would never end.
        if (total < 6 || _tcpPending.size() < total)
            break;
        frames.emplace_back(_tcpPending.begin(), _tcpPending.begin() + static_cast<long>(total));
        _tcpPending.erase(_tcpPending.begin(), _tcpPending.begin() + static_cast<long>(total));
    }
    return !frames.empty();
}

// The caller holds _mutex. Wrappers are recorded as they came in _receivedRaw, while _received
// gets the inner frame, which is what count() and waitFor() look at.
void ScriptedKnxNetIpServer::handle(const Bytes& datagram)
{
    _receivedRaw.push_back(datagram);
    const uint16_t service = serviceOf(datagram);
    _wrapped = false;
    // Before a session is open there is no key to unwrap with, so a wrapper is then recorded and
    // passed on like a plain frame.
    if (service == 0x0950 && _sessionOpen)
    {
        Bytes plain;
        try
        {
            plain = ServerCrypto::unwrap(_sessionKey, datagram);
        }
        catch (const std::exception&)
        {
            _arrived.notify_all();
            return; // a wrapper that does not verify is dropped
        }
        // Set only once unwrapping has succeeded; from here on answer() wraps the replies to this
        // request.
        _wrapped = true;
        _received.push_back(plain);
        _arrived.notify_all();
        if (serviceOf(plain) == 0x0953)
            handleAuthenticate(plain);
        else
            handlePlain(plain);
        return;
    }
    _received.push_back(datagram);
    _arrived.notify_all();
    // handleSessionRequest() does not consult _handler, unlike the other two paths.
    if (service == 0x0951)
        handleSessionRequest(datagram);
    else
        handlePlain(datagram);
}

Bytes ScriptedKnxNetIpServer::hpai() const
{
    // Keep the host address alive while its bytes are copied: addr() points
    // into it, and a temporary would be gone before the copy.
    const Poco::Net::IPAddress host = _udp.address().host();
    const auto* address = static_cast<const uint8_t*>(host.addr());
    const uint16_t port = _fromTcp ? tcpPort() : udpPort();
    Bytes bytes = {0x08, static_cast<uint8_t>(_fromTcp ? 0x02 : 0x01)};
    bytes.insert(bytes.end(), address, address + 4);
    bytes.push_back(static_cast<uint8_t>(port >> 8));
    bytes.push_back(static_cast<uint8_t>(port));
    return bytes;
}

void ScriptedKnxNetIpServer::handlePlain(const Bytes& request)
{
    // A handler that returns false can still shape the reply: the settings are read after it has
    // run, so a configure() call inside it applies to this request.
    if (_handler && _handler(request, *this))
        return;
    const Settings& s = _settings;
    const uint16_t service = serviceOf(request);
    switch (service)
    {
    case 0x0205: // CONNECT_REQUEST
    {
        // Statuses 0x00 and 0x27 get the full response with endpoint and CRD; any other gets the
        // channel and status alone.
        if (s.connectStatus != 0x00 && s.connectStatus != 0x27)
        {
            answer(frame(0x0206, {s.channelId, s.connectStatus}));
            break;
        }
        Bytes body = {s.channelId, s.connectStatus};
        const Bytes endpoint = hpai();
        body.insert(body.end(), endpoint.begin(), endpoint.end());
        Bytes crd = s.crd;
        if (crd.empty())
        {
            // Header (6) and two endpoints (8 each) fill bytes 0 to 21, so the connection request
            // information starts at 22 and its type is byte 23.
            const bool management = request.size() > 23 && request[23] == 0x03;
            crd = management ? Bytes{0x02, 0x03}
                             : Bytes{0x04, 0x04, static_cast<uint8_t>(s.tunnelAddress >> 8),
                                   static_cast<uint8_t>(s.tunnelAddress)};
        }
        body.insert(body.end(), crd.begin(), crd.end());
        // Each new connection counts from 0 again, so the next server request carries sequence 0.
        _serverSequence = 0;
        answer(frame(0x0206, body));
        break;
    }
    case 0x0207: // CONNECTIONSTATE_REQUEST
        if (s.answerConnectionState)
            answer(frame(0x0208, {request.size() > 6 ? request[6] : uint8_t(0), s.connectionStateStatus}));
        break;
    case 0x0209: // DISCONNECT_REQUEST
        answer(frame(0x020A, {request.size() > 6 ? request[6] : uint8_t(0), 0x00}));
        break;
    case 0x0420: // TUNNELLING_REQUEST
    case 0x0310: // DEVICE_CONFIGURATION_REQUEST
    {
        // Bytes 6 to 9 are the connection header, with the channel in 7 and the sequence in 8; the
        // cEMI frame starts at 10.
        if (!s.answerDataRequests || request.size() < 10)
            break;
        if (!_fromTcp)
            answer(frame(service == 0x0420 ? 0x0421 : 0x0311, {0x04, request[7], request[8], s.ackStatus}));
        // The confirmation repeats the request's cEMI with only the message code changed from 0x11
        // to 0x2E. It goes out after the acknowledgement and uses the server's own sequence
        // counter.
        if (s.confirm && service == 0x0420 && request.size() > 10 && request[10] == 0x11)
        {
            Bytes confirmation(request.begin() + 10, request.end());
            confirmation[0] = 0x2E;
            sendTunnelingRequest(confirmation);
        }
        break;
    }
    case 0x0422: // TUNNELLING_FEATURE_GET
    case 0x0424: // TUNNELLING_FEATURE_SET
    {
        if (request.size() < 11)
            break;
        if (!_fromTcp)
            answer(frame(0x0421, {0x04, request[7], request[8], 0x00}));
        // Over TCP the sequence byte is 0 and the counter does not advance. Over UDP the counter
        // is shared with sendTunnelingRequest() and wraps from 255 to 0.
        Bytes body = {0x04, s.channelId, _fromTcp ? uint8_t(0) : _serverSequence++, 0x00,
            s.featureResponseId ? s.featureResponseId : request[10], s.featureReturnCode};
        body.insert(body.end(), s.featureValue.begin(), s.featureValue.end());
        answer(frame(0x0423, body));
        break;
    }
    default:
        break;
    }
}

void ScriptedKnxNetIpServer::handleSessionRequest(const Bytes& request)
{
    // Header (6), endpoint (8) and public key (32) make 46 bytes, which puts the client's key at
    // bytes 14 to 45.
    if (!_settings.secure || !_settings.answerSessionRequest || request.size() < 6 + 8 + 32)
        return;
    _clientPublicKey.assign(request.begin() + 14, request.begin() + 46);
    _serverPrivateKey = ServerCrypto::randomBytes(32);
    const Bytes serverPublic = ServerCrypto::x25519PublicKey(_serverPrivateKey);
    _sessionKey = ServerCrypto::sessionKey(_serverPrivateKey, _clientPublicKey);
    _wrapperSequence = 0;
    // The length 0x38 is 56: header 6, session id 2, public key 32 and MAC 16. It must already be
    // final here, because these bytes go into the MAC call before the MAC is appended.
    Bytes response = {0x06, 0x10, 0x09, 0x52, 0x00, 0x38, static_cast<uint8_t>(_settings.sessionId >> 8),
        static_cast<uint8_t>(_settings.sessionId)};
    response.insert(response.end(), serverPublic.begin(), serverPublic.end());
    const Bytes key = _settings.authenticationCodeKey.empty() ? Bytes(16, 0) : _settings.authenticationCodeKey;
    const Bytes mac = ServerCrypto::sessionMac(key, response, serverPublic, _clientPublicKey);
    response.insert(response.end(), mac.begin(), mac.end());
    _sessionOpen = true;
    // This response must go out unwrapped: the client needs the public key in it to derive the
    // session key.
    _wrapped = false;
    answer(response);
}

void ScriptedKnxNetIpServer::handleAuthenticate(const Bytes& request)
{
    if (_handler && _handler(request, *this))
        return;
    // Stays at failure unless the user id in byte 7 and the 16-byte MAC in bytes 8 to 23 both
    // match. Even then the reply is the configured sessionStatus, so a test can refuse a correct
    // login.
    uint8_t status = 0x01; // authentication failed
    if (request.size() >= 24)
    {
        const Bytes serverPublic = ServerCrypto::x25519PublicKey(_serverPrivateKey);
        const Bytes expected =
            ServerCrypto::sessionMac(_settings.passwordKey, request, serverPublic, _clientPublicKey);
        if (request[7] == _settings.userId && Bytes(request.begin() + 8, request.begin() + 24) == expected)
            status = _settings.sessionStatus;
    }
    answer(frame(0x0954, {status, 0x00}));
}

Bytes ScriptedKnxNetIpServer::wrap(const Bytes& plain)
{
    // Every call uses up one number: after setServerSequence(5) the wrappers carry 5, then 6.
    return ServerCrypto::wrap(_sessionKey, _settings.sessionId, _wrapperSequence++, Bytes(6, 0), 0, plain);
}

void ScriptedKnxNetIpServer::answer(const Bytes& bytes)
{
    transmit(_wrapped ? wrap(bytes) : bytes);
}

void ScriptedKnxNetIpServer::transmit(const Bytes& bytes)
{
    if (_fromTcp)
    {
        // A reply to a TCP client that has already gone is dropped.
        if (_tcpConnected)
            _tcp.sendBytes(bytes.data(), static_cast<int>(bytes.size()));
    }
    else
    {
        _udp.sendTo(bytes.data(), static_cast<int>(bytes.size()), _client);
    }
}

void ScriptedKnxNetIpServer::closeTcpConnection()
{
    Lock lock(_mutex);
    // Only shut down here: the server's thread reads the end of the stream on
    // its own socket and closes it there, as it does when the client leaves.
    if (_tcpConnected)
        _tcp.shutdown();
}

void ScriptedKnxNetIpServer::sendToClient(const Bytes& bytes, bool plain)
{
    Lock lock(_mutex);
    // Wrapping depends on the open session here, not on how the last request came; plain lets a
    // test send an unwrapped frame into a session.
    transmit(_sessionOpen && !plain ? wrap(bytes) : bytes);
}

void ScriptedKnxNetIpServer::sendTunnelingRequest(const Bytes& cemi, int sequenceCounter, uint16_t serviceType)
{
    Lock lock(_mutex);
    // A given counter leaves the server's own untouched: with _serverSequence at 3, a call with 7
    // sends 7 and the next default call sends 3.
    const uint8_t sequence = sequenceCounter >= 0 ? static_cast<uint8_t>(sequenceCounter) : _serverSequence++;
    Bytes body = {0x04, _settings.channelId, sequence, 0x00};
    body.insert(body.end(), cemi.begin(), cemi.end());
    sendToClient(frame(serviceType, body));
}

void ScriptedKnxNetIpServer::sendDisconnectRequest(int channelId)
{
    Lock lock(_mutex);
    // Any negative channelId selects the channel from the settings; others are cut to one byte.
    Bytes body = {channelId >= 0 ? static_cast<uint8_t>(channelId) : _settings.channelId, 0x00};
    const Bytes endpoint = hpai();
    body.insert(body.end(), endpoint.begin(), endpoint.end());
    sendToClient(frame(0x0209, body));
}

} // namespace test
} // namespace lumora
