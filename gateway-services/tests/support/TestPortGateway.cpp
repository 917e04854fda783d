/*
 * Wires a simulator to a test port both ways: a rule hands it matching requests, a sender injects
 * its own frames.
 */
#include "support/TestPortGateway.h"

namespace ravo2 {
namespace test {

namespace cemi = lumora::test::cemi;

TestPortGateway::TestPortGateway(lumora::test::TestKnxPort& port, std::shared_ptr<GatewaySimulator> gateway)
    : _gateway(std::move(gateway))
{
    // Copied once: a later setAddress on the simulator does not change what the rule matches.
    const uint16_t address = _gateway->address();
    auto simulator = _gateway;
    port.addRule(
        [address](const Bytes& frame) {
            if (cemi::messageCode(frame) != cemi::L_DATA_REQ)
                return false;
            // Group destination 0 is the broadcast.
            return cemi::isGroup(frame) ? cemi::destination(frame) == 0 : cemi::destination(frame) == address;
        },
        [simulator](const Bytes& frame) { return simulator->receive(frame); });
    // Not owned: the port must outlive the simulator's sending.
    lumora::test::TestKnxPort* target = &port;
    _gateway->setSender([target](const Bytes& frame) { target->inject(frame); });
}

} // namespace test
} // namespace ravo2
