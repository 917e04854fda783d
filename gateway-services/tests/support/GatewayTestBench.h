#ifndef Ravo2_Tests_Support_GatewayTestBench_INCLUDED
#define Ravo2_Tests_Support_GatewayTestBench_INCLUDED

#include "support/ServiceTestBench.h"
#include "support/TestPortGateway.h"

#include <memory>

namespace ravo2 {
namespace test {

/// A lumora ServiceTestBench (test port, optional kernel, service port) with
/// a simulated gateway at GATEWAY on its port. Services configured through
/// configure() address the gateway over the bench's route.
class GatewayTestBench
{
public:
    static constexpr uint16_t GATEWAY = GatewaySimulator::DEFAULT_ADDRESS;

    explicit GatewayTestBench(const lumora::test::ServiceRoute& route, GatewayState state = GatewayState::standard());

    lumora::test::ServiceTestBench& bench() { return _bench; }
    lumora::test::TestKnxPort& port() { return _bench.port(); }
    const lumora::services::ServicePort::Ptr& servicePort() const { return _bench.servicePort(); }
    GatewaySimulator& gateway() { return _placement.gateway(); }

    /// GATEWAY, the route's connection mode and the response timeout.
    void configure(lumora::services::DeviceService& service, unsigned int timeoutMs = 1000) const;

private:
    lumora::test::ServiceTestBench _bench;
    TestPortGateway _placement;
};

} // namespace test
} // namespace ravo2

#endif
