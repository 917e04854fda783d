#ifndef Ravo2_Tests_Support_TunnelGateway_INCLUDED
#define Ravo2_Tests_Support_TunnelGateway_INCLUDED

#include "support/GatewaySimulator.h"

#include "connector/SlotGuard.h"

#include <boost/signals2/connection.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace lumora {
namespace access {
class TunnelingConnector;
}
} // namespace lumora

namespace ravo2 {
namespace test {

/// Places a GatewaySimulator on a KNX bus as a KNXnet/IP tunnel client (link
/// layer, UDP) of a server such as knxd: the gateway takes the tunnel's
/// individual address from the connect response, answers the L_Data.ind
/// frames addressed to it with L_Data.req frames through the tunnel, and
/// sends its bus-monitor reports and learn responses the same way.
///
/// Threads: received frames reach the simulator on the connector's
/// notification thread, which also sends the answers (each acknowledged by
/// the server before the next). The connection closes with the object.
/// After the server ended the connection, the next frame the gateway sends
/// connects again; the gateway answers at the address the new tunnel has.
class TunnelGateway
{
public:
    /// Connects to server:port (the calling thread's network namespace) and
    /// starts the simulator with state. Throws the connector's exception
    /// when the server does not take the connection.
    TunnelGateway(const std::string& server, uint16_t port, GatewayState state = GatewayState::standard());
    ~TunnelGateway();
    TunnelGateway(const TunnelGateway&) = delete;
    TunnelGateway& operator=(const TunnelGateway&) = delete;

    GatewaySimulator& gateway() { return *_gateway; }
    uint16_t address() const { return _gateway->address(); }

    /// False once the server ended the tunnel or stopped answering its
    /// heartbeat (a restarted server does both, unless it gave the channel
    /// to another client).
    bool isConnected() const;
    /// The tunnel's channel (communication channel id of the connect response).
    uint8_t channel() const;
    /// For a server seen gone, or one that gave the tunnel's channel to
    /// another client: the gateway leaves the tunnel without a word (a
    /// goodbye would carry the channel, and the server would end the tunnel
    /// of whichever client has that channel now). Nothing more goes through
    /// the tunnel; its heartbeat, receive thread and socket end here, so the
    /// owner may delete the object afterwards (which then sends nothing).
    void abandon();
    /// Asked before each frame the gateway sends through the tunnel (its
    /// answers, on the connector's notification thread; its reports, on the
    /// caller's) and before the destructor's goodbye: whether the server
    /// that gave the tunnel still holds it for the gateway. Once it says no,
    /// nothing more goes through the tunnel (the frames are dropped) and the
    /// destructor leaves it without a goodbye, as abandon does. Unset: the
    /// gateway sends as long as the tunnel is connected. Any thread.
    void setSendGuard(std::function<bool()> stillHeld);

private:
    /// False once the guard said no (then for good). Under _sendMutex.
    bool maySend();

    void sendToBus(const Bytes& frame);

    std::shared_ptr<lumora::access::TunnelingConnector> _tunnel;
    std::shared_ptr<GatewaySimulator> _gateway;
    boost::signals2::scoped_connection _received;
    lumora::connector::SlotGuard _slotGuard;
    /// Held around each frame's way through the tunnel (until acknowledged):
    /// the answers (notification thread) and the owner's reports take turns,
    /// and a send that finds the tunnel ended connects again only once.
    std::mutex _sendMutex;
    std::function<bool()> _stillHeld;  // under _sendMutex
    bool _channelLost = false;         // under _sendMutex
};

} // namespace test
} // namespace ravo2

#endif
