#include "support/WindowClicks.h"

#include <QTest>
#include <QWidget>

namespace mek {
namespace test {

void clickThroughWindow(QWidget& widget, QPoint pos, int clicks)
{
    QWidget* window = widget.window();
    const QPoint inWindow = widget.mapTo(window, pos);
    for (int i = 0; i < clicks; ++i)
    {
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, inWindow);
        QTest::lastMouseTimestamp -= QTest::mouseDoubleClickInterval; // the next click follows at once
    }
    QTest::lastMouseTimestamp += QTest::mouseDoubleClickInterval; // a later click starts anew
}

void pauseBetweenClicks(int ms)
{
    // The clicks before have moved the clock on by the double-click interval.
    QTest::lastMouseTimestamp += static_cast<ulong>(qMax(0, ms - QTest::mouseDoubleClickInterval));
}

} // namespace test
} // namespace mek
