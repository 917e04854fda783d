#ifndef Lumora_Tests_Support_ScriptedKnxNetIpServer_INCLUDED
#define Lumora_Tests_Support_ScriptedKnxNetIpServer_INCLUDED

// A small KNXnet/IP server whose behaviour the test scripts, for what knxd
// does not speak (TCP, IP Secure, tunnelling features, device management) and
// for faults a real server does not make on request.
//
// It listens on UDP and TCP (one client connection at a time) on a loopback
// or namespace address, answers from raw bytes built here (not with the
// program's frame classes), and records every datagram it receives:
//
//   CONNECT_REQUEST          CONNECT_RESPONSE: channel, status, data endpoint,
//                            CRD (tunnel 04 04 + address, management 02 03)
//   CONNECTIONSTATE_REQUEST  response with connectionStateStatus (or silence)
//   DISCONNECT_REQUEST       DISCONNECT_RESPONSE status 0
//   TUNNELLING_REQUEST,      acknowledgement with ackStatus (or silence);
//   DEVICE_CONFIGURATION_REQ over UDP only; an L_Data.req is then confirmed
//                            with an L_Data.con request when confirm is set
//   TUNNELLING_FEATURE_GET/SET  acknowledgement, then a FEATURE_RESPONSE with
//                            featureReturnCode and featureValue
//   SESSION_REQUEST          SESSION_RESPONSE (X25519, MAC with the device
//                            authentication code key) when secure is set
//   SECURE_WRAPPER           opened with the session key; the inner frame is
//                            handled as above and answered wrapped;
//                            SESSION_AUTHENTICATE is checked with the user's
//                            password key and answered with SESSION_STATUS
// The cryptography is the test's own (ServerCrypto.h: OpenSSL calls checked
// against published vectors), so that a fault of the program's IP Secure
// functions shows.
//
// Use:
//   ScriptedKnxNetIpServer server;              // 127.0.0.1, system ports
//   server.settings().ackStatus = 0x29;         // before or while running
//   connector.storeConnectionParameters("127.0.0.1", "127.0.0.1", server.udpPort(), 1, false);
//   server.sendTunnelingRequest(cemi);           // server -> client, next sequence
//   server.closeTcpConnection();                 // the client reads end of stream
//   auto frame = server.waitFor(0x0421);         // bounded wait for a service
//   server.setHandler([](const Bytes& in, ScriptedKnxNetIpServer& s) { ...; return true; });
// A handler sees every plain (or unwrapped) request first and returns true
// when it answered itself. Everything runs on the server's own thread; the
// settings are read under its lock.

#include "support/ServerCrypto.h"

#include <Poco/Net/DatagramSocket.h>
#include <Poco/Net/ServerSocket.h>
#include <Poco/Net/SocketAddress.h>
#include <Poco/Net/StreamSocket.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace lumora {
namespace test {

class ScriptedKnxNetIpServer
{
public:
    using Bytes = std::vector<uint8_t>;
    using Handler = std::function<bool(const Bytes& request, ScriptedKnxNetIpServer& server)>;

    struct Settings
    {
        uint8_t channelId = 0x15;
        uint8_t connectStatus = 0x00;
        /// CRD behind the data endpoint; empty: 04 04 + tunnelAddress for
        /// tunnels, 02 03 for device management.
        Bytes crd;
        uint16_t tunnelAddress = 0x11F0;
        bool answerConnectionState = true;
        uint8_t connectionStateStatus = 0x00;
        bool answerDataRequests = true;
        uint8_t ackStatus = 0x00;
        /// Confirm every L_Data.req with an L_Data.con data request.
        bool confirm = true;
        uint8_t featureReturnCode = 0x00;
        Bytes featureValue = {0x00, 0x01};
        /// Feature id answered; 0: the request's.
        uint8_t featureResponseId = 0;
        /// IP Secure session.
        bool secure = false;
        uint16_t sessionId = 0x0001;
        /// Key of the device authentication code (16 bytes); signs SESSION_RESPONSE.
        Bytes authenticationCodeKey;
        /// Key of the user password the client must authenticate with.
        Bytes passwordKey;
        uint8_t userId = 1;
        /// SESSION_STATUS answer to a correct SESSION_AUTHENTICATE.
        uint8_t sessionStatus = 0x00;
        bool answerSessionRequest = true;
    };

