#include "widgets/KnxAddressEdit.h"

#include "support/AddressFieldRow.h"
#include "support/ClippedText.h"
#include "support/QtPrinters.h"
#include "support/WindowClicks.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include <ostream>
#include <string>

#include <gtest/gtest.h>

namespace mek {
namespace {

using test::AddressFieldRow;

/// Presses the keys of one step through the window system into the
/// window's focused widget: "Tab", "Delete", "Backspace", "End", "Ctrl+A",
/// "Ctrl+V", "Shift+1" (the Shift key's own press, then 1 with Shift held,
/// as on a keyboard whose digits need Shift), else each character typed.
void press(QWidget& window, const QString& step)
{
    QWindow* handle = window.windowHandle();
    if (step == "Tab")
        QTest::keyClick(handle, Qt::Key_Tab);
    else if (step == "Delete")
        QTest::keyClick(handle, Qt::Key_Delete);
    else if (step == "Backspace")
        QTest::keyClick(handle, Qt::Key_Backspace);
    else if (step == "End")
        QTest::keyClick(handle, Qt::Key_End);
    else if (step == "Ctrl+A")
        QTest::keyClick(handle, Qt::Key_A, Qt::ControlModifier);
    else if (step == "Ctrl+V")
        QTest::keyClick(handle, Qt::Key_V, Qt::ControlModifier);
    else if (step == "Shift+1")
    {
        QTest::keyPress(handle, Qt::Key_Shift);
        QTest::keyClick(handle, Qt::Key_1, Qt::ShiftModifier);
        QTest::keyRelease(handle, Qt::Key_Shift, Qt::ShiftModifier);
    }
    else
        for (const QChar c : step)
            QTest::keyClick(handle, c.toLatin1());
}

/// The parts (as "1", "13", "") that show a selection.
QString selectedParts(const KnxAddressEdit& edit)
{
    QString selected;
    for (int n = 1; n <= 3; ++n)
        if (edit.part(n)->editor()->hasSelectedText())
            selected += QString::number(n);
    return selected;
}

/// The parts (as "2", "") that show the mark of a refused key: red, with a tip.
QString markedParts(const KnxAddressEdit& edit)
{
    QString marked;
    for (int n = 1; n <= 3; ++n)
    {
        const bool red = test::showsRed(*edit.part(n));
        const bool tip = !edit.part(n)->toolTip().isEmpty();
        if (red != tip)
            ADD_FAILURE() << "part " << n << (red ? " is red without a tip" : " has a tip but is not red");
        if (red || tip)
            marked += QString::number(n);
    }
    return marked;
}

// A part can hold the focus before the person has done anything with it:
// the window opened or came back with the focus there, or the program put
// it there. The first key that edits such a part types over it, as the
// first click into it selects it: "1" over 15 gives 1, not a refused 115.
// A key that only moves the cursor makes the part one being edited, and the
// keys after it go where the cursor is.
enum class Arrival
{
    WindowOpened,        ///< the window opens with the address as its first field
    ProgramSetsFocus,    ///< setFocus with Qt::OtherFocusReason
    WindowFocusReason,   ///< setFocus with Qt::ActiveWindowFocusReason
    WindowActivatedAgain ///< the person typed into the part, another window came and went
};

struct FirstKeyCase
{
    std::string name;
    Arrival arrival;
    int part;
    QStringList keys;
    QString clipboard; ///< what Ctrl+V pastes
    QString expected;  ///< the part's text after the keys
};

void PrintTo(const FirstKeyCase& c, std::ostream* os) { *os << c.name; }

class KnxAddressFirstKey : public ::testing::TestWithParam<FirstKeyCase>
{
};

TEST_P(KnxAddressFirstKey, typesOverAPartWhoseFocusCameByItself)
{
    const FirstKeyCase& c = GetParam();
    AddressFieldRow row(0, 0xFFFF); // 15.15.255
    if (c.arrival == Arrival::WindowOpened)
        row.before->setFocusPolicy(Qt::NoFocus);
    ASSERT_TRUE(row.show());
    KnxAddressEdit* edit = row.address->addressEdit();
    QLineEdit* typedInto = edit->part(c.part)->editor();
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
        test::clickThroughWindow(*typedInto, typedInto->rect().center(), 1);
        test::pauseBetweenClicks(800);
        press(row.window, "1");
        ASSERT_EQ("1", typedInto->text());
        QWidget other;
        other.show();
        QApplication::setActiveWindow(&other);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
        QApplication::setActiveWindow(&row.window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&row.window));
        break;
    }
    }
    ASSERT_EQ(c.part, row.focusedPart()) << "the focus is on " << row.focusName().toStdString();
    ASSERT_FALSE(typedInto->hasSelectedText()) << "the part came selected: nothing to type over";

    QApplication::clipboard()->setText(c.clipboard);
    for (const QString& step : c.keys)
        press(row.window, step);
    EXPECT_EQ(c.expected, typedInto->text()) << "shows " << row.parts().join(' ').toStdString();
    EXPECT_EQ(c.part, row.focusedPart()) << "the focus is on " << row.focusName().toStdString();
    EXPECT_EQ(QString(), markedParts(*edit)) << "a key was refused";
}

