#include "widgets/KnxAddressSmallWidget.h"

#include "support/ModalDriver.h"

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace mek {
namespace {

TEST(KnxAddressSmallWidgetTest, startsAtOneOneOneInBothModes)
{
    KnxAddressSmallWidget widget;
    EXPECT_EQ(widget.address(), 0x1101);
    EXPECT_EQ(widget.addressEdit()->part(1)->text(), "1");
    EXPECT_EQ(widget.addressEdit()->part(3)->text(), "1");
    QSignalSpy spy(&widget, &KnxAddressSmallWidget::addressChanged);
    widget.setMode(1);
    EXPECT_EQ(widget.hexSpinBox()->text(), "1101");
    EXPECT_EQ(spy.count(), 0);
    widget.show();
    test::saveScreenshot(&widget, "KnxAddressSmallWidget");
}

TEST(KnxAddressSmallWidgetTest, typingInOneGoWithFullStops)
{
    KnxAddressSmallWidget widget;
    widget.show();
    QApplication::setActiveWindow(&widget);
    KnxAddressEdit* edit = widget.addressEdit();
    edit->part(1)->setFocus();
    edit->part(1)->editor()->selectAll();
    QSignalSpy spy(&widget, &KnxAddressSmallWidget::addressChanged);
    QTest::keyClicks(edit->part(1)->editor(), "2");
    QTest::keyClick(edit->part(1)->editor(), '.');
    EXPECT_TRUE(edit->part(2)->hasFocus());
    edit->part(2)->editor()->selectAll();
    QTest::keyClicks(edit->part(2)->editor(), "3");
    QTest::keyClick(edit->part(2)->editor(), '.');
    edit->part(3)->editor()->selectAll();
    QTest::keyClicks(edit->part(3)->editor(), "45");
    EXPECT_EQ(widget.address(), 0x232D);
    ASSERT_FALSE(spy.isEmpty());
    EXPECT_EQ(spy.last().at(0).value<ushort>(), 0x232D);
    EXPECT_EQ(widget.hexSpinBox()->value(), 0x232D);
}

TEST(KnxAddressSmallWidgetTest, zeroKeyAndBackspaceNavigation)
{
    KnxAddressEdit edit;
    edit.show();
    QApplication::setActiveWindow(&edit);
    QLineEdit* first = edit.part(1)->editor();
    edit.part(1)->setFocus();
    first->clear();
    QTest::keyClick(first, '0');
    EXPECT_EQ(first->text(), "0");
    EXPECT_TRUE(edit.part(2)->hasFocus());

    QLineEdit* third = edit.part(3)->editor();
    edit.part(3)->setFocus();
    third->clear();
    QTest::keyClick(third, Qt::Key_Backspace);
    EXPECT_EQ(third->text(), "0");
    EXPECT_TRUE(edit.part(2)->hasFocus());
    EXPECT_EQ(edit.part(2)->editor()->cursorPosition(), edit.part(2)->editor()->text().size());
}

TEST(KnxAddressSmallWidgetTest, zeroAfterDigitStaysInPart)
{
    KnxAddressEdit edit;
    edit.show();
    QApplication::setActiveWindow(&edit);
    QLineEdit* first = edit.part(1)->editor();
    edit.part(1)->setFocus();
    first->selectAll();
    QTest::keyClicks(first, "10");
    EXPECT_EQ(first->text(), "10");
    EXPECT_TRUE(edit.part(1)->hasFocus());
}

TEST(KnxAddressSmallWidgetTest, groupTypeClampsTheLine)
{
    KnxAddressSmallWidget widget;
    widget.setAddress(0x1901);
    QSignalSpy spy(&widget, &KnxAddressSmallWidget::addressChanged);
    widget.setAddressType(1);
    EXPECT_EQ(widget.address(), 0x1F01);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).value<ushort>(), 0x1F01);
    EXPECT_EQ(widget.addressEdit()->part(1)->text(), "3");
}

TEST(KnxAddressSmallWidgetTest, hexEditKeepsPartsInStepAndSameAddressEmitsNothing)
{
    KnxAddressSmallWidget widget;
    widget.setMode(1);
    QSignalSpy spy(&widget, &KnxAddressSmallWidget::addressChanged);
    widget.setAddress(0x2345);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(widget.addressEdit()->address(), 0x2345);
    EXPECT_EQ(widget.addressEdit()->part(2)->text(), "3");
    widget.setMode(0);
    widget.setAddress(0x2345);
    EXPECT_EQ(spy.count(), 1);
}

} // namespace
} // namespace mek
