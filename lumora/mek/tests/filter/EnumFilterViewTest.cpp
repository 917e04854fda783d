/*
 * Checks how the enum filter views turn an expression into a table of checkable rows and read the
 * rows back into expression text. Column 0 holds the name and column 1 the code in hex. The table
 * is output and input at once: a sort or a changed check box is expected to show in the view's
 * expression or its modified signal.
 */
#include "filter/EnumFilterView.h"

#include <QHeaderView>
#include <QSignalSpy>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <functional>

namespace mek {
namespace {

// Compares the column 0 text exactly and gives the first hit, or -1, so check the result before
// using it as a row.
int rowOf(const QTableWidget* table, const QString& name)
{
    for (int row = 0; row < table->rowCount(); ++row)
    {
        if (table->item(row, 0)->text() == name)
            return row;
    }
    return -1;
}

TEST(EnumFilterView, messageCodeRowsInCodeOrder)
{
    KnxMessageCodeFilterView view;
    // 46 is 0x2E, the code shown for L-Data.con, so row 5 is expected checked and row 2 not.
    view.setExpression("message_code in [46]");
    QTableWidget* table = view.table();
    ASSERT_EQ(table->rowCount(), 23);
    EXPECT_EQ(table->item(0, 0)->text(), "L-Raw.req");
    EXPECT_EQ(table->item(0, 1)->text(), "0x10");
    EXPECT_EQ(table->item(2, 0)->text(), "L-Data.ind");
    EXPECT_EQ(table->item(22, 0)->text(), "M-PropRead.req");
    EXPECT_EQ(table->item(22, 1)->text(), "0xFC");
    const int con = rowOf(table, "L-Data.con");
    ASSERT_EQ(con, 5);
    EXPECT_EQ(table->item(con, 1)->text(), "0x2E");
    EXPECT_EQ(table->item(con, 0)->checkState(), Qt::Checked);
    EXPECT_EQ(table->item(2, 0)->checkState(), Qt::Unchecked);
}

TEST(EnumFilterView, zeboServiceRows)
{
    ZeboServiceFilterView view;
    view.setExpression("");
    QTableWidget* table = view.table();
    ASSERT_EQ(table->rowCount(), 26);
    EXPECT_EQ(table->item(0, 0)->text(), "GetServerItem.req");
    EXPECT_EQ(table->item(0, 1)->text(), "0x01");
    EXPECT_EQ(table->item(12, 0)->text(), "GetServerItem.res");
    EXPECT_EQ(table->item(25, 0)->text(), "ServerItem.ind");
    EXPECT_EQ(table->item(25, 1)->text(), "0xC2");
}

TEST(EnumFilterView, nameSortOrdersTheExpression)
{
    KnxMessageCodeFilterView view;
    view.setExpression("message_code in [17, 41, 252]");
    EXPECT_EQ(view.expression(), "message_code in [17, 41, 252]");
    // by name: L-Data.ind, L-Data.req, M-PropRead.req
    view.table()->horizontalHeader()->setSortIndicator(0, Qt::AscendingOrder);
    EXPECT_EQ(view.expression(), "message_code in [41, 17, 252]");
}

TEST(EnumFilterView, withoutFilterFunctionTheCallFails)
{
    EnumFilterView view;
    view.setValues({{1, "one"}});
    view.setExpression("key in [1]");
    // This view has values but no function to build a filter from them, and calling an empty
    // std::function throws bad_function_call.
    EXPECT_THROW(view.expression(), std::bad_function_call);
    QSignalSpy modified(&view, &AbstractDetailFilterView::modified);
    view.table()->item(0, 0)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(modified.count(), 1);
}

} // namespace
} // namespace mek
