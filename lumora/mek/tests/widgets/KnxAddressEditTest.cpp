#include "widgets/KnxAddressEdit.h"

#include "support/AddressFieldRow.h"
#include "support/ClippedText.h"
#include "support/QtPrinters.h"
#include "support/WindowClicks.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include <memory>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

namespace mek {
namespace {

using test::AddressFieldRow;

/// Presses the keys of one step through the window system into the
/// window's focused widget: "Tab", "Shift+Tab", "Delete", "Backspace",
/// "End", "Left", "Ctrl+A", "Ctrl+V", "Shift+1" (the Shift key's own press,
/// then 1 with Shift held, as on a keyboard whose digits need Shift), else
/// each character typed.
void press(QWidget& window, const QString& step)
{
    QWindow* handle = window.windowHandle();
    if (step == "Tab")
        QTest::keyClick(handle, Qt::Key_Tab);
    else if (step == "Shift+Tab")
        QTest::keyClick(handle, Qt::Key_Backtab, Qt::ShiftModifier);
    else if (step == "Delete")
        QTest::keyClick(handle, Qt::Key_Delete);
    else if (step == "Backspace")
        QTest::keyClick(handle, Qt::Key_Backspace);
    else if (step == "End")
        QTest::keyClick(handle, Qt::Key_End);
    else if (step == "Left")
        QTest::keyClick(handle, Qt::Key_Left);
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

/// Another window takes the focus from the field's window and gives it back,
/// as the window system tells it: a window comes to the front and is
/// closed, or a box opens over the window and is closed with Enter; then the
/// window system makes the field's window the active one again, as a window
/// manager does when the window in front of it closes.
enum class Away
{
    AnotherWindow,
    ABox
};

void goAwayAndBack(QWidget& window, Away away)
{
    std::unique_ptr<QWidget> other;
    if (away == Away::AnotherWindow)
        other = std::make_unique<QWidget>();
    else
        other = std::make_unique<QMessageBox>(QMessageBox::Information, "Solvane", "The file was saved.",
            QMessageBox::Ok, &window);
    other->show();
    other->windowHandle()->requestActivate();
    // A box counts as active with its window already (QWindow::isActive
    // follows the transient parent): wait for the box itself.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == other.get(); }, 5000))
        << "the other window did not come to the front";
    ASSERT_FALSE(window.isAncestorOf(QApplication::focusWidget()));
    if (away == Away::AnotherWindow)
        other->close();
    else
        QTest::keyClick(other->windowHandle(), Qt::Key_Return);
    ASSERT_FALSE(other->isVisible());
    window.windowHandle()->requestActivate();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &window; }, 5000))
        << "the field's window did not come back to the front";
}

/// True when the part shows its whole text selected, as against its cursor.
bool showsWholeSelected(const QLineEdit& part)
{
    return part.hasSelectedText() && part.selectedText() == part.text();
}

// A key goes where the part shows it will go. A part can hold the focus
// before the person has done anything with it: the window opened with the
// focus there, or the program put it there. Such a part shows its text
// selected, as a part entered by Tab does, and the first key that edits it
// types over it: "1" over 15 gives 1, not a refused 115. When the window
// comes back after another window or a box, the part shows what the person
// left: the cursor after the digits typed (1.1.2, away and back, then 40 is
// 1.1.240), or a selection not yet typed over. A key that only moves the
// cursor leaves the keys after it where the cursor is.
enum class Arrival
{
    WindowOpened,            ///< the window opens with the address as its first field
    ProgramSetsFocus,        ///< setFocus with Qt::OtherFocusReason
    WindowFocusReason,       ///< setFocus with Qt::ActiveWindowFocusReason
    WindowActivatedAgain,    ///< the keys typed before, another window came and went
    BoxOpenedAndClosed       ///< the keys typed before, a box opened over the window and closed
};

struct FirstKeyCase
{
    std::string name;
    Arrival arrival;
    QStringList before; ///< typed after a click into the first part, before the window goes away
    int part;
    bool showsSelected; ///< the part shows its whole text selected, else its cursor
    QStringList keys;
    QString clipboard;  ///< what Ctrl+V pastes
    QStringList shown;  ///< the parts' texts after the keys
    ushort expected;    ///< the address the field gives after the keys
};

