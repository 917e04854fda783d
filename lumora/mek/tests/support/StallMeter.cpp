/*
 * Measures gaps by reading a clock at each timer tick and keeping the largest difference from the
 * reading before.
 */
#include "support/StallMeter.h"

#include <algorithm>

namespace mek {
namespace test {

StallMeter::StallMeter()
{
    _timer.setInterval(1);
    _timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&_timer, &QTimer::timeout, [this]() { tick(); });
}

void StallMeter::start()
{
    _clock.start();
    _last = 0;
    _worst = 0;
    _timer.start();
}

double StallMeter::stop()
{
    // Counts the gap still open, for which no tick has come.
    tick();
    _timer.stop();
    return _worst / 1e6;
}

void StallMeter::tick()
{
    const qint64 now = _clock.nsecsElapsed();
    _worst = std::max(_worst, now - _last);
    _last = now;
}

} // namespace test
} // namespace mek
