#include "support/ServerWatch.h"

#include "support/TunnelGateway.h"

#include <Poco/Exception.h>
#include <Poco/Net/NetException.h>

namespace ravo2 {
namespace test {

namespace {

constexpr std::size_t MAX_DATAGRAM_SIZE = 512;

} // namespace

ServerWatch::ServerWatch(const std::string& server, uint16_t port) : _socket(Poco::Net::SocketAddress::IPv4)
{
    _socket.connect(Poco::Net::SocketAddress(server, port));
}

ServerWatch::Verdict ServerWatch::check(TunnelGateway& gateway)
{
    const uint64_t answers = gateway.channelAnswers();
    uint8_t answer[MAX_DATAGRAM_SIZE];
    try
    {
        drain();
        gateway.betweenFrames([&](uint8_t acknowledged) {
            // The server takes it for a repetition of the tunnel's last
            // request and acknowledges it again, changing nothing. Its cEMI
            // frame, which the server reads before it looks at the counter,
            // is an M_PropRead.req of the device object's serial number.
            const uint8_t question[] = {0x06, 0x10, 0x03, 0x10, 0x00, 0x11, 0x04, gateway.channel(), acknowledged,
                0x00, 0xFC, 0x00, 0x00, 0x01, 0x0B, 0x10, 0x01};
            // Route back: the answer comes to this socket.
            const uint8_t description[] = {0x06, 0x10, 0x02, 0x03, 0x00, 0x0E, 0x08, 0x01, 0, 0, 0, 0, 0, 0};
            _socket.sendBytes(question, sizeof question);
            _socket.sendBytes(description, sizeof description);
        });
        if (!_socket.poll(Poco::Timespan(ANSWER_WAIT_MS * 1000), Poco::Net::Socket::SELECT_READ))
            return NO_ANSWER;
        const int received = _socket.receiveBytes(answer, sizeof answer);
        if (received < 4 || answer[2] != 0x02 || answer[3] != 0x04)
            return NO_ANSWER;
    }
    catch (const Poco::Net::ConnectionRefusedException&)
    {
        return SERVER_GONE;
    }
    catch (const Poco::Exception&)
    {
        // No route for now, or the like: proves nothing either.
        return NO_ANSWER;
    }
    if (gateway.waitForChannelAnswer(answers, CHANNEL_ANSWER_WAIT_MS))
        return TUNNEL_HELD;
    // A server that never answered the question on this tunnel may only not
    // answer it at all.
    return answers > 0 ? TUNNEL_LOST : NO_ANSWER;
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
    static const char* const NAMES[] = {"TUNNEL_HELD", "TUNNEL_LOST", "SERVER_GONE", "NO_ANSWER"};
    *os << NAMES[verdict];
}

} // namespace test
} // namespace ravo2
