/*
 * Arms one hold on the gateway, then polls it from the GUI thread's event loop until the answer
 * may go out or the object ends.
 */
#include "support/HeldAnswer.h"

namespace solvane {
namespace test {

HeldAnswer::HeldAnswer(ravo2::test::GatewaySimulator& gateway, uint8_t propertyId, WhileHeld whileHeld, int holdMs)
    : _gateway(gateway), _whileHeld(std::move(whileHeld))
{
    ravo2::test::GatewayFault hold;
    hold.kind = ravo2::test::GatewayFault::HOLD;
    hold.propertyId = propertyId;
    hold.holdMs = holdMs;
    _gateway.injectFault(hold);
    _timer.setInterval(5);
    QObject::connect(&_timer, &QTimer::timeout, [this] { tick(); });
    _timer.start();
}

HeldAnswer::~HeldAnswer()
{
    _timer.stop();
    _gateway.releaseHeld();
}

void HeldAnswer::tick()
{
    // After the one release later ticks return here; the timer itself runs on until the
    // destructor.
    if (_handled || !_gateway.holding())
        return;
    if (_whileHeld && !_whileHeld())
        return;
    _handled = true;
    _gateway.releaseHeld();
}

} // namespace test
} // namespace solvane
