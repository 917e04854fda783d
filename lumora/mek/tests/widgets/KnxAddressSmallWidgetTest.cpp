#include "widgets/KnxAddressSmallWidget.h"

#include "support/AddressFieldRow.h"
#include "support/ClippedText.h"
#include "support/ModalDriver.h"
#include "support/WindowClicks.h"

#include "utility/KnxAddressFormatter.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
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


// Typing an address the natural way, as a person does: click a part, Ctrl+A
// (the whole address), type it (or paste it), Tab out. The field shows exactly
// that address and reports it. A key a part cannot take is refused and
// changes nothing: the digits typed after it go on after the digits before it.
struct TypingCase
{
    std::string name;
    int addressType;
    ushort start;
    int clickedPart;
    QString keys;
    bool paste; ///< keys go to the clipboard and Ctrl+V pastes them
    ushort expected;
};

void PrintTo(const TypingCase& c, std::ostream* os)
{
    *os << c.name;
}

class KnxAddressTyping : public ::testing::TestWithParam<TypingCase>
{
protected:
    /// The address field with a line edit after it, to which Tab moves on.
    struct Window
    {
        QWidget window;
        KnxAddressSmallWidget* address = new KnxAddressSmallWidget(&window);
        QLineEdit* next = new QLineEdit(&window);
        Window()
        {
            auto* layout = new QHBoxLayout(&window);
            layout->addWidget(address);
            layout->addWidget(next);
        }
    };
};

TEST_P(KnxAddressTyping, givesExactlyTheAddressTyped)
{
    const TypingCase& c = GetParam();
    Window w;
    w.address->setAddressType(c.addressType);
    w.address->setAddress(c.start);
    w.window.show();
    QApplication::setActiveWindow(&w.window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w.window));
    QSignalSpy changed(w.address, &KnxAddressSmallWidget::addressChanged);

    KnxAddressEdit* edit = w.address->addressEdit();
    QTest::mouseClick(edit->part(c.clickedPart)->editor(), Qt::LeftButton);
    ASSERT_TRUE(edit->part(c.clickedPart)->hasFocus());
    if (c.paste)
    {
        QApplication::clipboard()->setText(c.keys);
        QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_V, Qt::ControlModifier);
    }
    else
    {
        QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(static_cast<QWidget*>(nullptr), c.keys);
    }
    // Tab moves on part by part and leaves the field from its last part.
    int part = 3;
    while (part > 0 && !edit->part(part)->hasFocus())
        --part;
    ASSERT_NE(0, part) << "the focus left the field before Tab";
    for (; part <= 3; ++part)
        QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Tab);
    EXPECT_TRUE(w.next->hasFocus());

    const KnxAddressEdit& shown = *edit;
    EXPECT_EQ(c.expected, w.address->address()) << "shows " << shown.part(1)->text().toStdString() << " "
                                                << shown.part(2)->text().toStdString() << " "
                                                << shown.part(3)->text().toStdString();
    const lumora::utility::KnxAddressFormatter formatter(c.addressType != 0);
    const QString text = QString::fromStdString(formatter.format(c.expected, 2, false));
    const QChar separator = c.addressType != 0 ? '/' : '.';
    EXPECT_EQ(text, QStringList({shown.part(1)->text(), shown.part(2)->text(), shown.part(3)->text()}).join(separator));
    if (c.expected != c.start)
    {
        ASSERT_FALSE(changed.isEmpty());
        EXPECT_EQ(c.expected, changed.last().at(0).value<ushort>());
    }
}

