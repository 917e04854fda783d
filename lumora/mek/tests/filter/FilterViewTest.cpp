/*
 * Drives the filter page through its model, buttons, cell editors and add menu, and checks what
 * reaches the applied set. Edits land in the FilterModel first and stay pending: Apply carries
 * them into view->filters(), and Revert goes back to that set. The fixture loads four filters, two
 * internal ones in rows 0 and 1 and two custom ones in rows 2 and 3, so a new filter lands in row
 * 4. Tables of cases cover action codes, filters made from telegram fields, menu entries, and the
 * builders that turn values into expression text.
 */
#include "filter/FilterView.h"

#include "filter/DetailFilterView.h"
#include "filter/FilterExpression.h"
#include "support/ModalDriver.h"

#include <Poco/Exception.h>

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QColor>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>

namespace mek {
namespace {

using lumora::utility::PropertyCollection;

// Name and type are no part of the expression text, so they are set after parsing. The parser
// throws on bad text, so pass a valid expression here.
AbstractFilter::Ptr parsed(const std::string& expression, const std::string& name, int type = Custom)
{
    auto filter = parseFilterExpression(expression);
    filter->settings().name = name;
    filter->settings().type = type;
    return filter;
}

// The set a bus-monitor page starts with: the two internal filters, then
// the comment filters.
Filters pageSet()
{
    Filters set;
    auto llAck = parsed("frame_format like l_ack", "Hide KNX LL-ACKs", InternalLlAck);
    // A parsed filter starts active. The internal ones are switched off here so that turning them
    // on later makes a visible difference.
    llAck->settings().active = false;
    auto lDataCon = parsed("message_code == 46", "Hide KNX L-Data.con", InternalLDataCon);
    lDataCon->settings().active = false;
    set.add(llAck);
    set.add(lDataCon);
    set.add(parsed("level == 0", "Error Comment"));
    set.add(parsed("level == 1", "Warning Comment"));
    return set;
}

class FilterViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        view = std::make_unique<FilterView>();
        // Attached before the first load so that the load itself is watched too. Fatal mode ends
        // the run at the first broken model rule instead of marking one expectation as failed.
        tester = std::make_unique<QAbstractItemModelTester>(view->model(),
            QAbstractItemModelTester::FailureReportingMode::Fatal);
        view->setGlobalFilters(pageSet());
    }

    FilterModel* model() const { return view->model(); }
    QString cell(int row, int column, int role = Qt::DisplayRole) const
    {
        return model()->index(row, column).data(role).toString();
    }
    // findChild() gives null for a name that does not exist, and the callers use the result
    // unchecked, so the object names in the form and here must agree.
    QToolButton* button(const char* name) const { return view->findChild<QToolButton*>(name); }
    void setCurrent(int row) const
    {
        view->tableView()->setCurrentIndex(model()->index(row, FilterModel::NameColumn));
    }
    // Reads the applied set, not the table, so pending edits do not show up in the result.
    std::vector<std::string> appliedNames() const
    {
        std::vector<std::string> names;
        for (const auto& filter : view->filters())
            names.push_back(filter->settings().name);
        return names;
    }

