/*
 * Checks the filter editor that lists the application services in a table and turns the ticked
 * rows into an expression over apdu.apci. Every test but the last builds its own view, restores it
 * with setExpression and then reads the table or expression() back. Rows are found by the name in
 * column 0, since their position depends on the sort order.
 */
#include "filter/KnxApciFilterView.h"

#include "filter/DetailFilterForms.h"

#include <QHeaderView>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <map>

namespace mek {
namespace {

QStringList names(const QTableWidget* table)
{
    QStringList list;
    for (int row = 0; row < table->rowCount(); ++row)
        list << table->item(row, 0)->text();
    return list;
}

// The first match wins; -1 means that no row has the name, and QTableWidget::item answers that row
// with a null pointer.
int rowOf(const QTableWidget* table, const QString& name)
{
    for (int row = 0; row < table->rowCount(); ++row)
    {
        if (table->item(row, 0)->text() == name)
            return row;
    }
    return -1;
}

TEST(KnxApciFilterView, rowsOfTheApplicationServices)
{
    KnxApciFilterView view;
    EXPECT_EQ(view.table()->rowCount(), 0);  // filled by setExpression
    view.setExpression("");
    const QStringList rows = names(view.table());
    ASSERT_EQ(rows.size(), 88);
    EXPECT_EQ(rows.front(), "ADCRead");
    EXPECT_EQ(rows.at(7), "DomainAddressResponse");
    EXPECT_EQ(rows.at(62), "Restart");
    EXPECT_EQ(rows.back(), "UserMessageManufacturer6");
    EXPECT_FALSE(rows.contains("APCILong"));
    EXPECT_FALSE(rows.contains("RestartType1"));
    EXPECT_FALSE(rows.contains("GroupValueWriteShort"));
    EXPECT_FALSE(rows.contains("FileStreamInfoReport"));

    // The second column shows each code as four upper-case hex digits, so 994 reads 0x03E2.
    const std::map<QString, QString> values{{"GroupValueRead", "0x0000"}, {"GroupValueWrite", "0x0002"},
        {"ADCRead", "0x0006"}, {"Restart", "0x000E"}, {"IndividualAddressWrite", "0x00C0"},
        {"FunctionPropertyCommand", "0x02C7"}, {"UserMessageManufacturer0", "0x02F8"},
        {"DomainAddressResponse", "0x03E2"}, {"SecureApdu", "0x03F1"}};
    for (const auto& value : values)
    {
        const int row = rowOf(view.table(), value.first);
        // Has to stop the test for a missing name: the lines below dereference the item of this
        // row.
        ASSERT_GE(row, 0) << value.first.toStdString();
        EXPECT_EQ(view.table()->item(row, 1)->text(), value.second) << value.first.toStdString();
        EXPECT_EQ(view.table()->item(row, 0)->checkState(), Qt::Unchecked);
    }
    EXPECT_EQ(view.table()->horizontalHeaderItem(0)->text(), "Name");
    EXPECT_EQ(view.table()->columnWidth(0), 250);
}

TEST(KnxApciFilterView, sharedCodeChecksBothRows)
{
    KnxApciFilterView view;
    // 995 (0x03E3) is the code of two services. The expression cannot tell which one was meant, so
    // both rows are ticked, and the value is collected once per ticked row.
    view.setExpression("apdu.apci in [995]");
    const std::vector<uint32_t> checked = checkedValues(view.table());
    EXPECT_EQ(checked, (std::vector<uint32_t>{995, 995}));
    EXPECT_EQ(view.table()->item(rowOf(view.table(), "DomainAddressSelectiveType0Read"), 0)->checkState(), Qt::Checked);
    EXPECT_EQ(view.table()->item(rowOf(view.table(), "DomainAddressSelectiveType1Read"), 0)->checkState(), Qt::Checked);
}

TEST(KnxApciFilterView, userSortOrdersTheExpression)
{
    KnxApciFilterView view;
    view.setExpression("apdu.apci in [0, 2, 6]");
    // Codes are written in row order, not by value: with the names descending, GroupValueWrite (2)
    // stands above GroupValueRead (0) and ADCRead (6).
    view.table()->horizontalHeader()->setSortIndicator(0, Qt::DescendingOrder);
    EXPECT_EQ(view.table()->item(0, 0)->text(), "UserMessageManufacturer6");
    EXPECT_EQ(view.expression(), "apdu.apci in [2, 0, 6]");
}

TEST(KnxApciFilterView, everyTickIsAModification)
{
    KnxApciFilterView view;
    view.setExpression("apdu.apci in []");
    QSignalSpy modified(&view, &AbstractDetailFilterView::modified);
    view.table()->item(rowOf(view.table(), "GroupValueWrite"), 0)->setCheckState(Qt::Checked);
    EXPECT_EQ(modified.count(), 1);
    view.findChild<QRadioButton*>("radioButtonNoMatch")->click();
    // Only a lower bound, as the click switches one radio button on and the other off.
    EXPECT_GE(modified.count(), 2);
    EXPECT_EQ(view.expression(), "apdu.apci not_in [2]");
}

TEST(KnxApciFilterView, displayNames)
{
    // The table shows these shortened names: the ending Rf or Type0 is dropped, and a name without
    // one stays as it is.
    EXPECT_EQ(apciDisplayName("DomainAddressSerialNumberWriteRf"), "DomainAddressSerialNumberWrite");
    EXPECT_EQ(apciDisplayName("RestartType0"), "Restart");
    EXPECT_EQ(apciDisplayName("MemoryRead"), "MemoryRead");
}

} // namespace
} // namespace mek