INSTANTIATE_TEST_SUITE_P(Keys, KnxAddressTyping,
    ::testing::Values(TypingCase{"IndividualFromTheFirstPart", 0, 0xFFFF, 1, "1.1.240", false, 0x11F0},
        TypingCase{"IndividualFromTheMiddlePart", 0, 0xFFFF, 2, "1.1.240", false, 0x11F0},
        TypingCase{"IndividualFromTheLastPart", 0, 0xFFFF, 3, "1.1.240", false, 0x11F0},
        TypingCase{"IndividualWithSlashes", 0, 0xFFFF, 1, "1/1/240", false, 0x11F0},
        TypingCase{"IndividualZeros", 0, 0xFFFF, 1, "0.0.1", false, 0x0001},
        TypingCase{"IndividualZerosOverZeros", 0, 0x0005, 1, "0.0.1", false, 0x0001},
        TypingCase{"IndividualAllDigits", 0, 0x0000, 2, "15.15.255", false, 0xFFFF},
        TypingCase{"IndividualCommaIsRefused", 0, 0xFFFF, 1, "1,1.1.5", false, 0xB105},
        TypingCase{"IndividualLetterIsRefused", 0, 0xFFFF, 1, "1a.2.3", false, 0x1203},
        TypingCase{"IndividualPartAboveItsRange", 0, 0xFFFF, 1, "1.16.5", false, 0x1105},
        TypingCase{"GroupThreeLevels", 1, 0x0001, 1, "1/1/1", false, 0x0901},
        TypingCase{"GroupFromTheLastPart", 1, 0x0001, 3, "31/7/255", false, 0xFFFF},
        TypingCase{"GroupWithFullStops", 1, 0x0001, 2, "2.3.4", false, 0x1304},
        TypingCase{"GroupCommaIsRefused", 1, 0x0001, 1, "1,0/1/1", false, 0x5101},
        TypingCase{"PasteIntoTheMiddlePart", 0, 0xFFFF, 2, "1.1.240", true, 0x11F0},
        TypingCase{"PasteGroupTwoLevels", 1, 0x0001, 3, "1/515", true, 0x0A03},
        TypingCase{"PasteWithCommaIsRefused", 0, 0xFFFF, 1, "1,1.1.5", true, 0xFFFF},
        TypingCase{"PasteOfAnotherKindIsRefused", 0, 0xFFFF, 1, "1/1/1", true, 0xFFFF}),
    [](const ::testing::TestParamInfo<TypingCase>& info) { return info.param.name; });

// Where "/" needs Shift (a German keyboard: Shift+7), the Shift key's own
// press comes between the "0" that moved on and the "/" typed after it.
TEST(KnxAddressSmallWidgetTest, aShiftedSlashAfterAZeroIsTheSeparatorItMoved)
{
    KnxAddressSmallWidget widget;
    widget.setAddressType(1);
    widget.setAddress(0x0101);  // 0/1/1: the first part already shows the 0 typed
    widget.show();
    QApplication::setActiveWindow(&widget);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&widget));
    QTest::mouseClick(widget.addressEdit()->part(1)->editor(), Qt::LeftButton);
    QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_A, Qt::ControlModifier);
    for (const QChar c : QString("0/0/5"))
    {
        if (c == '/')
        {
            QTest::keyPress(static_cast<QWidget*>(nullptr), Qt::Key_Shift);
            QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Slash, Qt::ShiftModifier);
            QTest::keyRelease(static_cast<QWidget*>(nullptr), Qt::Key_Shift, Qt::ShiftModifier);
        }
        else
            QTest::keyClick(static_cast<QWidget*>(nullptr), c.toLatin1());
    }
    const KnxAddressEdit& shown = *widget.addressEdit();
    EXPECT_EQ(QStringList({"0", "0", "5"}), QStringList({shown.part(1)->text(), shown.part(2)->text(), shown.part(3)->text()}));
    EXPECT_EQ(0x0005, widget.address());
}

TEST(KnxAddressSmallWidgetTest, aRefusedKeyLeavesTheCursorWhereItWas)
{
    KnxAddressSmallWidget widget;
    widget.setAddress(0xFFFF);
    widget.show();
    QApplication::setActiveWindow(&widget);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&widget));
    QLineEdit* first = widget.addressEdit()->part(1)->editor();
    QTest::mouseClick(first, Qt::LeftButton);
    QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(static_cast<QWidget*>(nullptr), "1,");
    EXPECT_EQ("1", first->text());
    EXPECT_EQ("", first->selectedText());
    EXPECT_EQ(1, first->cursorPosition());
    EXPECT_TRUE(widget.addressEdit()->part(1)->hasFocus());
    QTest::keyClicks(static_cast<QWidget*>(nullptr), "2");
    EXPECT_EQ("12", first->text()) << "the digit typed next goes after the cursor";
}

using FieldRow = test::AddressFieldRow;