    // Declared before tester and therefore destroyed after it, because the tester works on the
    // model it got from this view.
    std::unique_ptr<FilterView> view;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

TEST_F(FilterViewTest, loadedSetIsShownAndNothingPending)
{
    ASSERT_EQ(model()->rowCount(), 4);
    EXPECT_EQ(cell(0, FilterModel::TypeColumn), "quarrow");
    EXPECT_EQ(cell(2, FilterModel::TypeColumn), "custom");
    EXPECT_EQ(cell(0, FilterModel::ActiveColumn), "Inactive");
    EXPECT_EQ(cell(2, FilterModel::ActiveColumn), "Active");
    EXPECT_EQ(cell(2, FilterModel::ExpressionColumn), "level == 0");
    // Loading a set is not an edit, so neither Apply nor Revert has anything to do yet.
    EXPECT_FALSE(model()->isModified());
    EXPECT_FALSE(button("buttonApply")->isEnabled());
    EXPECT_FALSE(button("buttonRevert")->isEnabled());
    // The column is hidden from the user but stays readable through the model, which is how the
    // cases check expressions.
    EXPECT_TRUE(view->tableView()->isColumnHidden(FilterModel::ExpressionColumn));
    EXPECT_EQ(model()->headerData(4, Qt::Horizontal).toString(), "Color");
}

TEST_F(FilterViewTest, newFiltersTakeFirstFreeNameAndNextColour)
{
    // The name passed in is dropped: a new filter gets the first free number after the counter,
    // and its colour comes from the counter as well.
    view->addFilter(parsed("level == 5", "given names are replaced"));
    EXPECT_EQ(cell(4, FilterModel::NameColumn), "New filter 1");
    EXPECT_EQ(cell(4, FilterModel::ColorColumn), "lightblue");
    view->addFilter(parsed("level == 6", ""));
    EXPECT_EQ(cell(5, FilterModel::NameColumn), "New filter 2");
    EXPECT_EQ(cell(5, FilterModel::ColorColumn), "lightgreen");
    model()->setData(model()->index(5, FilterModel::NameColumn), "New filter 3");

    // rows "New filter 1" and "New filter 3" exist, counter 2: 3 is taken, 4 is free
    view->addFilter(parsed("level == 7", ""));
    EXPECT_EQ(cell(6, FilterModel::NameColumn), "New filter 4");
    EXPECT_EQ(cell(6, FilterModel::ColorColumn), "lightsalmon");
    // The counter counts additions, not the highest number in use. Three additions give 3 and the
    // third colour, although the name had to skip to 4.
    EXPECT_EQ(view->counter(), 3);
    EXPECT_EQ(view->tableView()->currentIndex().row(), 6);
}

TEST_F(FilterViewTest, namingSkipsTakenNumbersFromTheCounter)
{
    view->setGlobalFilters(Filters());
    Filters set;
    set.add(parsed("level == 1", "New filter 1"));
    set.add(parsed("level == 2", "New filter 2"));
    view->setGlobalFilters(set);
    view->addFilter(parsed("level == 3", ""));
    EXPECT_EQ(cell(2, FilterModel::NameColumn), "New filter 3");
    EXPECT_EQ(cell(2, FilterModel::ColorColumn), "lightblue");
    // Loaded rows do not raise the counter. The name search starts at 1 and skips 1 and 2 to reach
    // 3, while the colour is still the first in the list.
    EXPECT_EQ(view->counter(), 1);
    view->addFilter(parsed("level == 4", ""));
    EXPECT_EQ(cell(3, FilterModel::NameColumn), "New filter 4");
    EXPECT_EQ(cell(3, FilterModel::ColorColumn), "lightgreen");
}

TEST_F(FilterViewTest, coloursCycleAfterThirtyOne)
{
    for (int i = 0; i < 32; ++i)
        view->addFilter(parsed("level == 9", ""));
    ASSERT_EQ(filterColors().size(), 31);
    // Four rows are loaded already, so row 34 holds the 31st new filter and the last of 31
    // colours. The next one is index 31, and 31 % 31 = 0 leads back to "lightblue".
    EXPECT_EQ(cell(4 + 30, FilterModel::ColorColumn), "bisque");
    EXPECT_EQ(cell(4 + 31, FilterModel::ColorColumn), "lightblue");
}

// Pairs a raw code written to the action cell with the code and text expected back. The two differ
// for codes outside 0 to 2, which fall back to Tag.
struct ActionCase
{
    std::string name;
    int stored;
    int expectedCode;
    QString display;
};

void PrintTo(const ActionCase& c, std::ostream* os) { *os << c.name; }

class FilterActionCell : public FilterViewTest, public ::testing::WithParamInterface<ActionCase>
{
};

TEST_P(FilterActionCell, storesKnownCodesElseTag)
{
    const QModelIndex index = model()->index(2, FilterModel::ActionColumn);
    // The row starts with Tag, and from there a fallback to Tag could not be told from a write
    // that was ignored. For the drop case this makes the second write an unchanged value, which is
    // still expected to return true.
    model()->setData(model()->index(2, FilterModel::ActionColumn), Drop);  // start from a non-Tag action
    ASSERT_TRUE(model()->setData(index, GetParam().stored));
    EXPECT_EQ(index.data(Qt::EditRole).toInt(), GetParam().expectedCode);
    EXPECT_EQ(index.data().toString(), GetParam().display);
}

INSTANTIATE_TEST_SUITE_P(Codes, FilterActionCell,
    ::testing::Values(ActionCase{"drop", 0, Drop, "Drop"}, ActionCase{"hide", 1, Hide, "Hide"},
        ActionCase{"tag", 2, Tag, "Tag"}, ActionCase{"fiveIsTag", 5, Tag, "Tag"},
        ActionCase{"negativeIsTag", -1, Tag, "Tag"}),
    [](const ::testing::TestParamInfo<ActionCase>& info) { return info.param.name; });

TEST_F(FilterViewTest, typeTextsOfEveryType)
{
    // Both internal types share one text. 11 is the first number after the known types and -1 lies
    // below them, so the two probe the fallback on either side.
    const std::pair<int, const char*> texts[] = {{0, "custom"}, {1, "knx mc"}, {2, "knx src"}, {3, "knx dest"},
        {4, "knx hop"}, {5, "knx tpdu"}, {6, "knx apci"}, {7, "zebo service"}, {8, "zebo start"}, {9, "zebo no"},
        {10, "port"}, {0xFF00, "quarrow"}, {0xFF01, "quarrow"}, {11, "unknown"}, {-1, "unknown"}};
    for (const auto& text : texts)
        EXPECT_EQ(filterTypeText(text.first), text.second) << text.first;
}

TEST_F(FilterViewTest, unchangedValueIsNoEdit)
{
    QSignalSpy modified(view.get(), &FilterView::modified);
    // Writing the value that is already there counts as success but leaves no trace: no signal and
    // nothing to apply.
    EXPECT_TRUE(model()->setData(model()->index(2, FilterModel::NameColumn), "Error Comment"));
    EXPECT_TRUE(model()->setData(model()->index(2, FilterModel::ActiveColumn), true));
    EXPECT_FALSE(model()->isModified());
    EXPECT_EQ(modified.count(), 0);
    EXPECT_FALSE(button("buttonApply")->isEnabled());
    // A refused write returns false, unlike an unchanged one. The type cannot be edited, and a
    // value is taken under the edit role, not the display role.
    EXPECT_FALSE(model()->setData(model()->index(2, FilterModel::TypeColumn), "knx mc"));
    EXPECT_FALSE(model()->setData(model()->index(2, FilterModel::NameColumn), "x", Qt::DisplayRole));
}

TEST_F(FilterViewTest, colourCellOnlyForTag)
{
    model()->setData(model()->index(2, FilterModel::ColorColumn), "midnightblue");
    const QModelIndex color = model()->index(2, FilterModel::ColorColumn);
    EXPECT_TRUE(model()->flags(color) & Qt::ItemIsEditable);
    model()->setData(model()->index(2, FilterModel::ActionColumn), Hide);
    // With an action other than Tag the cell reads as empty, but the colour stays stored:
    // switching back to Tag below brings "midnightblue" up again.
    EXPECT_FALSE(color.data().isValid());
    EXPECT_FALSE(model()->flags(color) & Qt::ItemIsEditable);
    EXPECT_FALSE(color.data(Qt::BackgroundRole).isValid());
    model()->setData(model()->index(2, FilterModel::ActionColumn), Tag);
    EXPECT_EQ(color.data().toString(), "midnightblue");
}

TEST_F(FilterViewTest, rowColours)
{
    model()->setData(model()->index(2, FilterModel::ColorColumn), "midnightblue");
    model()->setData(model()->index(3, FilterModel::ColorColumn), "khaki");
    const QModelIndex dark = model()->index(2, FilterModel::NameColumn);
    // White text goes with a dark background. A bright one such as khaki gives no foreground at
    // all, so the view falls back to its default text colour.
    EXPECT_EQ(dark.data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::white));
    EXPECT_EQ(dark.data(Qt::BackgroundRole).value<QColor>(), QColor("midnightblue"));
    const QModelIndex bright = model()->index(3, FilterModel::NameColumn);
    EXPECT_FALSE(bright.data(Qt::ForegroundRole).isValid());
    EXPECT_EQ(bright.data(Qt::BackgroundRole).value<QColor>(), QColor("khaki"));
    model()->setData(model()->index(2, FilterModel::ActiveColumn), false);
    // Being inactive outranks the colour: the text turns grey and the background is dropped, even
    // though "midnightblue" is still set.
    EXPECT_EQ(dark.data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::gray));
    EXPECT_FALSE(dark.data(Qt::BackgroundRole).isValid());
}

