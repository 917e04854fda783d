#ifndef Lumora_Access_KnxNetIpSocketLayer_INCLUDED
#define Lumora_Access_KnxNetIpSocketLayer_INCLUDED

#include "access/ip/tunneling/details/KnxNetIpLayer.h"

#include <Poco/Logger.h>
#include <Poco/Mutex.h>
#include <Poco/Net/Socket.h>

#include <condition_variable>
#include <mutex>
#include <string>

namespace lumora {
namespace access {

/// Bottom of the chain: owns the socket. send writes one frame (reported to
/// notifyTx first); receivePackets, called by the connector's receive loop,
/// waits at most 100 ms and returns the frames read; receive reports a frame
/// to notifyRx and passes it up.
///
/// Locks: a send mutex, a receive mutex and an address mutex keep a send, a
/// receive and a local-port query apart from open and close (which take all
/// three in that order); a send and a receive may run at the same time.
/// Logger "lumora.access.KnxNetIpSocketLayer"; the traffic dump ("KNXNet/IP
/// tx/rx: ...") only when the logger is at debug level or finer.
class KnxNetIpSocketLayer : public KnxNetIpLayer
{
public:
    enum { RECEIVE_BUFFER_SIZE = 300, POLL_TIMEOUT_MS = 100 };

    /// Addresses are dotted IPv4 text.
    KnxNetIpSocketLayer(KnxNetIpConnector* connector, const std::string& localAddress,
        const std::string& remoteAddress, uint16_t remotePort);
    ~KnxNetIpSocketLayer() override;

    /// Closes the socket (waits for a running send and receive).
    void close() override;
    /// Throws the socket's Poco exception after logging "Error in send: %s".
    void send(const Bytes& bytes) override;
    void receive(const connector::Packet::Ptr& packet) override;
    /// close.
    void onTerminate() override;

    /// Binds (UDP) or connects (TCP); an open socket is closed first, so that
    /// a reconnect of the connector starts with a fresh socket.
    void open();
    /// Appends the frames received in this call; true when anything was read.
    /// Waits at most 100 ms. While an open or close is under way it waits for
    /// its end (bounded the same) and reads nothing. Throws the socket's Poco
    /// exceptions (logged "Error in receive: %s").
    bool receivePackets(std::vector<connector::Packet::Ptr>& packets);
    /// Port of the socket's local address.
    virtual uint16_t getLocalPort();

protected:
    virtual void openImpl() = 0;
    virtual void closeImpl();
    virtual void sendImpl(const Bytes& bytes) = 0;
    virtual bool receivePacketsImpl(std::vector<connector::Packet::Ptr>& packets) = 0;
    virtual Poco::Net::Socket& socket() = 0;

    /// Logs bytes as "KNXNet/IP <direction>: <hex>" at debug level or finer.
    void dump(const char* direction, const uint8_t* bytes, std::size_t count) const;

    static Poco::Logger& logger();

    std::string _localAddress;
    std::string _remoteAddress;
    uint16_t _remotePort;
    uint8_t _receiveBuffer[RECEIVE_BUFFER_SIZE];

private:
    Poco::Mutex _sendMutex;
    Poco::Mutex _receiveMutex;
    /// Opens and closes under way (counted under _changesMutex): while there
    /// are any, the receive thread, which polls under the receive mutex and
    /// would take it again at once after each poll, stays out of it and waits
    /// on _changesDone. An open may wait for a TCP connect for seconds.
    std::mutex _changesMutex;
    std::condition_variable _changesDone;
    int _socketChanges = 0;
    Poco::Mutex _addressMutex;
};

} // namespace access
} // namespace lumora

#endif
