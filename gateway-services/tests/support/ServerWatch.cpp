#include "support/ServerWatch.h"

#include "support/UdpTable.h"

#include <Poco/Exception.h>
#include <Poco/Net/NetException.h>
#include <Poco/Net/SocketAddress.h>

#include <algorithm>

namespace ravo2 {
namespace test {

namespace {

constexpr std::size_t MAX_DATAGRAM_SIZE = 512;

} // namespace

ServerWatch::ServerWatch(const std::string& server, uint16_t port) :
    _socket(Poco::Net::SocketAddress::IPv4), _port(port), _table("/proc/thread-self/net/udp")
{
    _socket.connect(Poco::Net::SocketAddress(server, port));
}

ServerWatch::Sockets ServerWatch::serverSockets() const
{
    std::vector<lumora::test::UdpTableEntry> rows;
    {
        std::lock_guard<std::mutex> lock(_tableMutex);
        // The file stays bound to the namespace it was opened in; rewound,
        // it lists the table as it is now.
        _table.clear();
        _table.seekg(0);
        rows = lumora::test::readUdpTable(_table);
    }
    Sockets sockets;
    for (const lumora::test::UdpTableEntry& row : rows)
        if (row.localPort == _port)
            sockets.insert(row.inode);
    return sockets;
}

ServerWatch::Sockets ServerWatch::joinedServer(const Sockets& notedBefore) const
{
    return notedBefore.empty() ? serverSockets() : notedBefore;
}

bool ServerWatch::holds(const Sockets& joined) const
{
    const Sockets now = serverSockets();
    return std::includes(now.begin(), now.end(), joined.begin(), joined.end());
}

ServerWatch::Verdict ServerWatch::check(const Sockets& joined)
{
    uint8_t answer[MAX_DATAGRAM_SIZE];
    try
    {
        drain();
        const uint8_t description[] = {0x06, 0x10, 0x02, 0x03, 0x00, 0x0E, 0x08, 0x01, 0, 0, 0, 0, 0, 0};
        _socket.sendBytes(description, sizeof description);
        if (!_socket.poll(Poco::Timespan(ANSWER_WAIT_MS * 1000), Poco::Net::Socket::SELECT_READ))
            return UNKNOWN;
        const int received = _socket.receiveBytes(answer, sizeof answer);
        if (received < 4 || answer[2] != 0x02 || answer[3] != 0x04)
            return UNKNOWN;
    }
    catch (const Poco::Net::ConnectionRefusedException&)
    {
        return SERVER_GONE;
    }
    catch (const Poco::Exception&)
    {
        // No route for now, or the like: proves nothing either.
        return UNKNOWN;
    }
    if (joined.empty())
        return UNKNOWN;
    // Read after the answer: a server that answered from a socket of its
    // own is listed with it.
    return holds(joined) ? TUNNEL_HELD : TUNNEL_LOST;
}

void ServerWatch::drain()
{
    uint8_t stale[MAX_DATAGRAM_SIZE];
    while (_socket.poll(Poco::Timespan(0), Poco::Net::Socket::SELECT_READ))
    {
        try
        {
            _socket.receiveBytes(stale, sizeof stale);
        }
        catch (const Poco::Net::ConnectionRefusedException&)
        {
            // The refusal of an earlier check's question; this check asks again.
        }
    }
}

void PrintTo(ServerWatch::Verdict verdict, std::ostream* os)
{
    static const char* const NAMES[] = {"TUNNEL_HELD", "TUNNEL_LOST", "SERVER_GONE", "UNKNOWN"};
    *os << NAMES[verdict];
}

} // namespace test
} // namespace ravo2