void PrintTo(const FirstKeyCase& c, std::ostream* os) { *os << c.name; }

class KnxAddressFirstKey : public ::testing::TestWithParam<FirstKeyCase>
{
};

TEST_P(KnxAddressFirstKey, goesWhereThePartShowsItWill)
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
    case Arrival::BoxOpenedAndClosed:
        row.clickInto(1);
        for (const QString& step : c.before)
            press(row.window, step);
        ASSERT_EQ(c.part, row.focusedPart()) << "the focus is on " << row.focusName().toStdString();
        ASSERT_EQ(c.showsSelected, showsWholeSelected(*typedInto)) << "before the window went away";
        goAwayAndBack(row.window, c.arrival == Arrival::WindowActivatedAgain ? Away::AnotherWindow : Away::ABox);
        if (HasFatalFailure())
            return;
        break;
    }
    ASSERT_EQ(c.part, row.focusedPart()) << "the focus is on " << row.focusName().toStdString();
    ASSERT_EQ(c.showsSelected, showsWholeSelected(*typedInto))
        << "the part shows " << (showsWholeSelected(*typedInto) ? "its text selected" : "its cursor");

    QApplication::clipboard()->setText(c.clipboard);
    for (const QString& step : c.keys)
        press(row.window, step);
    EXPECT_EQ(c.shown, row.parts());
    EXPECT_EQ(c.expected, edit->address()) << std::hex << "0x" << edit->address();
    EXPECT_EQ(c.expected, row.address->address()) << std::hex << "0x" << row.address->address();
    EXPECT_EQ(c.part, row.focusedPart()) << "the focus is on " << row.focusName().toStdString();
    EXPECT_EQ(QString(), markedParts(*edit)) << "a key was refused";
}

INSTANTIATE_TEST_SUITE_P(Arrivals, KnxAddressFirstKey,
    ::testing::Values(
        FirstKeyCase{"WindowOpened", Arrival::WindowOpened, {}, 1, true, {"1"}, "", {"1", "15", "255"}, 0x1FFF},
        FirstKeyCase{"ProgramSetsFocusOnTheLastPart", Arrival::ProgramSetsFocus, {}, 3, true, {"7"}, "",
            {"15", "15", "7"}, 0xFF07},
        FirstKeyCase{"WindowFocusReason", Arrival::WindowFocusReason, {}, 2, true, {"3"}, "", {"15", "3", "255"},
            0xF3FF},
        FirstKeyCase{"WindowActivatedAgain", Arrival::WindowActivatedAgain, {"1", "Tab", "1", "Tab", "2"}, 3, false,
            {"40"}, "", {"1", "1", "240"}, 0x11F0},
        FirstKeyCase{"BoxOpenedAndClosed", Arrival::BoxOpenedAndClosed, {"1", "Tab", "1", "Tab", "2"}, 3, false,
            {"40"}, "", {"1", "1", "240"}, 0x11F0},
        FirstKeyCase{"WindowActivatedAgainOverATabbedPart", Arrival::WindowActivatedAgain, {"1", "Tab"}, 2, true,
            {"3"}, "", {"1", "3", "255"}, 0x13FF},
        FirstKeyCase{"ADigitThatNeedsShift", Arrival::WindowOpened, {}, 1, true, {"Shift+1"}, "", {"1", "15", "255"},
            0x1FFF},
        FirstKeyCase{"APastedNumber", Arrival::ProgramSetsFocus, {}, 3, true, {"Ctrl+V"}, "42", {"15", "15", "42"},
            0xFF2A},
        FirstKeyCase{"DeleteEmptiesThePart", Arrival::ProgramSetsFocus, {}, 3, true, {"Delete", "9"}, "",
            {"15", "15", "9"}, 0xFF09},
        FirstKeyCase{"BackspaceEmptiesThePart", Arrival::ProgramSetsFocus, {}, 1, true, {"Backspace", "4"}, "",
            {"4", "15", "255"}, 0x4FFF},
        FirstKeyCase{"ACursorMovedFirstStaysWhereItIs", Arrival::ProgramSetsFocus, {}, 3, true,
            {"End", "Backspace", "0"}, "", {"15", "15", "250"}, 0xFFFA}),
    [](const ::testing::TestParamInfo<FirstKeyCase>& info) { return info.param.name; });

