/*
 * Drives the address filter views and their list model through the widgets a user touches, then
 * checks the result as filter text, stored 16-bit numbers or cell text. An address enters through
 * the entry field and the Add button, through a cell of the table, or through an expression that
 * is read back into the radio buttons and the list. The same number can be shown as hex, as an
 * individual address or as a group address, and the tests check that the display changes without
 * altering it. Refused cell texts open a modal box, so a ModalDriver must have its answer queued
 * before the text is committed.
 */
#include "filter/KnxAddressFilterView.h"

#include "filter/AddressesModel.h"
#include "support/ClippedText.h"
#include "support/ModalDriver.h"
#include "widgets/KnxAddressSmallWidget.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

namespace mek {
namespace {

// Looks a widget up by its object name and type, at any depth below the view. No match gives a
// null pointer, which the callers use unchecked, so these strings must stay equal to the object
// names in the views.
template <typename T>
T* child(QWidget* view, const char* name)
{
    return view->findChild<T*>(name);
}

TEST(KnxAddressFilterView, initialState)
{
    KnxDestinationAddressFilterView view;
    EXPECT_EQ(view.windowTitle(), "Form");
    EXPECT_TRUE(child<QRadioButton>(&view, "radioButtonMatch")->isChecked());
    EXPECT_TRUE(child<QRadioButton>(&view, "radioDec")->isChecked());
    EXPECT_TRUE(child<QRadioButton>(&view, "radioIndividual")->isChecked());
    EXPECT_EQ(child<KnxAddressSmallWidget>(&view, "addressWidget")->address(), 1);
    auto* table = child<QTableView>(&view, "addressesView");
    EXPECT_FALSE(table->isColumnHidden(1));
    // Columns 1 and 2 hold the individual and the group form of the same address, and the view
    // shows the one that fits the chosen type. Individual is the initial type, so column 2 starts
    // hidden.
    EXPECT_TRUE(table->isColumnHidden(2));
    EXPECT_FALSE(child<QToolButton>(&view, "buttonRemove")->isEnabled());
    KnxSourceAddressFilterView source;
    // The view is not shown here, so isVisible() would be false for every child. isHidden() is
    // true only for a widget hidden explicitly, which tells this box apart from the rest.
    EXPECT_TRUE(child<QGroupBox>(&source, "groupBoxAddressType")->isHidden());
}

TEST(KnxAddressFilterView, theNewAddressFieldShowsEveryDigit)
{
    KnxDestinationAddressFilterView view;
    auto* address = child<KnxAddressSmallWidget>(&view, "addressWidget");
    // All bits set gives the widest text in both notations: 15.15.255 as an individual address and
    // 31/7/255 as a group address.
    address->setAddress(0xFFFF);
    view.show();
    // Clipping depends on the real geometry, which is settled only once the window has been laid
    // out and exposed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    EXPECT_EQ(QStringList(), test::clippedParts(*address->addressEdit()));
    child<QRadioButton>(&view, "radioGroup")->click();
    address->setAddress(0xFFFF);
    EXPECT_EQ(QStringList(), test::clippedParts(*address->addressEdit())) << "31/7/255";
}

TEST(KnxAddressFilterView, addingTwiceListsTwice)
{
    KnxSourceAddressFilterView view;
    // In Fatal mode a broken model contract, such as a row inserted without the matching signals,
    // aborts the run at the moment it happens.
    QAbstractItemModelTester tester(view.addressesModel(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy modified(&view, &AbstractDetailFilterView::modified);
    child<KnxAddressSmallWidget>(&view, "addressWidget")->setAddress(0x1101);
    child<QToolButton>(&view, "buttonAdd")->click();
    child<QToolButton>(&view, "buttonAdd")->click();
    EXPECT_EQ(modified.count(), 2);
    // Duplicates are kept, so each Add appends a row and emits modified once. 0x1101 is 1.1.1, and
    // the expression writes it in decimal: 4096 + 256 + 1 = 4353.
    EXPECT_EQ(view.expression(), "source in [4353, 4353]");
    child<QRadioButton>(&view, "radioButtonNoMatch")->click();
    EXPECT_EQ(view.expression(), "source not_in [4353, 4353]");
}

TEST(KnxAddressFilterView, removingLastRowDisablesRemove)
{
    KnxSourceAddressFilterView view;
    view.setAddresses({0x1101});
    auto* table = child<QTableView>(&view, "addressesView");
    auto* remove = child<QToolButton>(&view, "buttonRemove");
    // Remove follows the table's current row: it is enabled once a row is current and disabled
    // again when the last row has gone.
    table->setCurrentIndex(view.addressesModel()->index(0, 0));
    EXPECT_TRUE(remove->isEnabled());
    remove->click();
    EXPECT_EQ(view.addressesModel()->rowCount(), 0);
    EXPECT_FALSE(remove->isEnabled());
    // An empty list still yields an expression with empty brackets, not an empty string.
    EXPECT_EQ(view.expression(), "source in []");
}

struct CellCase
{
    std::string name;
    int column;
    QString text;
    // True if the text is accepted. False means that setData returns false, one box appears and
    // the old address stays.
    bool stored;
    // The address in the row afterwards. For a refused text this is the starting value 0x1101.
    quint16 expected;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case name in its
// messages. Without it, the raw bytes of the struct would be printed.
void PrintTo(const CellCase& c, std::ostream* os) { *os << c.name; }

class AddressCell : public ::testing::TestWithParam<CellCase>
{
};

TEST_P(AddressCell, parsesByColumn)
{
    AddressesModel model;
    model.setAddresses({0x1101});
    test::ModalDriver driver;
    // The box runs inside setData, which returns only after it has been answered, so the press has
    // to be queued first.
    if (!GetParam().stored)
        driver.thenPress(QMessageBox::Ok);
    EXPECT_EQ(model.setData(model.index(0, GetParam().column), GetParam().text), GetParam().stored);
    EXPECT_EQ(model.addresses().front(), GetParam().expected);
    EXPECT_EQ(driver.answered(), GetParam().stored ? 0 : 1);
    if (!GetParam().stored)
    {
        // Stops the test before front() is called on an empty list.
        ASSERT_EQ(driver.seen().size(), 1);
        EXPECT_TRUE(driver.seen().front().startsWith("Exception|"));
    }
}

// Hex text may carry 0x or 0X, and a value above 16 bits keeps its low 16 bits, so 12345 is stored
// as 0x2345. A group address may have two levels: 1/515 is 1 * 2048 + 515 = 2563 = 0x0A03, the
// same number as 1/2/3, which is 2048 + 2 * 256 + 3.
INSTANTIATE_TEST_SUITE_P(Texts, AddressCell,
    ::testing::Values(CellCase{"hex", 0, "1A01", true, 0x1A01}, CellCase{"hexPrefix", 0, "0x1a01", true, 0x1A01},
        CellCase{"hexUpperPrefix", 0, "0X1A01", true, 0x1A01},
        CellCase{"hexAbove16Bits", 0, "12345", true, 0x2345},
        CellCase{"hexInvalid", 0, "xyz", false, 0x1101},
        CellCase{"individual", 1, "1.2.3", true, 0x1203}, CellCase{"individualInvalid", 1, "1.2.x", false, 0x1101},
        CellCase{"group", 2, "1/2/3", true, 0x0A03}, CellCase{"groupTwoLevel", 2, "1/515", true, 0x0A03}),
    [](const ::testing::TestParamInfo<CellCase>& info) { return info.param.name; });

TEST(AddressesModel, invalidHexShowsParserText)
{
    AddressesModel model;
    model.setAddresses({0x1101});
    test::ModalDriver driver;
    driver.thenPress(QMessageBox::Ok);
    model.setData(model.index(0, 0), "zz");
    ASSERT_EQ(driver.seen().size(), 1);
    EXPECT_TRUE(driver.seen().front().contains("Not a valid hexadecimal integer")) << driver.seen().front().toStdString();
}

// A wait cursor that someone else set (a running port scan's) outlives an
// address the user typed wrong: the list shows its error and touches no
// cursor, as it set none.
TEST(KnxAddressFilterView, aRejectedEntryLeavesTheCursorThatSomeoneElseSet)
{
    KnxSourceAddressFilterView view;
    view.setAddresses({0x1101});
    view.show();
    QApplication::setActiveWindow(&view);
    // Keyboard focus exists only in an active window. Without this wait, focusWidget() below could
    // be null although the cell editor is open.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    auto* table = child<QTableView>(&view, "addressesView");
    const QModelIndex cell = view.addressesModel()->index(0, 1);
    table->setCurrentIndex(cell);
    table->edit(cell);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_TRUE(editor) << "the cell opens no line editor";
    editor->selectAll();
    QTest::keyClicks(editor, "1.2.x");
    // Set after the editor is open and before Return, so that it is in force while the entry is
    // refused and the box is shown.
    QApplication::setOverrideCursor(Qt::BusyCursor);
    test::ModalDriver driver;
    driver.thenPress(QMessageBox::Ok);
    QTest::keyClick(editor, Qt::Key_Return);
    // The view commits an entry after the key's event has returned.
    EXPECT_TRUE(QTest::qWaitFor([&driver] { return driver.answered() > 0; }, 5000)) << "no box was shown";
    // The result is saved before the cursor stack is emptied, and the stack is emptied before the
    // next ASSERT. A failed ASSERT leaves the test at once and would otherwise leave the busy
    // cursor to the tests that follow.
    const bool otherCursorKept = QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::BusyCursor;
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    ASSERT_EQ(driver.seen().size(), 1) << "the wrong entry was not reported";
    EXPECT_TRUE(driver.seen().front().startsWith("Exception|")) << driver.seen().front().toStdString();
    EXPECT_EQ(view.addressesModel()->addresses().front(), 0x1101) << "the wrong entry replaced the address";
    EXPECT_TRUE(otherCursorKept) << "the other cursor was taken away";
}

TEST(AddressesModel, texts)
{
    AddressesModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setAddresses({0x0A03, 0x1101});
    // One number in three notations: 0x0A03 splits 4/4/8 bits into 0.10.3 as an individual address
    // and 5/3/8 bits into 1/2/3 as a group address.
    EXPECT_EQ(model.index(0, 0).data().toString(), "0A03");
    EXPECT_EQ(model.index(0, 1).data().toString(), "0.10.3");
    EXPECT_EQ(model.index(0, 2).data().toString(), "1/2/3");
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "Dec (Individual)");
    // Writing works through the edit role, which is the default argument of setData; a write to
    // the display role is refused even though "1" is valid hex.
    EXPECT_FALSE(model.setData(model.index(0, 0), "1", Qt::DisplayRole));
    QSignalSpy modified(&model, &AddressesModel::modified);
    model.setAddresses({});
    model.setAddresses({});
    // The spy is created after the first fill, so it counts just these two calls. The second one
    // signals too, although the list is already empty.
    EXPECT_EQ(modified.count(), 2);
}

TEST(KnxAddressFilterView, destinationRestoresGroupAddresses)
{
    KnxDestinationAddressFilterView view;
    QSignalSpy modified(&view, &AbstractDetailFilterView::modified);
    view.setExpression("destination not_in [2305] and control_field_2.destination_address_type == 1");
    // A lower bound, because restoring sets several controls and the test does not fix how many
    // signals that takes.
    EXPECT_GE(modified.count(), 1);
    EXPECT_TRUE(child<QRadioButton>(&view, "radioGroup")->isChecked());
    EXPECT_TRUE(child<QRadioButton>(&view, "radioButtonNoMatch")->isChecked());
    auto* table = child<QTableView>(&view, "addressesView");
    EXPECT_TRUE(table->isColumnHidden(1));
    EXPECT_FALSE(table->isColumnHidden(2));
    EXPECT_EQ(child<KnxAddressSmallWidget>(&view, "addressWidget")->addressType(), 1);
    // 2305 is 1 * 2048 + 1 * 256 + 1, hence 1/1/1.
    EXPECT_EQ(view.addressesModel()->index(0, 2).data().toString(), "1/1/1");

    // switching the type changes the display, not the stored numbers
    child<QRadioButton>(&view, "radioIndividual")->click();
    EXPECT_EQ(view.addressesModel()->addresses().front(), 2305);
    EXPECT_EQ(view.expression(), "destination not_in [2305] and control_field_2.destination_address_type == 0");
}

TEST(KnxAddressFilterView, hexEntry)
{
    KnxSourceAddressFilterView view;
    child<QRadioButton>(&view, "radioHex")->click();
    auto* address = child<KnxAddressSmallWidget>(&view, "addressWidget");
    // Mode 1 is the hex entry mode, which the view passes on to the entry field when radioHex is
    // clicked.
    EXPECT_EQ(address->mode(), 1);
    address->setAddress(0xABCD);
    child<QToolButton>(&view, "buttonAdd")->click();
    EXPECT_EQ(view.expression(), "source in [43981]");
}

// The user's road into the address list: the entry field ("New address ...")
// typed with keys and Add, or a cell of the list typed into through the
// table's own editor. A comma or another stray key in the entry field is
// refused and changes nothing, as a digit past a part's range is: the digits
// typed after it follow the ones before it (1,1 is 11, its part marked).
struct TypedEntryCase
{
    std::string name;
    bool destination;
    bool group;
    QString keys;
    std::string expression;
};

void PrintTo(const TypedEntryCase& c, std::ostream* os) { *os << c.name; }

class TypedAddressEntry : public ::testing::TestWithParam<TypedEntryCase>
{
};

TEST_P(TypedAddressEntry, addsTheAddressTyped)
{
    const TypedEntryCase& c = GetParam();
    std::unique_ptr<KnxAddressFilterView> view;
    if (c.destination)
        view = std::make_unique<KnxDestinationAddressFilterView>();
    else
        view = std::make_unique<KnxSourceAddressFilterView>();
    // Group cases must use the destination view, since the source view hides its address type box.
    if (c.group)
        child<QRadioButton>(view.get(), "radioGroup")->click();
    view->show();
    QApplication::setActiveWindow(view.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    KnxAddressEdit* edit = child<KnxAddressSmallWidget>(view.get(), "addressWidget")->addressEdit();
    QTest::mouseClick(edit->part(1)->editor(), Qt::LeftButton);
    // With a null widget, QTest sends each key to whatever has the focus at that moment, so the
    // typing follows the focus from part to part. Ctrl+A first selects the old text, which the
    // first digit then replaces.
    QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(static_cast<QWidget*>(nullptr), c.keys);
    QTest::mouseClick(child<QToolButton>(view.get(), "buttonAdd"), Qt::LeftButton);
    EXPECT_EQ(c.expression, view->expression());
}

// The refused comma leaves 11.1.5, which is 11 * 4096 + 256 + 5 = 45317. 1.1.240 is 4096 + 256 +
// 240 = 4592.
INSTANTIATE_TEST_SUITE_P(Keys, TypedAddressEntry,
    ::testing::Values(TypedEntryCase{"SourceAddress", false, false, "1.1.240", "source in [4592]"},
        TypedEntryCase{"SourceAddressWithARefusedComma", false, false, "1,1.1.5", "source in [45317]"},
        TypedEntryCase{"GroupDestination", true, true, "1/1/1",
            "destination in [2305] and control_field_2.destination_address_type == 1"},
        TypedEntryCase{"IndividualDestination", true, false, "1.1.5",
            "destination in [4357] and control_field_2.destination_address_type == 0"}),
    [](const ::testing::TestParamInfo<TypedEntryCase>& info) { return info.param.name; });

// The entry field starts at 0.0.1 (0/0/1 as a group address), so that its
// first parts show 0: the address typed part by part with Tab, as a person
// does, where a "0" over a 0 moves on by itself, is the one added.
struct PartByPartEntryCase
{
    std::string name;
    bool group;
    QStringList steps; ///< "Tab" or the text typed
    std::string expression;
};

void PrintTo(const PartByPartEntryCase& c, std::ostream* os) { *os << c.name; }

class PartByPartAddressEntry : public ::testing::TestWithParam<PartByPartEntryCase>
{
};

TEST_P(PartByPartAddressEntry, addsTheAddressTyped)
{
    const PartByPartEntryCase& c = GetParam();
    KnxDestinationAddressFilterView view;
    if (c.group)
        QTest::mouseClick(child<QRadioButton>(&view, "radioGroup"), Qt::LeftButton);
    view.show();
    QApplication::setActiveWindow(&view);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    KnxAddressEdit* edit = child<KnxAddressSmallWidget>(&view, "addressWidget")->addressEdit();
    QTest::mouseClick(edit->part(1)->editor(), Qt::LeftButton);
    for (const QString& step : c.steps)
    {
        if (step == "Tab")
            QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Tab);
        else
            QTest::keyClicks(static_cast<QWidget*>(nullptr), step);
    }
    // Three Tabs must lead out of the three parts. If a "0" that moved on by itself were followed
    // by a full Tab step as well, the 7 in 0/7/255 would land in the last part instead of the
    // middle one.
    EXPECT_FALSE(edit->isAncestorOf(QApplication::focusWidget())) << "Tab from the last part leaves the field";
    QTest::mouseClick(child<QToolButton>(&view, "buttonAdd"), Qt::LeftButton);
    EXPECT_EQ(c.expression, view.expression());
}

// The sums are 7 * 256 + 255 = 2047 for 0/7/255 and 4096 + 7 = 4103 for 1.0.7.
INSTANTIATE_TEST_SUITE_P(Keys, PartByPartAddressEntry,
    ::testing::Values(PartByPartEntryCase{"GroupZeroThenTab", true, {"0", "Tab", "7", "Tab", "255", "Tab"},
                          "destination in [2047] and control_field_2.destination_address_type == 1"},
        PartByPartEntryCase{"GroupZerosThenTab", true, {"0", "Tab", "0", "Tab", "5", "Tab"},
            "destination in [5] and control_field_2.destination_address_type == 1"},
        PartByPartEntryCase{"IndividualZerosThenTab", false, {"0", "Tab", "0", "Tab", "7", "Tab"},
            "destination in [7] and control_field_2.destination_address_type == 0"},
        PartByPartEntryCase{"IndividualZeroInTheMiddleThenTab", false, {"1", "Tab", "0", "Tab", "7", "Tab"},
            "destination in [4103] and control_field_2.destination_address_type == 0"}),
    [](const ::testing::TestParamInfo<PartByPartEntryCase>& info) { return info.param.name; });

// A click on a shown radio button's circle, where a person clicks it.
void clickRadio(QRadioButton* radio)
{
    QStyleOptionButton option;
    option.initFrom(radio);
    const QRect circle = radio->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &option, radio);
    QTest::mouseClick(radio, Qt::LeftButton, Qt::NoModifier, circle.center());
}

// The mark of a refused key gives the range of the address kind shown: once
// the field switches to group addresses, the middle part's range.
TEST(KnxAddressFilterView, aRefusedKeysMarkFollowsTheAddressKind)
{
    KnxDestinationAddressFilterView view;
    view.show();
    QApplication::setActiveWindow(&view);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    KnxAddressEdit* edit = child<KnxAddressSmallWidget>(&view, "addressWidget")->addressEdit();
    QTest::mouseClick(edit->part(1)->editor(), Qt::LeftButton);
    // The dot moves on to the second part, which accepts 1 and refuses the 6, because 16 exceeds
    // the limit of 15. That refusal sets the mark examined below.
    QTest::keyClicks(static_cast<QWidget*>(nullptr), "1.16");
    ASSERT_EQ("Line: 0 to 15", edit->part(2)->toolTip().toStdString()) << "the 6 was refused";
    clickRadio(child<QRadioButton>(&view, "radioGroup"));
    ASSERT_EQ(1, edit->addressType());
    EXPECT_EQ("Middle group: 0 to 7", edit->part(2)->toolTip().toStdString());
    EXPECT_TRUE(test::showsRed(*edit->part(2)));
    // Switching back must restore the first range, so the tooltip is derived from the current kind
    // each time.
    clickRadio(child<QRadioButton>(&view, "radioIndividual"));
    EXPECT_EQ("Line: 0 to 15", edit->part(2)->toolTip().toStdString());
}

class TypedAddressCell : public ::testing::TestWithParam<CellCase>
{
};

TEST_P(TypedAddressCell, storesOnlyAWholeAddress)
{
    const CellCase& c = GetParam();
    KnxDestinationAddressFilterView view;
    // Column 2 is hidden while the type is individual, and a hidden cell cannot be edited by the
    // user, so the type is switched before the editor opens.
    if (c.column == 2)
        child<QRadioButton>(&view, "radioGroup")->click();
    view.setAddresses({0x1101});
    view.show();
    QApplication::setActiveWindow(&view);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    auto* table = child<QTableView>(&view, "addressesView");
    const QModelIndex cell = view.addressesModel()->index(0, c.column);
    table->setCurrentIndex(cell);
    table->edit(cell);
    ASSERT_TRUE(qobject_cast<QLineEdit*>(QApplication::focusWidget()));
    test::ModalDriver driver;
    if (!c.stored)
        driver.thenPress(QMessageBox::Ok);
    // Selecting everything makes the typed text replace the cell's old address instead of adding
    // to it.
    QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(static_cast<QWidget*>(nullptr), c.text);
    QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Return);
    EXPECT_EQ(c.expected, view.addressesModel()->addresses().front());
    EXPECT_EQ(c.stored ? 0 : 1, driver.answered()) << "a refused text is reported";
}

// Unlike the entry field, which drops a stray key and goes on, a cell is judged as a whole on
// commit. So 1,1.1.5 is refused here and not read as 11.1.5, and 1/1,000 is not taken as 1/1000.
// Blanks and plus signs are refused as well.
INSTANTIATE_TEST_SUITE_P(Keys, TypedAddressCell,
    ::testing::Values(CellCase{"Hex", 0, "11F0", true, 0x11F0}, CellCase{"HexWithALeadingBlank", 0, " 11F0", false, 0x1101},
        CellCase{"HexWithAPlus", 0, "+11F0", false, 0x1101}, CellCase{"Individual", 1, "1.1.240", true, 0x11F0},
        CellCase{"IndividualWithAComma", 1, "1,1.1.5", false, 0x1101},
        CellCase{"IndividualWithAPlus", 1, "+1.1.5", false, 0x1101}, CellCase{"GroupThreeLevels", 2, "1/1/1", true, 0x0901},
        CellCase{"GroupTwoLevels", 2, "1/515", true, 0x0A03}, CellCase{"GroupWithAComma", 2, "1,0/1/1", false, 0x1101},
        CellCase{"GroupTwoLevelsWithAComma", 2, "1/1,000", false, 0x1101}),
    [](const ::testing::TestParamInfo<CellCase>& info) { return info.param.name; });

} // namespace
} // namespace mek