INSTANTIATE_TEST_SUITE_P(Arrivals, KnxAddressFirstKey,
    ::testing::Values(FirstKeyCase{"WindowOpened", Arrival::WindowOpened, 1, {"1"}, "", "1"},
        FirstKeyCase{"ProgramSetsFocusOnTheLastPart", Arrival::ProgramSetsFocus, 3, {"7"}, "", "7"},
        FirstKeyCase{"WindowFocusReason", Arrival::WindowFocusReason, 2, {"3"}, "", "3"},
        FirstKeyCase{"WindowActivatedAgain", Arrival::WindowActivatedAgain, 2, {"2"}, "", "2"},
        FirstKeyCase{"ADigitThatNeedsShift", Arrival::WindowOpened, 1, {"Shift+1"}, "", "1"},
        FirstKeyCase{"APastedNumber", Arrival::ProgramSetsFocus, 3, {"Ctrl+V"}, "42", "42"},
        FirstKeyCase{"DeleteEmptiesThePart", Arrival::ProgramSetsFocus, 3, {"Delete", "9"}, "", "9"},
        FirstKeyCase{"BackspaceEmptiesThePart", Arrival::ProgramSetsFocus, 1, {"Backspace", "4"}, "", "4"},
        FirstKeyCase{"ACursorMovedFirstStaysWhereItIs", Arrival::ProgramSetsFocus, 3, {"End", "Backspace", "0"}, "",
            "250"}),
    [](const ::testing::TestParamInfo<FirstKeyCase>& info) { return info.param.name; });

// A number typed into a part past its range is refused from the digit that
// takes it past: the part keeps what it had before that digit, marked, and
// the digits after it are refused as well, since they only make the number
// larger; the part never ends on the last digits of a number that did not
// fit, unmarked, as if they had been meant ("240" in the line is not 0). A
// key other than a digit ends the number: a separator moves on and leaves
// the mark, Backspace empties the part for a new number.
struct RefusedNumberCase
{
    std::string name;
    int addressType;
    ushort start;
    int clickedPart;
    QStringList keys;
    QStringList shown;
    QString marked; ///< the parts marked, as "2"
    ushort expected;
};

void PrintTo(const RefusedNumberCase& c, std::ostream* os) { *os << c.name; }

class KnxAddressRefusedNumber : public ::testing::TestWithParam<RefusedNumberCase>
{
};

TEST_P(KnxAddressRefusedNumber, keepsThePartAsItWasAndMarksIt)
{
    const RefusedNumberCase& c = GetParam();
    AddressFieldRow row(c.addressType, c.start);
    ASSERT_TRUE(row.show());
    KnxAddressEdit* edit = row.address->addressEdit();
    row.clickInto(c.clickedPart);
    ASSERT_EQ(c.clickedPart, row.focusedPart()) << "the focus is on " << row.focusName().toStdString();
    for (const QString& step : c.keys)
        press(row.window, step);
    EXPECT_EQ(c.shown, row.parts());
    EXPECT_EQ(c.marked, markedParts(*edit));
    EXPECT_EQ(c.expected, edit->address()) << std::hex << "0x" << edit->address();
}

INSTANTIATE_TEST_SUITE_P(Keys, KnxAddressRefusedNumber,
    ::testing::Values(
        RefusedNumberCase{"LinePastItsRange", 0, 0xFFFF, 2, {"240"}, {"15", "2", "255"}, "2", 0xF2FF},
        RefusedNumberCase{"AreaPastItsRange", 0, 0xFFFF, 1, {"160"}, {"1", "15", "255"}, "1", 0x1FFF},
        RefusedNumberCase{"DevicePastItsRange", 0, 0xFFFF, 3, {"2560"}, {"15", "15", "25"}, "3", 0xFF19},
        RefusedNumberCase{"MiddleGroupPastItsRangeAtOnce", 1, 0xFFFF, 2, {"80"}, {"31", "7", "255"}, "2", 0xFFFF},
        RefusedNumberCase{"TheNextPartTakesItsDigits", 0, 0xFFFF, 2, {"240", ".", "5"}, {"15", "2", "5"}, "2", 0xF205},
        RefusedNumberCase{"BackspaceStartsANewNumber", 0, 0xFFFF, 2, {"240", "Backspace", "7"}, {"15", "7", "255"}, "",
            0xF7FF}),
    [](const ::testing::TestParamInfo<RefusedNumberCase>& info) { return info.param.name; });

