#ifndef Ravo2_Tests_Support_TunnelledTestPort_INCLUDED
#define Ravo2_Tests_Support_TunnelledTestPort_INCLUDED

#include "support/TestKnxPort.h"

#include "connector/SlotGuard.h"

#include <boost/signals2/connection.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace lumora {
namespace access {
class TunnelingConnector;
}
} // namespace lumora

namespace ravo2 {
namespace test {

using Bytes = std::vector<uint8_t>;

/// The tool's side of the road through a KNXnet/IP server until a tunnelling
/// port carries it: a lumora TestKnxPort whose every sent L_Data.req goes
/// out through a tunnel connection (link layer, UDP) to server:port, and
/// which receives everything the tunnel delivers (L_Data.con from the
/// server, L_Data.ind from the bus) as its received telegrams. The port's
/// own confirmations are off and its individual address is the tunnel's.
///
/// The port, the services and the kernel on it work as on any KNX port;
/// sending blocks until the server acknowledged the frame.
class TunnelledTestPort
{
public:
    /// Connects (the calling thread's network namespace); throws the
    /// connector's exception when the server does not take the connection.
    TunnelledTestPort(const std::string& server, uint16_t port);
    /// Closes the tunnel; the port stays usable but sends nowhere.
    ~TunnelledTestPort();
    TunnelledTestPort(const TunnelledTestPort&) = delete;
    TunnelledTestPort& operator=(const TunnelledTestPort&) = delete;

    lumora::test::TestKnxPort& port() { return *_port; }
    const lumora::test::TestKnxPort::Ptr& portPtr() const { return _port; }
    uint16_t address() const { return _address; }

private:
    std::shared_ptr<lumora::access::TunnelingConnector> _tunnel;
    lumora::test::TestKnxPort::Ptr _port;
    uint16_t _address = 0;
    boost::signals2::scoped_connection _received;
    lumora::connector::SlotGuard _slotGuard;
};

} // namespace test
} // namespace ravo2

#endif