TEST_F(FilterViewTest, internalFiltersAreNotEditable)
{
    // Internal rows refuse editing in each column, even those that a custom row such as row 2
    // allows.
    for (int column = 0; column < FilterModel::ColumnCount; ++column)
        EXPECT_FALSE(model()->flags(model()->index(0, column)) & Qt::ItemIsEditable) << column;
    EXPECT_TRUE(model()->flags(model()->index(2, FilterModel::NameColumn)) & Qt::ItemIsEditable);
    EXPECT_FALSE(model()->flags(model()->index(2, FilterModel::TypeColumn)) & Qt::ItemIsEditable);
    EXPECT_FALSE(model()->flags(model()->index(2, FilterModel::ExpressionColumn)) & Qt::ItemIsEditable);
}

TEST_F(FilterViewTest, applyWritesSettingsAndBuildsSetInRowOrder)
{
    QSignalSpy applied(view.get(), &FilterView::applied);
    model()->setData(model()->index(3, FilterModel::NameColumn), "Warnings");
    // Without a current row the Up button is disabled, and click() on a disabled button does
    // nothing.
    setCurrent(3);
    button("buttonUp")->click();
    EXPECT_TRUE(button("buttonApply")->isEnabled());
    button("buttonApply")->click();
    EXPECT_EQ(applied.count(), 1);
    EXPECT_FALSE(model()->isModified());
    EXPECT_FALSE(button("buttonApply")->isEnabled());
    // Row 3 moved up to row 2, so "Warnings" now precedes "Error Comment". The order matters
    // because the first active hit in a set wins.
    EXPECT_EQ(appliedNames(),
        (std::vector<std::string>{"Hide KNX LL-ACKs", "Hide KNX L-Data.con", "Warnings", "Error Comment"}));
}

TEST_F(FilterViewTest, failedExpressionIsLeftOutAndRevertRestoresIt)
{
    const QModelIndex expression = model()->index(2, FilterModel::ExpressionColumn);
    // The write succeeds although the text does not parse. The row keeps the text, and its filter
    // pointer becomes null until a valid expression is entered, so check the pointer before using
    // it.
    ASSERT_TRUE(model()->setData(expression, "level =="));
    EXPECT_FALSE(model()->entry(2).filter);
    view->onApply();
    // Apply keeps the broken row on screen for correction and leaves it out of the applied set,
    // which then holds three filters.
    EXPECT_EQ(model()->rowCount(), 4);
    EXPECT_EQ(appliedNames(),
        (std::vector<std::string>{"Hide KNX LL-ACKs", "Hide KNX L-Data.con", "Warning Comment"}));

    // the applied set no longer holds the row, so Revert drops it: load the
    // page's set again and break the expression without applying
    view->setGlobalFilters(pageSet());
    model()->setData(model()->index(2, FilterModel::ExpressionColumn), "level ==");
    model()->setData(model()->index(2, FilterModel::NameColumn), "renamed");
    // The rename and the broken expression were not applied, so Revert can take both values and
    // the filter object from the applied set.
    button("buttonRevert")->click();
    EXPECT_EQ(cell(2, FilterModel::ExpressionColumn), "level == 0");
    EXPECT_EQ(cell(2, FilterModel::NameColumn), "Error Comment");
    ASSERT_TRUE(model()->entry(2).filter);
    EXPECT_FALSE(model()->isModified());
}