// An address typed part by part as a person does it: into the field (by a
// click into its first part or by Tab from the field before), the parts
// with Tab (or backwards with Shift+Tab) between them, and Tab (Shift+Tab)
// from the last part out of the field. Each Tab into a part selects its
// text, so that what is typed replaces it.
struct PartByPartCase
{
    std::string name;
    int addressType;
    ushort start;
    bool tabIn;         ///< Tab from the field before, else a click into the first part
    QStringList steps;  ///< "Tab", "Backtab" or the text typed
    ushort expected;
    QString focusAfter; ///< where the focus ends
};

void PrintTo(const PartByPartCase& c, std::ostream* os) { *os << c.name; }

class KnxAddressPartByPart : public ::testing::TestWithParam<PartByPartCase>
{
};

TEST_P(KnxAddressPartByPart, givesTheAddressTypedAndLeavesFromTheLastPart)
{
    const PartByPartCase& c = GetParam();
    FieldRow row(c.addressType, c.start);
    ASSERT_TRUE(row.show());
    KnxAddressEdit* edit = row.address->addressEdit();
    if (c.tabIn)
    {
        QTest::mouseClick(row.before, Qt::LeftButton);
        QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Tab);
    }
    else
        QTest::mouseClick(edit->part(1)->editor(), Qt::LeftButton);
    ASSERT_EQ(1, row.focusedPart()) << "the focus is on " << row.focusName().toStdString();
    QStringList seen;
    for (const QString& step : c.steps)
    {
        if (step == "Tab")
            QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Tab);
        else if (step == "Backtab")
            QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Backtab, Qt::ShiftModifier);
        else
            QTest::keyClicks(static_cast<QWidget*>(nullptr), step);
        seen << row.focusName();
        const int part = row.focusedPart();
        if (part != 0 && step.endsWith("tab", Qt::CaseInsensitive))
        {
            const QLineEdit& line = *edit->part(part)->editor();
            EXPECT_EQ(line.text(), line.selectedText()) << "part " << part << " is entered with its text selected";
        }
    }
    EXPECT_EQ(c.focusAfter, row.focusName()) << "focus after each step: " << seen.join(", ").toStdString();
    EXPECT_EQ(c.expected, row.address->address()) << "shows " << row.parts().join(' ').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Keys, KnxAddressPartByPart,
    ::testing::Values(
        PartByPartCase{"IndividualClickedIn", 0, 0xFFFF, false, {"1", "Tab", "1", "Tab", "240", "Tab"}, 0x11F0,
            "the format list"},
        PartByPartCase{"IndividualTabbedIn", 0, 0xFFFF, true, {"1", "Tab", "1", "Tab", "240", "Tab"}, 0x11F0,
            "the format list"},
        PartByPartCase{"GroupClickedIn", 1, 0x0001, false, {"31", "Tab", "7", "Tab", "255", "Tab"}, 0xFFFF,
            "the format list"},
        PartByPartCase{"TheLastPartStaysUntilTab", 0, 0xFFFF, false, {"1", "Tab", "1", "Tab", "240"}, 0x11F0,
            "part 3"},
        PartByPartCase{"BackwardsWithShiftTab", 0, 0xFFFF, false,
            {"Tab", "Tab", "240", "Backtab", "1", "Backtab", "1", "Backtab"}, 0x11F0, "the field before"},
        // A "0" typed into a part that shows 0 moves on by itself; the Tab
        // that follows is the move the person meant, not one more.
        PartByPartCase{"GroupZeroOverZeroThenTab", 1, 0x0001, false, {"0", "Tab", "7", "Tab", "255", "Tab"}, 0x07FF,
            "the format list"},
        PartByPartCase{"GroupZerosOverZerosThenTab", 1, 0x0001, false, {"0", "Tab", "0", "Tab", "5", "Tab"}, 0x0005,
            "the format list"},
        PartByPartCase{"GroupZerosTabbedIn", 1, 0x0001, true, {"0", "Tab", "0", "Tab", "5", "Tab"}, 0x0005,
            "the format list"},
        PartByPartCase{"IndividualZeroInTheMiddleThenTab", 0, 0x1005, false, {"1", "Tab", "0", "Tab", "7", "Tab"},
            0x1007, "the format list"},
        PartByPartCase{"IndividualZerosOverZerosThenTab", 0, 0x0001, false, {"0", "Tab", "0", "Tab", "7", "Tab"},
            0x0007, "the format list"},
        PartByPartCase{"ZeroThenFullStopThenTab", 1, 0x0001, false, {"0", "/", "Tab", "7", "Tab"}, 0x0007,
            "the format list"},
        PartByPartCase{"ZeroThenShiftTabGoesBack", 1, 0x0001, false, {"0", "Backtab", "3", "Tab", "Tab", "6", "Tab"},
            0x1806, "the format list"}),
    [](const ::testing::TestParamInfo<PartByPartCase>& info) { return info.param.name; });

