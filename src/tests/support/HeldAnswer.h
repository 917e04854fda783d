#ifndef Solvane_Tests_Support_HeldAnswer_INCLUDED
#define Solvane_Tests_Support_HeldAnswer_INCLUDED

#include "support/GatewaySimulator.h"

#include <QTimer>

#include <cstdint>
#include <functional>

namespace solvane {
namespace test {

/// Holds the simulated gateway's next answer to one property of object 6
/// (GatewayFault::HOLD, at most holdMs) and watches on the GUI thread: a
/// timer ticks every 5 ms, and each tick that finds the answer held runs
/// whileHeld, until it returns true; then the answer goes out. handled()
/// tells whether that happened, that is whether the GUI thread handled its
/// events while the session waited for the gateway (a GUI thread blocked in
/// the session's call cannot: the answer then goes out only after holdMs,
/// unseen). Keep holdMs below the services' response time-out (1000 ms).
class HeldAnswer
{
public:
    /// Returns true when the answer may go out.
    using WhileHeld = std::function<bool()>;

    HeldAnswer(ravo2::test::GatewaySimulator& gateway, uint8_t propertyId, WhileHeld whileHeld = {}, int holdMs = 500);
    ~HeldAnswer();
    HeldAnswer(const HeldAnswer&) = delete;
    HeldAnswer& operator=(const HeldAnswer&) = delete;

    bool handled() const { return _handled; }

private:
    void tick();

    ravo2::test::GatewaySimulator& _gateway;
    WhileHeld _whileHeld;
    QTimer _timer;
    bool _handled = false;
};

} // namespace test
} // namespace solvane

#endif