// A digit that would take a part's number past its range is refused
// keystroke by keystroke: the part keeps its text and its cursor as they
// were, and is marked. The key typed next goes where the part shows it
// will: a digit after the cursor (16 refused, then 0, is 10), a separator
// moves on, Backspace takes the digit before the cursor. The mark stays
// while the part holds what was typed around the refused key (240 in the
// line stays a marked 2) and goes once the part is typed anew: emptied, or
// typed over as a whole.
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
        RefusedNumberCase{"LinePastItsRange", 0, 0xFFFF, 2, {"24"}, {"15", "2", "255"}, "2", 0xF2FF},
        RefusedNumberCase{"AreaPastItsRange", 0, 0xFFFF, 1, {"16"}, {"1", "15", "255"}, "1", 0x1FFF},
        RefusedNumberCase{"DevicePastItsRange", 0, 0xFFFF, 3, {"256"}, {"15", "15", "25"}, "3", 0xFF19},
        RefusedNumberCase{"MiddleGroupPastItsRangeAtOnce", 1, 0xFFFF, 2, {"8"}, {"31", "7", "255"}, "2", 0xFFFF},
        RefusedNumberCase{"ADigitNextGoesAfterTheCursor", 0, 0xFFFF, 2, {"16", "0"}, {"15", "10", "255"}, "2",
            0xFAFF},
        RefusedNumberCase{"TheLineTypedAs240StaysMarked", 0, 0xFFFF, 2, {"240"}, {"15", "2", "255"}, "2", 0xF2FF},
        RefusedNumberCase{"TheCursorStaysInTheMiddle", 0, 0xFFFF, 3, {"25", "Left", "9", "1"}, {"15", "15", "215"},
            "3", 0xFFD7},
        RefusedNumberCase{"TheNextPartTakesItsDigits", 0, 0xFFFF, 2, {"24", ".", "5"}, {"15", "2", "5"}, "2", 0xF205},
        RefusedNumberCase{"BackspaceTakesOneDigitAndTheMarkStays", 0, 0xFFFF, 3, {"300", "Backspace"},
            {"15", "15", "3"}, "3", 0xFF03},
        RefusedNumberCase{"ThePartEmptiedIsTypedAnew", 0, 0xFFFF, 3, {"300", "Backspace", "Backspace", "240"},
            {"15", "15", "240"}, "", 0xFFF0},
        RefusedNumberCase{"BackspaceStartsANewNumber", 0, 0xFFFF, 2, {"24", "Backspace", "7"}, {"15", "7", "255"}, "",
            0xF7FF},
        RefusedNumberCase{"ThePartTypedOverIsTypedAnew", 0, 0xFFFF, 2, {"24", "Tab", "Shift+Tab", "7"},
            {"15", "7", "255"}, "", 0xF7FF},
        RefusedNumberCase{"TheWholeAddressTypedOverIsTypedAnew", 0, 0xFFFF, 2, {"24", "Ctrl+A", "3"},
            {"3", "0", "0"}, "", 0x3000}),
    [](const ::testing::TestParamInfo<RefusedNumberCase>& info) { return info.param.name; });

// A click or a double-click beside a part's digits (on a separator, the
// frame's edge, the part's own margin) goes to the part nearest to it, as a
// click into that part does: into the part being edited it places the
// cursor at the end of the digits nearer the click, into any other part it
// selects the part, and a double-click selects it. The typing then goes
// into that part, where it shows it will go, never into a part that shows
// neither a cursor nor a selection.
enum class Beside
{
    SeparatorBefore, ///< the separator left of the part
    SeparatorAfter,  ///< the separator right of the part
    FrameEdge,       ///< the frame's edge next to the first or the last part
    MarginBefore     ///< inside the part, left of its centred digits
};

struct ClickBesideCase
{
    std::string name;
    QStringList before; ///< typed after a click into the first part; none: the focus is in the field before
    int part;           ///< the part clicked beside
    Beside where;
    int clicks;         ///< 1 or 2 (a double-click)
    bool selects;       ///< the part shows its whole text selected after the click, else its cursor
    QStringList keys;
    QStringList shown;
    ushort expected;
};

void PrintTo(const ClickBesideCase& c, std::ostream* os) { *os << c.name; }

