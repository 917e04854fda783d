#ifndef Lumora_Bench_KnxdFlood_INCLUDED
#define Lumora_Bench_KnxdFlood_INCLUDED

// What the benchmarks against knxd share: a raw KNXnet/IP tunnel client that
// puts telegrams on knxd's bus as fast as knxd acknowledges them, the group
// write it sends, and a line counter for "knxtool vbusmonitor1" logs.

#include <Poco/Net/DatagramSocket.h>
#include <Poco/Net/SocketAddress.h>

#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace lumora {
namespace bench {

using Bytes = std::vector<uint8_t>;

/// L_Data.req: group write of one data byte, source 0 (the sender fills it in).
inline Bytes groupWriteReq(uint16_t group, uint8_t value)
{
    return {0x11, 0x00, 0xBC, 0xE0, 0x00, 0x00, static_cast<uint8_t>(group >> 8), static_cast<uint8_t>(group), 0x02,
        0x00, 0x80, value};
}

/// A minimal tunnel client of raw datagrams: the flood source.
class RawTunnel
{
public:
    /// Connects from localAddress (any port) to knxd's tunnel.
    RawTunnel(const std::string& localAddress, const std::string& server, uint16_t port) :
        _socket(Poco::Net::SocketAddress(localAddress, 0)),
        _server(server, port)
    {
        _socket.setReceiveTimeout(Poco::Timespan(1, 0));
        Bytes connect = {0x06, 0x10, 0x02, 0x05, 0x00, 0x1A};
        const Bytes endpoint = hpai();
        connect.insert(connect.end(), endpoint.begin(), endpoint.end());
        connect.insert(connect.end(), endpoint.begin(), endpoint.end());
        connect.insert(connect.end(), {0x04, 0x04, 0x02, 0x00});
        send(connect);
        Bytes response = receive(0x0206);
        if (response.size() < 8 || response[7] != 0)
            throw std::runtime_error("flood tunnel refused");
        _channel = response[6];
    }

    ~RawTunnel()
    {
        Bytes disconnect = {0x06, 0x10, 0x02, 0x09, 0x00, 0x10, _channel, 0x00};
        const Bytes endpoint = hpai();
        disconnect.insert(disconnect.end(), endpoint.begin(), endpoint.end());
        send(disconnect);
    }

    /// One telegram, returning when knxd acknowledged it.
    void sendAcknowledged(const Bytes& cemi)
    {
        Bytes request = {0x06, 0x10, 0x04, 0x20, 0x00, static_cast<uint8_t>(10 + cemi.size()), 0x04, _channel,
            _sequence, 0x00};
        request.insert(request.end(), cemi.begin(), cemi.end());
        for (int attempt = 0; attempt < 3; ++attempt)
        {
            send(request);
            Bytes ack = receive(0x0421);
            if (ack.size() >= 10 && ack[8] == _sequence)
            {
                ++_sequence;
                return;
            }
        }
        throw std::runtime_error("flood telegram not acknowledged");
    }

private:
    Bytes hpai() const
    {
        Bytes bytes = {0x08, 0x01};
        const auto* address = static_cast<const uint8_t*>(_socket.address().host().addr());
        bytes.insert(bytes.end(), address, address + 4);
        bytes.push_back(static_cast<uint8_t>(_socket.address().port() >> 8));
        bytes.push_back(static_cast<uint8_t>(_socket.address().port()));
        return bytes;
    }

    void send(const Bytes& bytes) { _socket.sendTo(bytes.data(), static_cast<int>(bytes.size()), _server); }

    /// The next datagram of the service; knxd's own requests (our
    /// confirmations) are acknowledged on the way.
    Bytes receive(uint16_t service)
    {
        for (int i = 0; i < 100; ++i)
        {
            Bytes buffer(512);
            Poco::Net::SocketAddress sender;
            int n = _socket.receiveFrom(buffer.data(), static_cast<int>(buffer.size()), sender);
            buffer.resize(static_cast<size_t>(n));
            if (n < 10)
                continue;
            const uint16_t type = static_cast<uint16_t>((buffer[2] << 8) | buffer[3]);
            if (type == 0x0420)
            {
                Bytes ack = {0x06, 0x10, 0x04, 0x21, 0x00, 0x0A, 0x04, buffer[7], buffer[8], 0x00};
                send(ack);
            }
            if (type == service)
                return buffer;
        }
        return {};
    }

    Poco::Net::DatagramSocket _socket;
    Poco::Net::SocketAddress _server;
    uint8_t _channel = 0;
    uint8_t _sequence = 0;
};

/// Lines of the file at path that contain part.
inline size_t countLines(const std::string& path, const std::string& part)
{
    std::ifstream in(path);
    std::string line;
    size_t n = 0;
    while (std::getline(in, line))
        n += line.find(part) != std::string::npos ? 1 : 0;
    return n;
}

} // namespace bench
} // namespace lumora

#endif
