#ifndef Lumora_Access_KnxNetIpConnector_INCLUDED
#define Lumora_Access_KnxNetIpConnector_INCLUDED

// KNXnet/IP client connections.
//
// KnxNetIpConnector            one connection to a KNXnet/IP server: owns its
//                              layer chain (details/KnxNetIpLayer.h), runs the
//                              CONNECT, CONNECTIONSTATE and DISCONNECT exchanges,
//                              the heartbeat, the server's data requests and the
//                              transmission of cEMI frames as data requests
// TunnelingConnector           tunnelling connection (link layer, bus monitor,
//                              raw) with the tunnelling feature services
// DeviceConfigurationConnector device-management connection that ends itself
//                              when idle
// KnxNetIpPacket               a datagram in the packet signals and queues
//
// Calling order: set the parameters, open (events 1, 2: chain built, secure
// session set up when asked for, CONNECT, heartbeat started), send cEMI
// packets (each acknowledged over UDP), receive L_Data frames as packets
// through notifyRx (scoped receive queues, packet and rx signals), close
// (events 3, 4; DISCONNECT). A connection ended by the server, a failed
// heartbeat or a failed transmission raises 3, 5, 4 and leaves the connector
// open but not connected; a failed receive (the server ending the TCP stream
// too) raises 5, 4 and leaves it the same; the next open or send connects
// again. A TCP send that found no room within its time-out closes the stream
// (part of a frame may be in it) and fails at once, also inside an
// exchange: the sender's path reports as above, and the receive thread,
// which finds the socket closed, raises 5, 4 as for a failed receive.
//
// Threads: the caller's (open, close, send, features); the receive thread
// (all received frames, the sequence check and acknowledgement of data
// requests in acknowledgeInSequence, the answer to a server's
// DISCONNECT_REQUEST); the notification worker (the packet and event
// signals, so the port's handlers run there); the heartbeat timer (every
// 2500 ms); the inactivity timer of a device-management connection; the
// keep-alive timer of a secure session. Timers are stopped from their own
// callbacks by restarting them with period 0, never with stop (which would
// wait for itself).
// Shutdown: the heartbeat and the receive thread call into the whole object
// (its virtual hooks, its events), so they end before any part of it goes:
// the concrete connector's destructor closes (its DISCONNECT exchange still
// needs the receive thread), then calls stopCallbackThreads (heartbeat
// stopped, waiting for a running callback, then the receive thread). The
// base destructor does the same again for a connector that never ran them,
// then releases the layers.
// Locks: the connector mutex (open, close) and the request lock, a binary
// semaphore held around each exchange and transmission (not around
// acknowledgements, DISCONNECT_RESPONSEs and feature exchanges); the receive
// sequence mutex around the sequence rule and the counter's reset.

#include "access/ip/tunneling/KnxNetIpPacket.h"
#include "connector/QueueConnector.h"

#include <Poco/Logger.h>
#include <Poco/Mutex.h>
#include <Poco/Semaphore.h>
#include <Poco/Timer.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace lumora {
namespace knx {
class AbstractFormatter;
class DataRequestBody;
class Hpai;
}
namespace access {

class KnxNetIpSocketLayer;
class KnxNetIpSecurityLayer;
class KnxNetIpTransportLayer;

/// Status rule of every KNXnet/IP response: 0x00 and 0x27 (E_KNX_CONNECTION)
/// pass, every other status throws the exception of checkKnxNetIpStatus.
void checkConnectionStatus(uint8_t status);

class KnxNetIpConnector : public connector::QueueConnector
{
public:
    using Bytes = std::vector<uint8_t>;

    static constexpr unsigned long EVENT_TERMINATED = 5;
    static constexpr unsigned long EVENT_KNX_BUS_CONNECTED = 6;
    static constexpr unsigned long EVENT_KNX_BUS_DISCONNECTED = 7;
    static constexpr int HEARTBEAT_PERIOD_MS = 2500;
    static constexpr int CONNECT_TIMEOUT_MS = 2000;

    ~KnxNetIpConnector() override;