TEST_F(FilterViewTest, expressionEditKeepsAppliedObjectUntilApply)
{
    const AbstractFilter::Ptr before = model()->entry(2).filter;
    model()->setData(model()->index(2, FilterModel::ExpressionColumn), "level == 7");
    // Editing an expression makes a new filter object instead of changing the one in use. The
    // applied set goes on matching with "level == 0" until Apply.
    EXPECT_NE(model()->entry(2).filter, before);
    auto it = view->filters().begin();
    std::advance(it, 2);
    EXPECT_EQ(*it, before);
    EXPECT_EQ(before->settings().expression, "level == 0");
}

TEST_F(FilterViewTest, internalFilterCannotBeRemoved)
{
    setCurrent(1);
    // The message box blocks inside click() until it is answered, so the answer has to be arranged
    // before the button is pressed.
    test::ModalDriver driver;
    driver.thenPress(QMessageBox::Ok);
    button("buttonRemoveFilter")->click();
    EXPECT_EQ(driver.answered(), 1);
    ASSERT_EQ(driver.seen().size(), 1);
    // The driver reports a box as title and text joined by "|".
    EXPECT_EQ(driver.seen().front(), "Exception|It's not allowed to remove an internal filter");
    EXPECT_EQ(model()->rowCount(), 4);
    EXPECT_FALSE(model()->isModified());
}

TEST_F(FilterViewTest, removeAllKeepsInternalFiltersInOrder)
{
    // Moves row 2 to row 1, which leaves the internal filters in rows 0 and 2. The removal
    // therefore cannot rely on them being one block at the top.
    model()->moveRowUp(2);  // Error Comment between the internal ones
    model()->removeFilters();
    ASSERT_EQ(model()->rowCount(), 2);
    EXPECT_EQ(cell(0, FilterModel::NameColumn), "Hide KNX LL-ACKs");
    EXPECT_EQ(cell(1, FilterModel::NameColumn), "Hide KNX L-Data.con");
    EXPECT_TRUE(model()->isModified());
}

TEST_F(FilterViewTest, removeSelectedFollowsWithDetails)
{
    setCurrent(3);
    button("buttonRemoveFilter")->click();
    ASSERT_EQ(model()->rowCount(), 3);
    // The last row was removed, so the selection falls back to the new last row, 2. The details
    // follow it, and Down has no row left to move to.
    EXPECT_EQ(view->tableView()->currentIndex().row(), 2);
    EXPECT_EQ(view->detailView()->currentRow(), 2);
    EXPECT_FALSE(button("buttonDown")->isEnabled());
}

TEST_F(FilterViewTest, buttonsFollowCurrentRow)
{
    EXPECT_FALSE(button("buttonRemoveFilter")->isEnabled());
    EXPECT_FALSE(button("buttonUp")->isEnabled());
    EXPECT_FALSE(button("buttonDown")->isEnabled());
    setCurrent(0);
    // Row 0 is an internal filter, yet Remove is enabled: the refusal comes as a message after the
    // click.
    EXPECT_TRUE(button("buttonRemoveFilter")->isEnabled());
    EXPECT_FALSE(button("buttonUp")->isEnabled());
    EXPECT_TRUE(button("buttonDown")->isEnabled());
    setCurrent(3);
    EXPECT_TRUE(button("buttonUp")->isEnabled());
    EXPECT_FALSE(button("buttonDown")->isEnabled());
    button("buttonUp")->click();
    // The filter went from row 3 to row 2 and has a neighbour below again, so the buttons must be
    // updated after a move as well as after a selection.
    EXPECT_TRUE(button("buttonDown")->isEnabled());
}

TEST_F(FilterViewTest, detailsFollowTheMovedFilter)
{
    setCurrent(3);
    auto* group = view->findChild<QWidget*>("groupBoxFilterDetail");
    // The view is not shown in this case, so isVisible() would be false either way. isHidden()
    // tells whether the group itself was hidden.
    EXPECT_FALSE(group->isHidden());
    EXPECT_EQ(group->property("title").toString(), "Filter Details: Warning Comment");
    button("buttonUp")->click();
    EXPECT_EQ(view->tableView()->currentIndex().row(), 2);
    // Selection and details follow the filter, not the row number it had. Staying on row 3 would
    // show the details of the neighbour that moved down.
    EXPECT_EQ(view->detailView()->currentRow(), 2);
    button("buttonDown")->click();
    EXPECT_EQ(view->detailView()->currentRow(), 3);
    EXPECT_EQ(cell(3, FilterModel::NameColumn), "Warning Comment");
    view->tableView()->setCurrentIndex(QModelIndex());
    EXPECT_TRUE(group->isHidden());
    EXPECT_EQ(view->detailView()->currentView(), nullptr);
}

