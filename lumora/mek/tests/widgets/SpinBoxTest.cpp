/*
 * Checks how the spin boxes turn values into decimal or hexadecimal text and back, and which key
 * strokes they accept for a given range. Typed input is read from the inner line edit, because
 * that text exists before it becomes the box's value.
 */
#include "widgets/SpinBox.h"

#include "support/ModalDriver.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace mek {
namespace {

TEST(SpinBoxTest, hexModeShowsLowerCaseAndUpperCasesWhileTyping)
{
    HexSpinBox box;
    box.setRange(0, 0xFFFF);
    box.show();
    box.findChild<QLineEdit*>()->selectAll();
    QTest::keyClicks(&box, "ff");
    EXPECT_EQ(box.findChild<QLineEdit*>()->text(), "FF");
    box.interpretText();
    EXPECT_EQ(box.value(), 255);
    box.setValue(171);
    // The validator upper-cases whatever the line edit shows.
    EXPECT_EQ(box.text(), "AB");
}

TEST(SpinBoxTest, modeSwitchRedrawsTheValue)
{
    SpinBox box;
    box.setRange(0, 1000);
    box.setValue(255);
    EXPECT_EQ(box.text(), "255");
    box.setMode(1);
    EXPECT_EQ(box.text(), "FF");
    box.setMode(0);
    EXPECT_EQ(box.text(), "255");
}

TEST(SpinBoxTest, aboveMaximumIsRefusedBelowMinimumIsIntermediate)
{
    SpinBox box;
    box.setRange(10, 100);
    box.show();
    box.findChild<QLineEdit*>()->selectAll();
    QTest::keyClicks(&box, "5");
    EXPECT_EQ(box.findChild<QLineEdit*>()->text(), "5");
    // The first 0 makes 50, which lies within 10 to 100; the second would make 500 and is refused,
    // so the text stays at 50.
    QTest::keyClicks(&box, "00");
    EXPECT_EQ(box.findChild<QLineEdit*>()->text(), "50");
    QTest::keyClicks(&box, "-");
    EXPECT_EQ(box.findChild<QLineEdit*>()->text(), "50");
}

} // namespace
} // namespace mek