    /// Listens on address (UDP and TCP, system-chosen ports); the thread starts.
    explicit ScriptedKnxNetIpServer(const std::string& address = "127.0.0.1");
    /// Stops the thread (bounded) and closes the sockets.
    ~ScriptedKnxNetIpServer();
    ScriptedKnxNetIpServer(const ScriptedKnxNetIpServer&) = delete;
    ScriptedKnxNetIpServer& operator=(const ScriptedKnxNetIpServer&) = delete;

    uint16_t udpPort() const { return _udp.address().port(); }
    uint16_t tcpPort() const { return _listener.address().port(); }
    const std::string& address() const { return _address; }

    /// Changes the behaviour (under the server's lock).
    void configure(const std::function<void(Settings&)>& change);
    Settings settings() const;
    void setHandler(const Handler& handler);

    /// Every plain request received (unwrapped for a secure session), in order.
    std::vector<Bytes> received() const;
    /// Every datagram as it arrived (wrappers not opened).
    std::vector<Bytes> receivedRaw() const;
    /// Number of received requests of the service type.
    std::size_t count(uint16_t serviceType) const;
    /// Waits (bounded) until the n-th (1-based) request of the service type
    /// arrived; it, or an empty vector after the timeout.
    Bytes waitFor(uint16_t serviceType, std::size_t n = 1, int timeoutMs = 5000) const;
    void clearReceived();

    /// Sends bytes to the client as they are (wrapped inside a secure session
    /// unless plain is true).
    void sendToClient(const Bytes& frame, bool plain = false);
    /// A TUNNELLING_REQUEST (or DEVICE_CONFIGURATION_REQUEST) with the next
    /// server sequence counter, or the one given.
    void sendTunnelingRequest(const Bytes& cemi, int sequenceCounter = -1, uint16_t serviceType = 0x0420);
    /// A DISCONNECT_REQUEST for the channel (default: the current one).
    void sendDisconnectRequest(int channelId = -1);
    /// Ends the TCP connection from the server's side: the client reads the
    /// end of the stream. The next client connection is accepted as before.
    void closeTcpConnection();
    /// The session key of the current secure session (empty before one).
    Bytes sessionKey() const;
    /// Sequence information the server puts into its next wrapper.
    void setServerSequence(uint64_t sequence);

    static uint16_t serviceOf(const Bytes& frame);

private:
    void run();
    void handle(const Bytes& datagram);
    void handlePlain(const Bytes& request);
    void handleSessionRequest(const Bytes& request);
    void handleAuthenticate(const Bytes& request);
    void answer(const Bytes& frame);
    void transmit(const Bytes& frame);
    bool receiveTcp(std::vector<Bytes>& frames);
    Bytes hpai() const;
    Bytes wrap(const Bytes& plain);

    std::string _address;
    Poco::Net::DatagramSocket _udp;
    Poco::Net::ServerSocket _listener;
    Poco::Net::StreamSocket _tcp;
    bool _tcpConnected;
    Bytes _tcpPending;
    Poco::Net::SocketAddress _client;
    /// Everything below, and every send; recursive so that a handler may
    /// call the server back.
    mutable std::recursive_mutex _mutex;
    mutable std::condition_variable_any _arrived;
    bool _fromTcp;
    bool _wrapped;
    Settings _settings;
    Handler _handler;
    std::vector<Bytes> _received;
    std::vector<Bytes> _receivedRaw;
    uint8_t _serverSequence;
    bool _sessionOpen;
    ServerCrypto::Bytes _serverPrivateKey;
    ServerCrypto::Bytes _clientPublicKey;
    ServerCrypto::Bytes _sessionKey;
    uint64_t _wrapperSequence;
    std::atomic<bool> _stop;
    std::thread _thread;
};

} // namespace test
} // namespace lumora

#endif
