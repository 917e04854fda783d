/*
 * Sends synthetic mouse events to a plain widget and checks that the installed filter turns a
 * press, move and release into the signal of the matching gesture. The filter is made for the left
 * button, and a drag with the right one must leave both gestures silent.
 */
#include "gesture/VyxMouseGesture.h"
#include "gesture/VyxMouseGestureFilter.h"

#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

TEST(VyxMouseGestureFilterTest, SwipeWithTheButtonFiresItsGesture)
{
    QWidget area;
    area.resize(300, 200);
    auto* filter = new VyxMouseGestureFilter(Qt::LeftButton, &area);
    auto* left = new VyxMouseGesture({Left}, filter);
    auto* right = new VyxMouseGesture({Right}, filter);
    filter->registerGesture(left);
    filter->registerGesture(right);
    area.installEventFilter(filter);
    QSignalSpy leftSpy(left, &VyxMouseGesture::gestured);
    QSignalSpy rightSpy(right, &VyxMouseGesture::gestured);

    QTest::mousePress(&area, Qt::LeftButton, Qt::NoModifier, QPoint(250, 100));
    QTest::mouseMove(&area, QPoint(150, 102));
    QTest::mouseRelease(&area, Qt::LeftButton, Qt::NoModifier, QPoint(40, 100));
    EXPECT_EQ(leftSpy.count(), 1);
    EXPECT_EQ(rightSpy.count(), 0);

    // Another button draws no stroke.
    QTest::mousePress(&area, Qt::RightButton, Qt::NoModifier, QPoint(40, 100));
    // With the left button this path from x 40 to 250 would be a stroke to the right, so the count
    // of 0 shows that the button made the difference.
    QTest::mouseRelease(&area, Qt::RightButton, Qt::NoModifier, QPoint(250, 100));
    EXPECT_EQ(rightSpy.count(), 0);
    EXPECT_EQ(left->directionList(), DirectionList{Left});
}

} // namespace