class KnxAddressClickBeside : public ::testing::TestWithParam<ClickBesideCase>
{
protected:
    /// The point in the field for where, and the widget the window gives a press there.
    static QPoint pointBeside(const KnxAddressEdit& edit, int part, Beside where)
    {
        const QLineEdit* digits = edit.part(part)->editor();
        const QRect shown(digits->mapTo(&edit, QPoint()), digits->size());
        const int y = shown.center().y();
        switch (where)
        {
        case Beside::SeparatorBefore:
            return {shown.left() - 2, y};
        case Beside::SeparatorAfter:
            return {shown.right() + 2, y};
        case Beside::FrameEdge:
            return {part == 1 ? 0 : edit.width() - 1, y};
        case Beside::MarginBefore:
            return {shown.left() + 1, y};
        }
        return {};
    }
};

TEST_P(KnxAddressClickBeside, goesToTheNearestPart)
{
    const ClickBesideCase& c = GetParam();
    AddressFieldRow row(0, 0xFFFF); // 15.15.255
    ASSERT_TRUE(row.show());
    KnxAddressEdit* edit = row.address->addressEdit();
    if (c.before.isEmpty())
        row.before->setFocus(Qt::MouseFocusReason);
    else
    {
        row.clickInto(1);
        for (const QString& step : c.before)
            press(row.window, step);
    }
    const QPoint beside = pointBeside(*edit, c.part, c.where);
    const QWidget* under = edit->childAt(beside);
    const char* expectedUnder = c.where == Beside::FrameEdge ? "mek::KnxAddressEdit"
        : c.where == Beside::MarginBefore                     ? "QLineEdit"
                                                              : "QLabel";
    ASSERT_STREQ(expectedUnder, (under ? under : edit)->metaObject()->className()) << "the point is elsewhere";
    test::clickThroughWindow(*edit, beside, c.clicks);
    test::pauseBetweenClicks(800);

    QLineEdit* clicked = edit->part(c.part)->editor();
    ASSERT_EQ(c.part, row.focusedPart()) << "the focus is on " << row.focusName().toStdString();
    EXPECT_EQ(c.selects, showsWholeSelected(*clicked))
        << "the part shows " << (showsWholeSelected(*clicked) ? "its text selected" : "its cursor");
    for (const QString& step : c.keys)
        press(row.window, step);
    EXPECT_EQ(c.shown, row.parts());
    EXPECT_EQ(c.expected, edit->address()) << std::hex << "0x" << edit->address();
    EXPECT_EQ(c.part, row.focusedPart()) << "the focus is on " << row.focusName().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Clicks, KnxAddressClickBeside,
    ::testing::Values(
        ClickBesideCase{"DoubleClickOnTheSeparatorBeforeTheDeviceBeingEdited", {"1", "Tab", "1", "Tab", "250"}, 3,
            Beside::SeparatorBefore, 2, true, {"241", "Backspace", "0"}, {"1", "1", "240"}, 0x11F0},
        ClickBesideCase{"DoubleClickInTheMarginBeforeTheDevicesDigits", {"1", "Tab", "1", "Tab", "250"}, 3,
            Beside::MarginBefore, 2, true, {"241", "Backspace", "0"}, {"1", "1", "240"}, 0x11F0},
        ClickBesideCase{"ClickOnTheFrameRightOfTheDeviceBeingEdited", {"1", "Tab", "1", "Tab", "25", "Left", "Left"},
            3, Beside::FrameEdge, 1, false, {"0"}, {"1", "1", "250"}, 0x11FA},
        ClickBesideCase{"ClickOnTheSeparatorAfterTheLineWhileTheDeviceIsEdited", {"1", "Tab", "1", "Tab", "250"}, 2,
            Beside::SeparatorAfter, 1, true, {"7"}, {"1", "7", "250"}, 0x17FA},
        ClickBesideCase{"ClickOnTheSeparatorBeforeTheDeviceFromOutside", {}, 3, Beside::SeparatorBefore, 1, true,
            {"7"}, {"15", "15", "7"}, 0xFF07},
        ClickBesideCase{"DoubleClickOnTheSeparatorBeforeTheLineFromOutside", {}, 2, Beside::SeparatorBefore, 2, true,
            {"3"}, {"15", "3", "255"}, 0xF3FF}),
    [](const ::testing::TestParamInfo<ClickBesideCase>& info) { return info.param.name; });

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
