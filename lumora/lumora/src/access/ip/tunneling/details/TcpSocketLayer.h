#ifndef Lumora_Access_TcpSocketLayer_INCLUDED
#define Lumora_Access_TcpSocketLayer_INCLUDED

#include "access/ip/tunneling/details/KnxNetIpSocketLayer.h"

#include <Poco/Net/StreamSocket.h>

namespace lumora {
namespace access {

/// The socket layer over TCP: a stream socket connected to the server (within
/// the connect time-out given, keep-alive on), cut into KNXnet/IP frames.
/// A server that does not answer fails the open with Poco::TimeoutException
/// after that time, not after the system's own time-out of minutes.
/// A send waits at most SEND_TIMEOUT_MS for room in the stream (a server that
/// stops reading fills it), then fails with Poco::TimeoutException: the send
/// holds the send mutex, and close waits behind it. Such a send may have
/// left part of its frame in the stream, so it closes the socket before it
/// fails: nothing is written behind the part, and the receive thread, which
/// finds the socket closed, reports the end of the connection.
/// Framing: leading bytes that do not start a valid header are skipped one
/// by one; several frames in one read are all delivered in order; a frame
/// split over reads is delivered when its last byte arrives. A valid header
/// whose total length is below 6 is a framing error: the socket is closed and
/// Poco::Net::NetException thrown (the stream cannot be resynchronised).
class TcpSocketLayer : public KnxNetIpSocketLayer
{
public:
    static constexpr int SEND_TIMEOUT_MS = 2000;

    TcpSocketLayer(KnxNetIpConnector* connector, const std::string& localAddress, const std::string& remoteAddress,
        uint16_t remotePort, int connectTimeoutMs);
    ~TcpSocketLayer() override;

    /// The framing step on bytes already read (public for the framing tests):
    /// pending bytes plus chunk, complete frames appended to packets.
    void frame(const uint8_t* chunk, std::size_t count, std::vector<connector::Packet::Ptr>& packets);

protected:
    void openImpl() override;
    void sendImpl(const Bytes& bytes) override;
    bool receivePacketsImpl(std::vector<connector::Packet::Ptr>& packets) override;
    Poco::Net::Socket& socket() override { return _socket; }

private:
    Poco::Net::StreamSocket _socket;
    Bytes _pending;
    int _connectTimeoutMs;
};

} // namespace access
} // namespace lumora

#endif
