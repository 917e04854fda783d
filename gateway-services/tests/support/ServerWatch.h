#ifndef Ravo2_Tests_Support_ServerWatch_INCLUDED
#define Ravo2_Tests_Support_ServerWatch_INCLUDED

#include <Poco/Net/DatagramSocket.h>
#include <Poco/Net/SocketAddress.h>

#include <cstdint>
#include <ostream>
#include <string>

namespace ravo2 {
namespace test {

class TunnelGateway;

/// Tells a TunnelGateway whether the KNXnet/IP server it joined still holds
/// its tunnel. A restarted knxd numbers its channels from the start again:
/// the next client that connects gets the old tunnel's channel (and
/// address), and the server then answers the old tunnel's heartbeat as that
/// client's, so the heartbeat alone never notices, however quick the restart
/// was. What tells the two clients apart at the server is the data endpoint
/// to which it sends the channel's acknowledgements.
///
/// Each check sends two datagrams from one UDP socket, which the watch keeps
/// for its whole life, connected to the server's control endpoint (so that a
/// port where nothing listens any more is reported as refused):
///
///   DEVICE_CONFIGURATION_REQUEST on the tunnel's channel, with the sequence
///   counter of the tunnel's last acknowledged request, between two frames
///       knxd keeps one receive counter per channel for both kinds of
///       request: it takes this one for a repetition and acknowledges it
///       again, changing nothing, at the data endpoint of whichever client
///       holds the channel; a channel it does not know, or a counter that is
///       neither its last nor its next, gets no answer
///   DESCRIPTION_REQUEST (route back)
///       answered to this socket, after the first (one server socket, in order)
///
/// The verdict of one check:
///
///   description refused                      SERVER_GONE
///   no description answer in time            NO_ANSWER (proves nothing)
///   answer, and the tunnel got its own       TUNNEL_HELD
///   answer, and the tunnel got none          TUNNEL_LOST, when the server
///                                            answered such a question on this
///                                            tunnel before; NO_ANSWER otherwise
///
/// Where the channel belongs to another client now, and the counter asked
/// with happens to be the one that client sends next, the server counts the
/// question as that client's next request (and refuses it), then takes the
/// client's own request for a repetition: that one request is lost. No
/// question to knxd that reaches the channel's holder passes its counter by.
///
/// One thread at a time; a check blocks for at most ANSWER_WAIT_MS plus
/// CHANNEL_ANSWER_WAIT_MS (and the tunnel's frame on its way, if any).
class ServerWatch
{
public:
    enum Verdict
    {
        TUNNEL_HELD,
        TUNNEL_LOST,
        SERVER_GONE,
        NO_ANSWER
    };

    static constexpr long ANSWER_WAIT_MS = 500;
    /// The answer for the tunnel is in its socket when the description
    /// arrives; this only bounds its way through the tunnel's threads.
    static constexpr long CHANNEL_ANSWER_WAIT_MS = 2000;

    /// Opens the watch's socket (calling thread's network namespace).
    ServerWatch(const std::string& server, uint16_t port);

    /// One check of gateway's tunnel (see the table above).
    Verdict check(TunnelGateway& gateway);

private:
    /// Reads what an earlier check left on the socket (a late answer, a
    /// refusal), so that the answer read next is this check's.
    void drain();

    Poco::Net::DatagramSocket _socket;
};

void PrintTo(ServerWatch::Verdict verdict, std::ostream* os);

} // namespace test
} // namespace ravo2

#endif