TEST_F(FilterViewTest, switchingAnInternalFilterAppliesWhenNothingPending)
{
    QSignalSpy applied(view.get(), &FilterView::applied);
    EXPECT_FALSE(view->isFilterActive(InternalLlAck));
    // With no other edit pending the switch goes straight to the applied set, without a press on
    // Apply.
    view->setFilterActive(InternalLlAck, true);
    EXPECT_EQ(applied.count(), 1);
    EXPECT_TRUE(view->filters().begin()->get()->settings().active);
    view->setFilterActive(InternalLlAck, true);  // unchanged, still applies
    EXPECT_EQ(applied.count(), 2);

    model()->setData(model()->index(2, FilterModel::NameColumn), "pending");
    view->setFilterActive(InternalLDataCon, true);
    // A pending rename holds the automatic apply back, as it would otherwise push an unfinished
    // edit into the applied set.
    EXPECT_EQ(applied.count(), 2);
    // This reads the pending state of the table, while the applied filter checked below is still
    // inactive.
    EXPECT_TRUE(view->isFilterActive(InternalLDataCon));
    auto second = *std::next(view->filters().begin());
    EXPECT_FALSE(second->settings().active);
    view->onApply();
    // Apply writes the new state into the same object, so the pointer taken before it sees the
    // change. An edited expression differs: it brings in a new object.
    EXPECT_TRUE(second->settings().active);
}

TEST_F(FilterViewTest, unknownTypeIsNotFound)
{
    try
    {
        // The loaded set has two internal and two custom filters and none of this type. A missing
        // type is an error here, not the same as inactive.
        view->isFilterActive(KnxApci);
        FAIL() << "no exception";
    }
    catch (const Poco::Exception& e)
    {
        EXPECT_EQ(e.message(), "Filter not found");
    }
    EXPECT_THROW(view->setFilterActive(KnxApci, true), Poco::Exception);
    EXPECT_FALSE(model()->isModified());
}

TEST_F(FilterViewTest, loadingEmptySetEmptiesTableAndAppliedSet)
{
    view->setGlobalFilters(Filters());
    EXPECT_EQ(model()->rowCount(), 0);
    EXPECT_TRUE(view->filters().empty());
}

// Escape in one cell editor cancels that edit only: the other pending edits
// (a new filter, a renamed row) stay.
TEST_F(FilterViewTest, escapeInCellCancelsOnlyThatEdit)
{
    view->show();
    view->addFilter(parsed("level == 3", ""));
    model()->setData(model()->index(2, FilterModel::NameColumn), "renamed");
    const QModelIndex name = model()->index(3, FilterModel::NameColumn);
    view->tableView()->setCurrentIndex(name);
    view->tableView()->edit(name);
    auto* editor = view->tableView()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->setText("typed");
    QTest::keyClick(editor, Qt::Key_Escape);
    QApplication::processEvents();
    // On Escape Qt's item delegates close the editor with the RevertModelCache hint, and the view
    // then calls revert() on the model. That call must not drop the pending rows, so the four
    // loaded rows and the new one have to be there.
    EXPECT_EQ(model()->rowCount(), 5);
    EXPECT_EQ(cell(2, FilterModel::NameColumn), "renamed");
    EXPECT_EQ(cell(3, FilterModel::NameColumn), "Warning Comment");
    EXPECT_TRUE(model()->isModified());
    EXPECT_TRUE(button("buttonApply")->isEnabled());
}

TEST_F(FilterViewTest, actionComboStoresChoiceAtOnce)
{
    view->show();
    const QModelIndex action = model()->index(2, FilterModel::ActionColumn);
    view->tableView()->setCurrentIndex(action);
    view->tableView()->edit(action);
    auto* box = view->tableView()->findChild<QComboBox*>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->currentText(), "Tag");
    box->setCurrentIndex(box->findText("Hide"));
    // setCurrentIndex() does not emit activated(), which stands for a choice by the user, so the
    // signal is sent by hand. The choice should then be stored without leaving the cell.
    emit box->activated(box->currentIndex());
    QApplication::processEvents();
    EXPECT_EQ(action.data(Qt::EditRole).toInt(), Hide);
    EXPECT_TRUE(model()->isModified());
}

TEST(FilterDelegateTest, colourEditorListsNamedColoursAndKeepsUnknownOnes)
{
    FilterModel model;
    Filters set;
    set.add(parsed("level == 0", "a"));
    model.loadFilters(set);
    // This colour is not in the editor's list, so setEditorData() has to add it. Otherwise opening
    // and closing the editor could replace it with a listed one.
    model.setData(model.index(0, FilterModel::ColorColumn), "#123456");
    FilterDelegate delegate;
    QWidget parent;
    const QModelIndex color = model.index(0, FilterModel::ColorColumn);
    // Parent and unique_ptr both look like owners. The pointer is declared later and so deletes
    // the editor first, and a deleted child takes itself off its parent's list.
    std::unique_ptr<QWidget> editor(delegate.createEditor(&parent, QStyleOptionViewItem(), color));
    auto* box = qobject_cast<QComboBox*>(editor.get());
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isEditable());
    EXPECT_EQ(box->findText("transparent"), -1);
    EXPECT_GE(box->findText("midnightblue"), 0);
    // Counted before setEditorData(), so that the one entry added for "#123456" can be told from
    // the named colours.
    const int named = box->count();
    delegate.setEditorData(box, color);
    EXPECT_EQ(box->count(), named + 1);
    EXPECT_EQ(box->currentText(), "#123456");
    box->setCurrentIndex(box->findText("khaki"));
    delegate.setModelData(box, &model, color);
    EXPECT_EQ(color.data().toString(), "khaki");

    QStyleOptionViewItem option;
    option.rect = QRect(100, 10, 80, 20);
    delegate.updateEditorGeometry(box, option, color);
    // The editor grows 25 pixels to the left and keeps its right edge: 75 + 105 = 180, the same as
    // 100 + 80 for the cell.
    EXPECT_EQ(box->geometry(), QRect(75, 10, 105, 20));
}