// A click into a part that is not being edited selects it, so that the
// first key types over it; a click into the part being edited places the
// cursor where it lands.
TEST(KnxAddressSmallWidgetTest, theFirstKeyAfterAClickTypes)
{
    for (int n = 1; n <= 3; ++n)
    {
        FieldRow row(0, 0xFFFF);
        ASSERT_TRUE(row.show());
        KnxAddressEdit* edit = row.address->addressEdit();
        QTest::mouseClick(edit->part(n)->editor(), Qt::LeftButton);
        QTest::keyClicks(static_cast<QWidget*>(nullptr), "11");
        EXPECT_EQ("11", edit->part(n)->text()) << "part " << n;
        EXPECT_EQ(n, row.focusedPart());
    }
    FieldRow row(0, 0xFFFF);
    ASSERT_TRUE(row.show());
    QLineEdit* device = row.address->addressEdit()->part(3)->editor();
    QTest::mouseClick(device, Qt::LeftButton);
    QTest::keyClicks(static_cast<QWidget*>(nullptr), "2");
    QTest::mouseClick(device, Qt::LeftButton, Qt::NoModifier, QPoint(device->width() - 1, device->height() / 2));
    QTest::keyClicks(static_cast<QWidget*>(nullptr), "5");
    EXPECT_EQ("25", device->text()) << "the second click put the cursor after the 2";
    EXPECT_EQ(0xFF19, row.address->address());
}

// A part can hold the focus before the person has done anything with it:
// the window opened or came back to the front with the focus there, or the
// program put it there. The person's first click into such a part is the
// first click into it all the same: it selects the part, so that the first
// key types over it, and a later click places the cursor. A part the person
// reached with Tab, or that the field moved on to while the person typed,
// is being edited: a click into it places the cursor, as it always did.
enum class Arrival
{
    WindowOpened,        ///< the window opens with the address as its first field
    ProgramSetsFocus,    ///< setFocus with Qt::OtherFocusReason
    WindowFocusReason,   ///< setFocus with Qt::ActiveWindowFocusReason
    WindowActivatedAgain, ///< the person typed into the part, another window came and went
    TabbedIn,            ///< Tab from the field before into the first part
    MovedOnByTheField    ///< "1" and "." typed into the part before
};

struct FirstClickCase
{
    std::string name;
    Arrival arrival;
    int part;
    bool selects; ///< the click selects the part, else it places the cursor
};

void PrintTo(const FirstClickCase& c, std::ostream* os) { *os << c.name; }

class KnxAddressFirstClick : public ::testing::TestWithParam<FirstClickCase>
{
protected:
    /// A key typed through the window system into the focused part.
    static void type(QWidget& window, char key) { QTest::keyClick(window.windowHandle(), key); }

    /// A click at the right end of the part, where a placed cursor goes after its digits.
    static void clickAtTheEnd(QLineEdit& part)
    {
        test::clickThroughWindow(part, QPoint(part.width() - 2, part.height() / 2), 1);
        test::pauseBetweenClicks(800); // the person's pause: the next click is a click of its own
    }
};