    /// Connector::open (events 1, 2 around openImpl); when already open but
    /// no longer connected, events 1, connect, 2.
    void open() override;
    /// Empty: packets stamped here carry an empty connector description.
    std::string getDescription() const override;

    /// Stores the parameters, then open.
    void setConnectionParameters(const std::string& localAddress, const std::string& remoteAddress, uint16_t port,
        uint8_t hostProtocol, bool natMode);
    /// The same stores without opening. Host protocol 1 is UDP, anything else
    /// builds the TCP chain (2 is what the endpoints and heartbeat treat as TCP).
    void storeConnectionParameters(const std::string& localAddress, const std::string& remoteAddress,
        uint16_t port, uint8_t hostProtocol, bool natMode);
    void setSecure(bool secure) { _secure = secure; }
    void setSerialNumber(const Bytes& serialNumber) { _serialNumber = serialNumber; }
    void setUserId(uint8_t userId) { _userId = userId; }
    /// Key derived from the user password (16 bytes).
    void setPasswordHash(const Bytes& key) { _passwordKey = key; }
    /// Key derived from the device authentication code; empty when none.
    void setAuthenticationCodeHash(const Bytes& key) { _authenticationCodeKey = key; }
    void setCoreVersion(uint8_t version) { _coreVersion = version; }
    /// Keep-alive period and answer time-out of the secure session, handed to
    /// the security layer at the next openImpl; by default the session's own
    /// 30000 ms and 10000 ms. Only tests shorten them.
    void setSecureSessionTimes(long keepAlivePeriodMs, int responseTimeoutMs);
    long getSecureKeepAlivePeriod() const { return _secureKeepAlivePeriodMs; }
    int getSecureResponseTimeout() const { return _secureResponseTimeoutMs; }
    /// Handed to the security layer at the next openImpl
    /// (KnxNetIpSecurityLayer::setKeepAliveHook). Only tests set it.
    void setSecureKeepAliveHook(const std::function<void()>& hook) { _secureKeepAliveHook = hook; }

    bool isConnected() const { return _connected; }
    uint8_t getChannelId() const { return _channelId; }
    Bytes getConnectResponseData() const;
    uint8_t getSendSequenceCounter() const;
    uint8_t getHostProtocol() const { return _hostProtocol; }

    /// Opens the socket layer (over TCP a connect of at most 2000 ms), starts
    /// the receive thread, sets up the secure session, runs the CONNECT
    /// exchange (2000 ms) and starts the heartbeat. Throws the socket's, the
    /// transport layer's or the status's exception.
    virtual void connect();
    /// Nothing when not connected; else DISCONNECT exchange, session closed,
    /// receive thread stopped, socket closed. Warning "disconnect, The
    /// connection could not disconnect. (%s)" and rethrow on a failure of any
    /// kind; the secure session is closed then too (its own failure only logged).
    virtual void disconnect();
    /// Events 3, disconnect (its failures swallowed, after disconnect logged
    /// them), 5, 4; whether the disconnect succeeded.
    bool terminate();
    /// Restarts the heartbeat timer with period 0 (safe from its own thread).
    void stopHeartbeat();
    /// Stops the heartbeat, waiting for a callback that runs, then the
    /// receive thread, waiting for its pass; nothing restarts them but the
    /// next connect. Idempotent. Never from the heartbeat or the receive
    /// thread itself (it would wait for itself). The concrete connectors'
    /// destructors call it after their close.
    void stopCallbackThreads();
    /// The connection is gone without a DISCONNECT exchange (a layer of the
    /// chain failed, e.g. the server ended the TCP stream): no longer
    /// connected, so that the next open or send connects again. Any thread.
    void markDisconnected() { _connected = false; }

    /// Every datagram that reaches the top of the chain (receive thread).
    void onRcvdKnxNetIpFrame(const connector::Packet::Ptr& packet);

protected:
    KnxNetIpConnector();

    void openImpl() override;
    void closeImpl() override;
    void txImpl(connector::Packet::Ptr packet) override;
    void rxImpl() override;

