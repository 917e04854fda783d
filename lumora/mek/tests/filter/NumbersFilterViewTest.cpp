/*
 * Checks the editors that keep a list of numbers and write it as an in or not_in expression under
 * a key of their own. The fixture tests work on InterfaceFilterView through its child widgets,
 * found by object name, and read the outcome from valuesModel() and expression(). A model tester
 * follows the list through all of their changes.
 */
#include "filter/NumbersFilterView.h"

#include "filter/NumbersFilterViewModel.h"
#include "widgets/SpinBox.h"

#include <QAbstractItemModelTester>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTableView>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

namespace mek {
namespace {

class NumbersFilterViewTest : public ::testing::Test
{
protected:
    QToolButton* button(const char* name) { return view.findChild<QToolButton*>(name); }
    SpinBox* spinBox() { return view.findChild<SpinBox*>("spinBox"); }

    InterfaceFilterView view;
    // Declared after the view because it is built on the view's model. Fatal mode aborts the whole
    // run when the model breaks the item-model rules, rather than failing one test.
    QAbstractItemModelTester tester{view.valuesModel(), QAbstractItemModelTester::FailureReportingMode::Fatal};
};

TEST_F(NumbersFilterViewTest, addingAListedNumberDoesNothing)
{
    QSignalSpy modified(&view, &AbstractDetailFilterView::modified);
    spinBox()->setValue(5);
    button("buttonAdd")->click();
    // The number 5 is listed already, so this click adds no row and sends no second signal.
    button("buttonAdd")->click();
    EXPECT_EQ(view.valuesModel()->rowCount(), 1);
    EXPECT_EQ(modified.count(), 1);
    EXPECT_EQ(view.expression(), "mek.port_id in [5]");
}

TEST_F(NumbersFilterViewTest, restoredDuplicatesAndWideValuesStay)
{
    // Duplicates are refused only by the Add button; a restored list keeps them.
    view.setExpression("mek.port_id in [5, 5]");
    EXPECT_EQ(view.valuesModel()->rowCount(), 2);
    // The foreign key is replaced by the view's own, while not_in is kept. The cells show only the
    // low 16 bits, 70000 - 65536 = 4464 (0x1170), but the expression still holds 70000.
    view.setExpression("start_item not_in [70000]");
    ASSERT_EQ(view.valuesModel()->rowCount(), 1);
    EXPECT_EQ(view.valuesModel()->index(0, 0).data().toString(), "0x1170");
    EXPECT_EQ(view.valuesModel()->index(0, 1).data().toInt(), 4464);
    EXPECT_EQ(view.expression(), "mek.port_id not_in [70000]");
}

TEST_F(NumbersFilterViewTest, hexSwitchChangesOnlyTheEntry)
{
    view.setExpression("mek.port_id in [200]");
    QSignalSpy modified(&view, &AbstractDetailFilterView::modified);
    view.findChild<QRadioButton*>("radioHex")->click();
    // Mode 1 is hexadecimal entry and mode 0 decimal; the first list column shows hex in both, 200
    // as 0xC8.
    EXPECT_EQ(spinBox()->mode(), 1);
    view.findChild<QRadioButton*>("radioDec")->click();
    EXPECT_EQ(spinBox()->mode(), 0);
    EXPECT_EQ(modified.count(), 0);
    EXPECT_EQ(view.valuesModel()->index(0, 0).data().toString(), "0xC8");
}

TEST_F(NumbersFilterViewTest, portIdsZeroTo255)
{
    EXPECT_EQ(spinBox()->minimum(), 0);
    EXPECT_EQ(spinBox()->maximum(), 255);
    // Above the maximum, so the box holds 255 and that is what Add takes.
    spinBox()->setValue(300);
    button("buttonAdd")->click();
    EXPECT_EQ(view.expression(), "mek.port_id in [255]");
}

TEST_F(NumbersFilterViewTest, removeFollowsCurrentRow)
{
    view.setExpression("mek.port_id in [1, 2]");
    EXPECT_FALSE(button("buttonRemove")->isEnabled());
    auto* table = view.findChild<QTableView*>("valuesView");
    table->setCurrentIndex(view.valuesModel()->index(0, 0));
    EXPECT_TRUE(button("buttonRemove")->isEnabled());
    button("buttonRemove")->click();
    EXPECT_EQ(view.expression(), "mek.port_id in [2]");
}

TEST(NumbersFilterViews, keysOfTheThreeEditors)
{
    ZeboStartItemFilterView start;
    ZeboNumberOfItemsFilterView count;
    EXPECT_EQ(start.expression(), "start_item in []");
    EXPECT_EQ(count.expression(), "number_of_items in []");
    NumbersFilterView bare;
    // Without a derived editor there is no key to write: the call ends in an empty std::function,
    // which throws.
    EXPECT_THROW(bare.expression(), std::bad_function_call);
}

} // namespace
} // namespace mek
