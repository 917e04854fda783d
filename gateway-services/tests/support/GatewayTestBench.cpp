/*
 * Puts a simulated gateway on a test bench's port and points device services at it.
 */
#include "support/GatewayTestBench.h"

#include "connector/SdkKeys.h"

namespace ravo2 {
namespace test {

// _bench is declared before _placement, so its port already exists when _placement adds a rule to
// it.
GatewayTestBench::GatewayTestBench(const lumora::test::ServiceRoute& route, GatewayState state)
    : _bench(route), _placement(_bench.port(), std::make_shared<GatewaySimulator>(GATEWAY, std::move(state)))
{
}

void GatewayTestBench::configure(lumora::services::DeviceService& service, unsigned int timeoutMs) const
{
    service.setIndividualAddress(GATEWAY);
    service.setConnectionOriented(_bench.route().connected);
    service.setProperty(lumora::keys::INPUT_TIMEOUT, timeoutMs);
}

} // namespace test
} // namespace ravo2
