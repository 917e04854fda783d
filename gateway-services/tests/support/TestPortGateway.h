#ifndef Ravo2_Tests_Support_TestPortGateway_INCLUDED
#define Ravo2_Tests_Support_TestPortGateway_INCLUDED

#include "support/GatewaySimulator.h"
#include "support/TestKnxPort.h"

#include <memory>

namespace ravo2 {
namespace test {

/// Places a GatewaySimulator behind a lumora TestKnxPort (in-process,
/// deterministic): every L_Data.req that the port sends to the gateway's
/// address, or as broadcast, reaches the simulator on the sending thread;
/// its answers and the frames it sends on its own are delivered by the
/// port's injector thread like received telegrams.
///
/// The port's rule keeps the simulator alive for as long as the port lives.
class TestPortGateway
{
public:
    TestPortGateway(lumora::test::TestKnxPort& port, std::shared_ptr<GatewaySimulator> gateway);

    GatewaySimulator& gateway() { return *_gateway; }
    const std::shared_ptr<GatewaySimulator>& gatewayPtr() const { return _gateway; }

private:
    std::shared_ptr<GatewaySimulator> _gateway;
};

} // namespace test
} // namespace ravo2

#endif
