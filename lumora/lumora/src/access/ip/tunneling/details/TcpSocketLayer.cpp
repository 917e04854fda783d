#include "access/ip/tunneling/details/TcpSocketLayer.h"

#include "access/ip/tunneling/KnxNetIpPacket.h"
#include "knxnetip-formats/KnxNetIpHeader.h"

#include <Poco/Format.h>
#include <Poco/Net/NetException.h>
#include <Poco/Net/SocketAddress.h>

#include <cerrno>

namespace lumora {
namespace access {

TcpSocketLayer::TcpSocketLayer(KnxNetIpConnector* connector, const std::string& localAddress,
    const std::string& remoteAddress, uint16_t remotePort, int connectTimeoutMs) :
    KnxNetIpSocketLayer(connector, localAddress, remoteAddress, remotePort),
    _connectTimeoutMs(connectTimeoutMs)
{
}

TcpSocketLayer::~TcpSocketLayer()
{
    _socket.close();
}

void TcpSocketLayer::openImpl()
{
    _pending.clear();
    _socket = Poco::Net::StreamSocket();
    // Bounded: a server that drops the SYNs would hold the reconnect (and the
    // connector's sender) for the system's connect time-out, minutes.
    try
    {
        _socket.connect(Poco::Net::SocketAddress(_remoteAddress, _remotePort),
            Poco::Timespan(static_cast<long>(_connectTimeoutMs) * 1000));
    }
    catch (...)
    {
        // Given up here: without the close the system would go on trying.
        _socket.close();
        throw;
    }
    _socket.setKeepAlive(true);
    _socket.setSendTimeout(Poco::Timespan(static_cast<long>(SEND_TIMEOUT_MS) * 1000));
}

void TcpSocketLayer::sendImpl(const Bytes& bytes)
{
    try
    {
        _socket.sendBytes(bytes.data(), static_cast<int>(bytes.size()));
    }
    catch (const Poco::IOException& e)
    {
        // The send time-out ends the send as "would block": say what it is.
        if (e.code() != EWOULDBLOCK && e.code() != EAGAIN)
            throw;
        // Part of the frame may be in the stream already, and the server
        // would read whatever follows as the rest of it: the stream cannot
        // carry another frame. Closed while this send still holds the send
        // mutex (it is recursive), so that no other send gets in behind the
        // part; the receive thread then finds the socket closed and reports
        // the end of the connection.
        close();
        throw Poco::TimeoutException(
            Poco::format("The KNXnet/IP server took no data for %d ms", static_cast<int>(SEND_TIMEOUT_MS)));
    }
}

bool TcpSocketLayer::receivePacketsImpl(std::vector<connector::Packet::Ptr>& packets)
{
    if (!_socket.poll(Poco::Timespan(0, POLL_TIMEOUT_MS * 1000), Poco::Net::Socket::SELECT_READ))
        return false;
    const int count = _socket.receiveBytes(_receiveBuffer, RECEIVE_BUFFER_SIZE);
    // A readable socket that gives no byte is the end of the stream: the
    // server closed the connection, and nothing more will ever come.
    if (count == 0)
        throw Poco::Net::ConnectionResetException("The KNXnet/IP server closed the TCP connection");
    if (count < 0)
        return false;
    dump("rx", _receiveBuffer, static_cast<std::size_t>(count));
    try
    {
        frame(_receiveBuffer, static_cast<std::size_t>(count), packets);
    }
    catch (const Poco::Net::NetException&)
    {
        _socket.close();
        throw;
    }
    return true;
}

void TcpSocketLayer::frame(const uint8_t* chunk, std::size_t count, std::vector<connector::Packet::Ptr>& packets)
{
    Bytes work;
    work.swap(_pending);
    work.insert(work.end(), chunk, chunk + count);
    std::size_t i = 0;
    while (work.size() - i >= knx::KnxNetIpHeader::HEADER_SIZE_10)
    {
        knx::KnxNetIpHeader header;
        header.readBuffer(knx::Buffer(&work[i], knx::KnxNetIpHeader::HEADER_SIZE_10));
        if (!header.isValid())
        {
            ++i; // garbage byte
            continue;
        }
        const std::size_t total = header.getTotalLength();
        if (total < knx::KnxNetIpHeader::HEADER_SIZE_10)
        {
            // Such a frame would consume nothing and be found again for ever.
            _pending.clear();
            throw Poco::Net::NetException(Poco::format("KNXnet/IP stream framing error: total length %z", total));
        }
        if (total > work.size() - i)
            break; // incomplete: wait for more bytes
        packets.push_back(std::make_shared<KnxNetIpPacket>(Bytes(work.begin() + static_cast<long>(i),
            work.begin() + static_cast<long>(i + total))));
        i += total;
    }
    _pending.assign(work.begin() + static_cast<long>(i), work.end());
}

} // namespace access
} // namespace lumora