// Filters made from a telegram's fields and from the add menu.

struct CreateCase
{
    std::string name;
    int type;
    // The values keep the integer widths given in the table, or are text, since the conversion to
    // int has to cope with both.
    std::vector<std::pair<std::string, Poco::Dynamic::Var>> properties;
    std::string expression;
    QString typeText;
    // False where the expression names a field the telegram lacks or has an empty list. Such a
    // filter is made all the same, but it does not match its own telegram.
    bool matchesTelegram;
};

void PrintTo(const CreateCase& c, std::ostream* os) { *os << c.name << " [" << c.expression << "]"; }

class CreateFilterTest : public FilterViewTest, public ::testing::WithParamInterface<CreateCase>
{
};

TEST_P(CreateFilterTest, buildsThePartsExpressionAndAppliesAtOnce)
{
    PropertyCollection telegram;
    for (const auto& property : GetParam().properties)
        telegram.setProperty(property.first, property.second);
    QSignalSpy applied(view.get(), &FilterView::applied);
    view->createFilter(GetParam().type, telegram, true);
    ASSERT_EQ(model()->rowCount(), 5);
    // A field that is missing or is no number leaves the list empty, as in "source in []", instead
    // of stopping the creation.
    EXPECT_EQ(cell(4, FilterModel::ExpressionColumn).toStdString(), GetParam().expression);
    EXPECT_EQ(cell(4, FilterModel::TypeColumn), GetParam().typeText);
    EXPECT_EQ(cell(4, FilterModel::NameColumn), "New filter 1");
    EXPECT_EQ(cell(4, FilterModel::ActionColumn), "Tag");
    EXPECT_EQ(cell(4, FilterModel::ActiveColumn), "Active");
    ASSERT_TRUE(model()->entry(4).filter);
    // Nothing else was pending, so the new filter is applied in the same call, with one signal and
    // five filters in the set.
    EXPECT_EQ(applied.count(), 1);
    EXPECT_EQ(view->filters().size(), 5u);
    // the filter matches the telegram it was made from, where that has the field
    EXPECT_EQ(model()->entry(4).filter->matches(telegram), GetParam().matchesTelegram);
}

using P = std::pair<std::string, Poco::Dynamic::Var>;

// Lists are written in decimal: 0x1101 is 17 * 256 + 1 = 4353, and 0x85 is 133. For a TPDU, flag 1
// with control data present uses that field, and otherwise the second part is numbered. In
// tpduFlagOnly the absent numbered field is written as 0, and since a missing key does not match,
// the filter then fails on its own telegram. A type without a builder, such as 42, gets the custom
// expression but keeps its number, so its text is "unknown".
const CreateCase CREATE_CASES[] = {
    {"messageCode", KnxMessageCode, {P("message_code", uint8_t(0x29))}, "message_code in [41]", "knx mc", true},
    {"source", KnxSourceAddress, {P("source", uint16_t(0x1101))}, "source in [4353]", "knx src", true},
    {"groupDestination", KnxDestinationAddress,
        {P("destination", uint16_t(2305)), P("control_field_2.destination_address_type", uint8_t(1))},
        "destination in [2305] and control_field_2.destination_address_type == 1", "knx dest", true},
    {"hopCount", KnxHopCount, {P("control_field_2.hop_count", uint8_t(6))}, "control_field_2.hop_count in [6]",
        "knx hop", true},
    {"tpduNumberedData", KnxTpdu, {P("tpdu.data_control_flag", uint8_t(0)), P("tpdu.numbered", uint8_t(1))},
        "tpdu.data_control_flag == 0 and tpdu.numbered == 1", "knx tpdu", true},
    {"tpduAck", KnxTpdu, {P("tpdu.data_control_flag", uint8_t(1)), P("tpdu.control_data", uint8_t(2))},
        "tpdu.data_control_flag == 1 and tpdu.control_data == 2", "knx tpdu", true},
    {"tpduControlWithoutControlData", KnxTpdu,
        {P("tpdu.data_control_flag", uint8_t(1)), P("tpdu.numbered", uint8_t(1))},
        "tpdu.data_control_flag == 1 and tpdu.numbered == 1", "knx tpdu", true},
    {"tpduFlagOnly", KnxTpdu, {P("tpdu.data_control_flag", uint8_t(0))},
        "tpdu.data_control_flag == 0 and tpdu.numbered == 0", "knx tpdu", false},
    {"apci", KnxApci, {P("apdu.apci", uint16_t(2))}, "apdu.apci in [2]", "knx apci", true},
    {"zeboService", ZeboService, {P("sub_service", uint8_t(0x85))}, "sub_service in [133]", "zebo service", true},
    {"zeboStart", ZeboStartItem, {P("start_item", uint16_t(12))}, "start_item in [12]", "zebo start", true},
    {"zeboCount", ZeboNumberOfItems, {P("number_of_items", uint16_t(3))}, "number_of_items in [3]", "zebo no", true},
    {"interface", Interface, {P("mek.port_id", 7)}, "mek.port_id in [7]", "port", true},
    // A text is a number only when it is digits: "1,024" is no thousands form.
    {"textWithACommaIsNoNumber", KnxSourceAddress, {P("source", std::string("1,024"))}, "source in []", "knx src",
        false},
    {"textWithAPlusIsNoNumber", KnxSourceAddress, {P("source", std::string("+1024"))}, "source in []", "knx src",
        false},
    {"numberAsText", KnxSourceAddress, {P("source", std::string("1024"))}, "source in [1024]", "knx src", true},
    {"missingField", KnxApci, {}, "apdu.apci in []", "knx apci", false},
    {"notANumber", KnxSourceAddress, {P("source", std::string("---"))}, "source in []", "knx src", false},
    {"custom", Custom, {}, "key == 1", "custom", false},
    {"unknownTypeIsCustom", 42, {P("message_code", uint8_t(0x29))}, "key == 1", "unknown", false},
};