TEST_P(KnxAddressFirstClick, selectsAPartWhoseFocusCameByItself)
{
    const FirstClickCase& c = GetParam();
    FieldRow row(0, 0x1101); // 1.1.1
    if (c.arrival == Arrival::WindowOpened)
        row.before->setFocusPolicy(Qt::NoFocus);
    ASSERT_TRUE(row.show());
    KnxAddressEdit* edit = row.address->addressEdit();
    QLineEdit* clicked = edit->part(c.part)->editor();
    switch (c.arrival)
    {
    case Arrival::WindowOpened:
        break;
    case Arrival::ProgramSetsFocus:
        edit->part(c.part)->setFocus(Qt::OtherFocusReason);
        break;
    case Arrival::WindowFocusReason:
        edit->part(c.part)->setFocus(Qt::ActiveWindowFocusReason);
        break;
    case Arrival::WindowActivatedAgain:
    {
        clickAtTheEnd(*clicked);
        type(row.window, '1');
        QWidget other;
        other.show();
        QApplication::setActiveWindow(&other);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
        QApplication::setActiveWindow(&row.window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&row.window));
        break;
    }
    case Arrival::TabbedIn:
        row.before->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(row.window.windowHandle(), Qt::Key_Tab);
        break;
    case Arrival::MovedOnByTheField:
        clickAtTheEnd(*edit->part(c.part - 1)->editor());
        type(row.window, '1');
        type(row.window, '.');
        break;
    }
    ASSERT_EQ(c.part, row.focusedPart()) << "the focus is on " << row.focusName().toStdString();
    ASSERT_EQ("1", clicked->text());

    clickAtTheEnd(*clicked);
    type(row.window, '1');
    if (!c.selects)
    {
        EXPECT_EQ("11", clicked->text()) << "the click into the part being edited placed the cursor after its 1";
        return;
    }
    ASSERT_EQ("1", clicked->text()) << "the first click placed the cursor instead of selecting the part";
    EXPECT_FALSE(test::showsRed(*edit->part(c.part)));
    clickAtTheEnd(*clicked);
    type(row.window, '2');
    EXPECT_EQ("12", clicked->text()) << "the click into the part being edited places the cursor after the 1";
    EXPECT_EQ(c.part, row.focusedPart());
}

INSTANTIATE_TEST_SUITE_P(Arrivals, KnxAddressFirstClick,
    ::testing::Values(FirstClickCase{"WindowOpened", Arrival::WindowOpened, 1, true},
        FirstClickCase{"ProgramSetsFocusOnTheFirstPart", Arrival::ProgramSetsFocus, 1, true},
        FirstClickCase{"ProgramSetsFocusOnTheLastPart", Arrival::ProgramSetsFocus, 3, true},
        FirstClickCase{"WindowFocusReason", Arrival::WindowFocusReason, 2, true},
        FirstClickCase{"WindowActivatedAgain", Arrival::WindowActivatedAgain, 2, true},
        FirstClickCase{"TabbedInPlacesTheCursor", Arrival::TabbedIn, 1, false},
        FirstClickCase{"MovedOnByTheFieldPlacesTheCursor", Arrival::MovedOnByTheField, 2, false}),
    [](const ::testing::TestParamInfo<FirstClickCase>& info) { return info.param.name; });

// A key that a part cannot take leaves a mark on the part (red text and a
// tip with the part's range) that outlasts the moves to the other parts,
// until the part is typed anew (here: selected by a click and typed over).
TEST(KnxAddressSmallWidgetTest, aRefusedKeyMarksItsPartUntilThePartIsTypedAnew)
{
    FieldRow row(0, 0xFFFF);
    ASSERT_TRUE(row.show());
    KnxAddressEdit* edit = row.address->addressEdit();
    QTest::mouseClick(edit->part(1)->editor(), Qt::LeftButton);
    QTest::keyClicks(static_cast<QWidget*>(nullptr), "1.16.5");
    EXPECT_EQ(0x1105, row.address->address()) << "shows " << row.parts().join(' ').toStdString();
    QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Tab);
    EXPECT_EQ("the format list", row.focusName());
    EXPECT_TRUE(test::showsRed(*edit->part(2))) << "the line's 6 was refused";
    EXPECT_EQ("Line: 0 to 15", edit->part(2)->toolTip());
    test::saveScreenshot(&row.window, "KnxAddressRefusedKeyMark");
    for (int n : {1, 3})
    {
        EXPECT_FALSE(test::showsRed(*edit->part(n))) << "part " << n;
        EXPECT_EQ("", edit->part(n)->toolTip()) << "part " << n;
    }

    QTest::mouseClick(edit->part(1)->editor(), Qt::LeftButton);
    QTest::keyClicks(static_cast<QWidget*>(nullptr), "2");
    EXPECT_TRUE(test::showsRed(*edit->part(2))) << "another part's edit leaves the mark";
    QTest::mouseClick(edit->part(2)->editor(), Qt::LeftButton);
    QTest::keyClicks(static_cast<QWidget*>(nullptr), "3");
    QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Tab);
    EXPECT_FALSE(test::showsRed(*edit->part(2))) << "the part was typed over";
    EXPECT_EQ("", edit->part(2)->toolTip());
    EXPECT_EQ(0x2305, row.address->address());
}

