#ifndef Ravo2_Tests_Support_ServerWatch_INCLUDED
#define Ravo2_Tests_Support_ServerWatch_INCLUDED

#include <Poco/Net/DatagramSocket.h>

#include <cstdint>
#include <fstream>
#include <mutex>
#include <ostream>
#include <set>
#include <string>

namespace ravo2 {
namespace test {

/// Tells a simulated gateway whether the KNXnet/IP server it joined as a
/// tunnel client still holds its tunnel, without a datagram on the tunnel's
/// channel.
///
/// A restarted knxd numbers its channels from the start again: the next
/// client that connects gets the old tunnel's channel (and address), and
/// the server then answers the old tunnel's heartbeat as that client's, so
/// the heartbeat alone never notices, however quick the restart was. Nor
/// can a question about the channel tell the two clients apart: knxd 0.14
/// answers a CONNECTIONSTATE_REQUEST with "connected" for any channel that
/// somebody holds, whatever control endpoint it names or comes from, and
/// keeps one receive counter per channel for all of its requests, so that
/// any other request on the channel may be taken for its new holder's (and
/// that client's own request then for a repetition, and lost). What a
/// restart does change is the server's socket: the watch notes the
/// server's sockets in the UDP table of its network namespace (those bound
/// to the server's port) before a tunnel joins (or just after, when the
/// server had not bound its port yet: joinedServer), and finds them gone once
/// the server that holds the tunnel has ended. It sees them where the
/// server runs in the watch's network namespace, as in the tests and the
/// simulated road; of a server elsewhere it can only tell that it is gone
/// (when a check falls while it is down).
///
/// Each check asks from one UDP socket, which the watch keeps for its whole
/// life, connected to the server's control endpoint (so that a port where
/// nothing listens any more is reported as refused), a DESCRIPTION_REQUEST
/// (route back: answered to this socket), and then reads the UDP table:
///
///   description refused                           SERVER_GONE
///   no description answer in time                 UNKNOWN (proves nothing)
///   answer, the server's sockets not in sight     UNKNOWN
///   answer, a socket noted at the join gone       TUNNEL_LOST
///   answer, every socket noted at the join there  TUNNEL_HELD
///
/// A client of the server's port in the same namespace (a routing client
/// binds it too) that was there at the join and has gone since is taken for
/// the server: the gateway then joins again needlessly.
///
/// One thread at a time checks (it blocks for at most ANSWER_WAIT_MS);
/// serverSockets, joinedServer and holds may be called from any thread: the
/// watch reads the UDP table of the namespace it was made in, whichever
/// namespace the calling thread is in (a pool thread made elsewhere, say).
class ServerWatch
{
public:
    enum Verdict
    {
        TUNNEL_HELD,
        TUNNEL_LOST,
        SERVER_GONE,
        UNKNOWN
    };

    /// The inodes of the sockets bound to the server's port.
    using Sockets = std::set<std::string>;

    static constexpr long ANSWER_WAIT_MS = 500;

    /// Opens the watch's socket and its view of the UDP table (calling
    /// thread's network namespace).
    ServerWatch(const std::string& server, uint16_t port);

    /// The server's sockets as the UDP table of the watch's network
    /// namespace lists them now (empty when the server runs elsewhere).
    /// Taken before a tunnel joins, they are those of the server it joined
    /// (a restart in between counts as one after the join).
    Sockets serverSockets() const;
    /// The sockets of the server that a tunnel has just joined, given those
    /// noted (serverSockets) before it connected: the noted ones, or, when
    /// none was bound then (the server bound its port between the noting
    /// and the CONNECT_REQUEST), those bound now, just after the join. Only
    /// a restart within the microseconds between the join and this call
    /// goes unseen then.
    Sockets joinedServer(const Sockets& notedBefore) const;
    /// Whether the server a tunnel joined (joined, from joinedServer) still
    /// runs, as far as the UDP table tells: every socket of joined is
    /// there, or joined is empty (a server elsewhere: nothing to tell).
    bool holds(const Sockets& joined) const;
    /// One check of a tunnel that joined the server after serverSockets
    /// returned joined (see the table above).
    Verdict check(const Sockets& joined);

private:
    /// Reads what an earlier check left on the socket (a late answer, a
    /// refusal), so that the answer read next is this check's.
    void drain();

    Poco::Net::DatagramSocket _socket;
    uint16_t _port;
    /// /proc/thread-self/net/udp of the constructing thread, rewound for
    /// each reading under the mutex.
    mutable std::mutex _tableMutex;
    mutable std::ifstream _table;
};

void PrintTo(ServerWatch::Verdict verdict, std::ostream* os);

} // namespace test
} // namespace ravo2

#endif
