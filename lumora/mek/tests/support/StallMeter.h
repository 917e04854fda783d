#ifndef Mek_Tests_Support_StallMeter_INCLUDED
#define Mek_Tests_Support_StallMeter_INCLUDED

#include <QElapsedTimer>
#include <QTimer>

namespace mek {
namespace test {

/// The longest pause of the GUI thread's event loop between start and stop:
/// the longest gap between two ticks of a 1 ms timer, counting the gaps from
/// start to the first tick and from the last tick to stop (so that work that
/// blocks the thread until stop is counted too). How long the window could
/// not repaint or take a click at worst. For benchmarks: GUI thread only.
class StallMeter
{
public:
    StallMeter();

    void start();
    /// The longest gap, in milliseconds.
    double stop();

private:
    void tick();

    QTimer _timer;
    QElapsedTimer _clock;
    qint64 _last = 0;
    qint64 _worst = 0;
};

} // namespace test
} // namespace mek

#endif