    virtual void createConnectRequest(Bytes& out) = 0;
    virtual void createDataRequest(Bytes& out, const Bytes& cemi, uint8_t channelId, uint8_t sequenceCounter) = 0;
    virtual void createDataAck(Bytes& out, uint8_t channelId, uint8_t sequenceCounter) = 0;
    virtual void onRcvdTunnelingRequest(const Bytes& datagram);
    virtual void onRcvdTunnelingFeature(const Bytes& datagram);
    virtual void onRcvdDeviceConfigurationRequest(const Bytes& datagram);

    /// Channel and (UDP) sequence check, acknowledgement, then delivery of the
    /// cEMI frame as a KnxPacket through notifyRx. Receive thread.
    void onRcvdDataRequest(const Bytes& cemi, uint8_t channelId, uint8_t sequenceCounter);
    /// Reads datagram into frame, whose body is body: when valid,
    /// onRcvdDataRequest with its cEMI, channel id and sequence counter, and
    /// true; false for an invalid request (the caller logs it).
    bool receiveDataRequest(knx::AbstractFormatter& frame, const knx::DataRequestBody& body, const Bytes& datagram);
    /// Acknowledges with the sequence counter (no lock, no wait).
    void sendDataAck(uint8_t sequenceCounter);
    /// The sequence rule shared by data requests and feature frames: true
    /// when the frame is new (then acknowledged and the counter advanced); a
    /// repetition is acknowledged again, anything else only logged. Holds the
    /// receive sequence mutex throughout, so a reset cannot fall between the
    /// check and the advance.
    bool acknowledgeInSequence(uint8_t sequenceCounter);
    /// Our endpoint: the host protocol; 0.0.0.0:0 in NAT mode or over TCP,
    /// else the local address and the socket's port.
    void fillLocalHpai(knx::Hpai& hpai);
    /// The transport layer; Poco::IllegalStateException when the chain is gone.
    std::shared_ptr<KnxNetIpTransportLayer> transportLayer() const;

    static Poco::Logger& logger();

private:
    class RequestLock;

    void onHeartbeatTimer(Poco::Timer& timer);
    void doKeepAlive();
    void sendRequest(unsigned kind, knx::AbstractFormatter& request, knx::AbstractFormatter& matcher);
    void onRcvdDisconnectRequest(const Bytes& datagram);
    void sendDisconnectResponse(uint8_t channelId, uint8_t status);
    /// Closes the session; a failure is logged as a warning, not thrown.
    void closeSecureSession(KnxNetIpSecurityLayer& security);
    void releaseLayers();
    std::shared_ptr<KnxNetIpSocketLayer> socketLayer() const;
    std::shared_ptr<KnxNetIpSecurityLayer> securityLayer() const;
    int64_t now() const;

    Poco::Semaphore _requestLock;
    mutable Poco::FastMutex _layerMutex;
    std::shared_ptr<KnxNetIpSocketLayer> _socketLayer;
    std::shared_ptr<KnxNetIpSecurityLayer> _securityLayer;
    std::shared_ptr<KnxNetIpTransportLayer> _transportLayer;
    Poco::Timer _heartbeatTimer;
    std::string _localAddress;
    std::string _remoteAddress;
    uint16_t _port;
    uint8_t _hostProtocol;
    bool _natMode;
    bool _secure;
    std::atomic<bool> _connected;
    std::atomic<uint8_t> _channelId;
    Bytes _connectResponseData;
    /// Guards the receive sequence counter: the receive thread checks and
    /// advances it, connect resets it on the caller's thread once the server
    /// accepted the connection (the receive thread already runs by then).
    Poco::FastMutex _receiveSequenceMutex;
    uint8_t _receiveSequenceCounter;
    std::atomic<int64_t> _lastReception;
    std::atomic<int64_t> _lastHeartbeat;
    Bytes _serialNumber;
    uint8_t _userId;
    Bytes _passwordKey;
    Bytes _authenticationCodeKey;
    uint8_t _coreVersion;
    long _secureKeepAlivePeriodMs;
    int _secureResponseTimeoutMs;
    std::function<void()> _secureKeepAliveHook;
};

} // namespace access
} // namespace lumora

#endif