INSTANTIATE_TEST_SUITE_P(Fields, CreateFilterTest, ::testing::ValuesIn(CREATE_CASES),
    [](const ::testing::TestParamInfo<CreateCase>& info) { return info.param.name; });

TEST_F(FilterViewTest, createdFilterWaitsWhenOtherEditsPending)
{
    QSignalSpy applied(view.get(), &FilterView::applied);
    // This unapplied rename makes the created filter wait: the table takes it, but the applied set
    // stays at four until Apply brings both changes in.
    model()->setData(model()->index(2, FilterModel::NameColumn), "pending");
    PropertyCollection telegram;
    telegram.setProperty("message_code", uint8_t(0x29));
    view->createFilter(KnxMessageCode, telegram, true);
    EXPECT_EQ(applied.count(), 0);
    EXPECT_EQ(view->filters().size(), 4u);
    view->onApply();
    EXPECT_EQ(view->filters().size(), 5u);
}

TEST_F(FilterViewTest, valueThatDoesNotFitAnIntReachesTheCaller)
{
    PropertyCollection telegram;
    // 5000000000 is a number but above the int maximum of 2147483647. Unlike text such as "---",
    // which gives an empty list, it throws, and no half-made row may stay behind.
    telegram.setProperty("source", uint64_t(5000000000ull));
    EXPECT_THROW(view->createFilter(KnxSourceAddress, telegram, true), Poco::Exception);
    EXPECT_EQ(model()->rowCount(), 4);
}

struct MenuCase
{
    std::string name;
    QString path;  // entry, or "submenu/entry"
    std::string expression;
    QString typeText;
};

void PrintTo(const MenuCase& c, std::ostream* os) { *os << c.name; }

class AddMenuTest : public FilterViewTest, public ::testing::WithParamInterface<MenuCase>
{
};

// Walks one path part per menu level. "Link Layer/Source Address" finds the submenu "Link Layer"
// first and then searches it for "Source Address". The result is null when a part is not found or
// when an entry with parts left has no submenu, so check it before use.
QAction* findEntry(QMenu* menu, const QString& path)
{
    const QStringList parts = path.split('/');
    for (QAction* action : menu->actions())
    {
        if (action->text() != parts.front())
            continue;
        if (parts.size() == 1)
            return action;
        return action->menu() ? findEntry(action->menu(), parts.mid(1).join('/')) : nullptr;
    }
    return nullptr;
}

TEST_P(AddMenuTest, addsEmptyFilterWithoutApplying)
{
    // Builds the menu that addFilterMenu() returns, so it has to run before the entry is looked
    // up.
    view->createAddFilterMenu(true);
    QSignalSpy applied(view.get(), &FilterView::applied);
    QAction* entry = findEntry(view->addFilterMenu(), GetParam().path);
    ASSERT_NE(entry, nullptr);
    entry->trigger();
    ASSERT_EQ(model()->rowCount(), 5);
    EXPECT_EQ(cell(4, FilterModel::ExpressionColumn).toStdString(), GetParam().expression);
    EXPECT_EQ(cell(4, FilterModel::TypeColumn), GetParam().typeText);
    // Unlike createFilter() with nothing pending, a menu entry leaves its filter unapplied. The
    // entries with an empty list match nothing until values are filled in, and the details are
    // already open on the new row for that.
    EXPECT_EQ(applied.count(), 0);
    EXPECT_TRUE(model()->isModified());
    EXPECT_EQ(view->detailView()->currentRow(), 4);
}