// Ctrl+A selects the whole address; the key that edits over that selection
// acts on the whole address, as over a selected text: Delete or Backspace
// empties it, which is 0.0.0 here (an emptied part counts as 0), with the
// first part selected for what is typed next; a digit or a pasted number
// becomes the first part and the parts after it 0, entered by Tab or a
// separator as ever. A refused key leaves the whole address as it was,
// still selected.
struct WholeAddressCase
{
    std::string name;
    int addressType;
    ushort start;
    int clickedPart;
    QStringList keys; ///< after Ctrl+A
    QString clipboard;
    QStringList shown;
    ushort expected;
    int focusedPart;
    QString selected; ///< the parts shown selected, as "123"
};

void PrintTo(const WholeAddressCase& c, std::ostream* os) { *os << c.name; }

class KnxAddressWholeSelection : public ::testing::TestWithParam<WholeAddressCase>
{
};

TEST_P(KnxAddressWholeSelection, aKeyOverItActsOnTheWholeAddress)
{
    const WholeAddressCase& c = GetParam();
    AddressFieldRow row(c.addressType, c.start);
    ASSERT_TRUE(row.show());
    KnxAddressEdit* edit = row.address->addressEdit();
    row.clickInto(c.clickedPart);
    press(row.window, "Ctrl+A");
    ASSERT_EQ("123", selectedParts(*edit));
    QApplication::clipboard()->setText(c.clipboard);
    QSignalSpy changed(row.address, &KnxAddressSmallWidget::addressChanged);

    for (const QString& step : c.keys)
        press(row.window, step);
    EXPECT_EQ(c.shown, row.parts());
    EXPECT_EQ(c.expected, edit->address()) << std::hex << "0x" << edit->address();
    EXPECT_EQ(c.focusedPart, row.focusedPart()) << "the focus is on " << row.focusName().toStdString();
    EXPECT_EQ(c.selected, selectedParts(*edit));
    if (c.expected != c.start)
    {
        ASSERT_FALSE(changed.isEmpty());
        EXPECT_EQ(c.expected, changed.last().at(0).value<ushort>());
    }
    else
        EXPECT_EQ(0, changed.count());
}

INSTANTIATE_TEST_SUITE_P(Keys, KnxAddressWholeSelection,
    ::testing::Values(
        WholeAddressCase{"DeleteEmptiesIt", 0, 0xFFFF, 2, {"Delete"}, "", {"0", "0", "0"}, 0x0000, 1, "1"},
        WholeAddressCase{"BackspaceEmptiesIt", 0, 0xFFFF, 3, {"Backspace"}, "", {"0", "0", "0"}, 0x0000, 1, "1"},
        WholeAddressCase{"DeleteEmptiesAGroupAddress", 1, 0xFFFF, 1, {"Delete"}, "", {"0", "0", "0"}, 0x0000, 1, "1"},
        WholeAddressCase{"DeleteThenTheAddressTyped", 0, 0xFFFF, 1, {"Delete", "1.1.240"}, "", {"1", "1", "240"},
            0x11F0, 3, ""},
        WholeAddressCase{"ADigitReplacesIt", 0, 0xFFFF, 1, {"2"}, "", {"2", "0", "0"}, 0x2000, 1, ""},
        WholeAddressCase{"ADigitThenTabs", 0, 0xFFFF, 2, {"5", "Tab", "3", "Tab"}, "", {"5", "3", "0"}, 0x5300, 3,
            "3"},
        WholeAddressCase{"AGroupDigitReplacesIt", 1, 0xFFFF, 3, {"3"}, "", {"3", "0", "0"}, 0x1800, 1, ""},
        WholeAddressCase{"AZeroOverAZeroMovesOn", 1, 0x0105, 1, {"0"}, "", {"0", "0", "0"}, 0x0000, 2, "2"},
        WholeAddressCase{"APastedNumberReplacesIt", 0, 0xFFFF, 1, {"Ctrl+V"}, "9", {"9", "0", "0"}, 0x9000, 1, ""},
        WholeAddressCase{"ARefusedKeyLeavesItSelected", 0, 0xFFFF, 1, {","}, "", {"15", "15", "255"}, 0xFFFF, 1,
            "123"},
        WholeAddressCase{"ARefusedKeyThenADigit", 0, 0xFFFF, 1, {",", "7"}, "", {"7", "0", "0"}, 0x7000, 1, ""}),
    [](const ::testing::TestParamInfo<WholeAddressCase>& info) { return info.param.name; });

} // namespace
} // namespace mek