// Ctrl+A in any part selects the whole address, every part shown
// selected, so that the address typed or pasted next replaces all of it;
// once the focus has left the field no part stays shown selected.
TEST(KnxAddressSmallWidgetTest, ctrlASelectsTheWholeAddress)
{
    for (int n = 1; n <= 3; ++n)
    {
        FieldRow row(0, 0xFFFF);
        ASSERT_TRUE(row.show());
        KnxAddressEdit* edit = row.address->addressEdit();
        QTest::mouseClick(edit->part(n)->editor(), Qt::LeftButton);
        QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_A, Qt::ControlModifier);
        EXPECT_EQ(1, row.focusedPart()) << "Ctrl+A in part " << n << ": typing starts at the first part";
        for (int shown = 1; shown <= 3; ++shown)
            EXPECT_EQ(edit->part(shown)->text(), edit->part(shown)->editor()->selectedText())
                << "Ctrl+A in part " << n << " leaves part " << shown << " unselected";
        if (n == 2)
            test::saveScreenshot(&row.window, "KnxAddressSelectAll");
        QTest::keyClicks(static_cast<QWidget*>(nullptr), "2.3.4");
        QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Tab);
        EXPECT_EQ(0x2304, row.address->address()) << "shows " << row.parts().join(' ').toStdString();
        EXPECT_EQ("the format list", row.focusName());
        for (int shown = 1; shown <= 3; ++shown)
            EXPECT_EQ("", edit->part(shown)->editor()->selectedText().toStdString())
                << "part " << shown << " still shows a selection after the focus left";
    }
}

// The mark of a refused key shows at once, on the part the person goes on
// typing into, not only once the focus has left.
TEST(KnxAddressSmallWidgetTest, aRefusedKeyIsMarkedWhileItsPartIsTypedInto)
{
    FieldRow row(0, 0xFFFF);
    ASSERT_TRUE(row.show());
    KnxAddressEdit* edit = row.address->addressEdit();
    QTest::mouseClick(edit->part(1)->editor(), Qt::LeftButton);
    QTest::keyClicks(static_cast<QWidget*>(nullptr), "1.16");
    ASSERT_EQ(2, row.focusedPart());
    ASSERT_EQ("1", edit->part(2)->text());
    EXPECT_FALSE(edit->part(2)->editor()->hasSelectedText()) << "the refusal selected the part";
    EXPECT_EQ(1, edit->part(2)->editor()->cursorPosition());
    EXPECT_TRUE(test::showsRed(*edit->part(2))) << "the refused 6 shows no mark while its part has the focus";
    EXPECT_EQ("Line: 0 to 15", edit->part(2)->toolTip());
    test::saveScreenshot(&row.window, "KnxAddressRefusedKeyTypedInto");
}

struct WidthCase
{
    std::string name;
    int addressType;
    ushort address;
};

void PrintTo(const WidthCase& c, std::ostream* os)
{
    *os << c.name;
}

class KnxAddressWidth : public ::testing::TestWithParam<WidthCase>
{
};

// The parts are sized for the window system's font, not for one font's digits:
// the largest address of each kind shows every digit of every part.
TEST_P(KnxAddressWidth, theLargestAddressShowsEveryDigit)
{
    const WidthCase& c = GetParam();
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    auto* address = new KnxAddressSmallWidget(&window);
    layout->addWidget(address);
    address->setAddressType(c.addressType);
    address->setAddress(c.address);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(QStringList(), test::clippedParts(*address->addressEdit()));
}

INSTANTIATE_TEST_SUITE_P(Kinds, KnxAddressWidth,
    ::testing::Values(WidthCase{"Individual", 0, 0xFFFF}, WidthCase{"Group", 1, 0xFFFF}),
    [](const ::testing::TestParamInfo<WidthCase>& info) { return info.param.name; });

} // namespace
} // namespace mek