// There is no telegram to read from, so the extra conditions start at 0: the address type for a
// destination and both fields for a TPDU.
INSTANTIATE_TEST_SUITE_P(Entries, AddMenuTest,
    ::testing::Values(MenuCase{"interface", "Interface", "mek.port_id in []", "port"},
        MenuCase{"messageCode", "Message Code", "message_code in []", "knx mc"},
        MenuCase{"source", "Link Layer/Source Address", "source in []", "knx src"},
        MenuCase{"destination", "Link Layer/Destination Address",
            "destination in [] and control_field_2.destination_address_type == 0", "knx dest"},
        MenuCase{"hopCount", "Network Layer/Hop Count", "control_field_2.hop_count in []", "knx hop"},
        MenuCase{"tpdu", "Transport Layer/TPDU", "tpdu.data_control_flag == 0 and tpdu.numbered == 0", "knx tpdu"},
        MenuCase{"apci", "Application Layer/APCI", "apdu.apci in []", "knx apci"},
        MenuCase{"zeboService", "Service", "sub_service in []", "zebo service"},
        MenuCase{"zeboStart", "Start Items", "start_item in []", "zebo start"},
        MenuCase{"zeboCount", "Number of Items", "number_of_items in []", "zebo no"},
        MenuCase{"custom", "Custom", "key == 1", "custom"}),
    [](const ::testing::TestParamInfo<MenuCase>& info) { return info.param.name; });

TEST_F(FilterViewTest, addMenuLayout)
{
    view->createAddFilterMenu(false);
    QStringList entries;
    // Flattens the top level into text: a separator becomes "|" and a disabled entry gets a "*" at
    // its end.
    for (QAction* action : view->addFilterMenu()->actions())
        entries << (action->isSeparator() ? QString("|") : action->text() + (action->isEnabled() ? "" : "*"));
    // The headings are disabled entries, not separators, so no "|" is expected. With false as the
    // argument "Custom" is left out, while the cases of AddMenuTest pass true and find it.
    EXPECT_EQ(entries,
        (QStringList{"-- General --*", "Interface", "-- KNX --*", "Message Code", "Link Layer", "Network Layer",
            "Transport Layer", "Application Layer", "-- ZEBO --*", "Service", "Start Items", "Number of Items"}));
    EXPECT_EQ(findEntry(view->addFilterMenu(), "Custom"), nullptr);
    EXPECT_EQ(button("buttonAddFilter")->menu(), view->addFilterMenu());
    EXPECT_EQ(findEntry(view->addFilterMenu(), "Interface")->toolTip(), "Add new interface filter");
}

struct FromValuesCase
{
    std::string name;
    // One signature for the builders in the table. The destination builder also needs an address
    // type and goes through groupDestination().
    std::function<AbstractFilter::Ptr(const FilterValues&, bool)> builder;
    FilterValues values;
    bool match;
    std::string expression;
};

void PrintTo(const FromValuesCase& c, std::ostream* os) { *os << c.name; }

class FromValuesTest : public ::testing::TestWithParam<FromValuesCase>
{
};

TEST_P(FromValuesTest, expressionTextParsesBackToTheSameText)
{
    auto filter = GetParam().builder(GetParam().values, GetParam().match);
    ASSERT_TRUE(filter);
    EXPECT_EQ(filter->settings().expression, GetParam().expression);
    // The parser keeps the text as it was given, so what this line adds is that the builder's text
    // is accepted without an error.
    EXPECT_EQ(parseFilterExpression(GetParam().expression)->settings().expression, GetParam().expression);
}

// Fixes the address type at 1 so that the builder fits the two-argument form of the table.
AbstractFilter::Ptr groupDestination(const FilterValues& values, bool match)
{
    return destinationAddressFilterFromValues(values, 1, match);
}

// match selects between in and not_in for the list alone: destinationNoMatch still asks for the
// address type with "==". Values are written as given, so {5, 5} keeps its duplicate, and 70000
// shows that a port number is not cut to 16 bits.
INSTANTIATE_TEST_SUITE_P(Builders, FromValuesTest,
    ::testing::Values(FromValuesCase{"messageCode", messageCodeFilterFromValues, {41}, true, "message_code in [41]"},
        FromValuesCase{"messageCodeNoMatch", messageCodeFilterFromValues, {1, 2}, false, "message_code not_in [1, 2]"},
        FromValuesCase{"sourceEmpty", sourceAddressFilterFromValues, {}, true, "source in []"},
        FromValuesCase{"destinationNoMatch", groupDestination, {2305}, false,
            "destination not_in [2305] and control_field_2.destination_address_type == 1"},
        FromValuesCase{"apci", apciFilterFromValues, {0, 2}, true, "apdu.apci in [0, 2]"},
        FromValuesCase{"zeboService", zeboServiceFilterFromValues, {193}, true, "sub_service in [193]"},
        FromValuesCase{"zeboStart", zeboStartItemFilterFromValues, {1}, false, "start_item not_in [1]"},
        FromValuesCase{"zeboCount", zeboNumberOfItemsFilterFromValues, {5, 5}, true, "number_of_items in [5, 5]"},
        FromValuesCase{"interface", interfaceFilterFromValues, {70000}, true, "mek.port_id in [70000]"}),
    [](const ::testing::TestParamInfo<FromValuesCase>& info) { return info.param.name; });

TEST_F(FilterViewTest, screenshot)
{
    view->createAddFilterMenu(true);
    PropertyCollection telegram;
    telegram.setProperty("message_code", uint8_t(0x29));
    view->createFilter(KnxMessageCode, telegram, false);
    model()->setData(model()->index(3, FilterModel::ColorColumn), "orange");
    view->resize(450, 420);
    // The picture is not compared with a stored one. The check is that saving gave back a result
    // that is not empty.
    EXPECT_FALSE(test::saveScreenshot(view.get(), "FilterView").isEmpty());
}

} // namespace
} // namespace mek
