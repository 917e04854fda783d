/*
 * Checks that the hop-count editor offers eight rows and writes the ticked ones as an in or not_in
 * list.
 */
#include "filter/KnxHopCountFilterView.h"

#include <QRadioButton>
#include <QSignalSpy>
#include <QTableWidget>

#include <gtest/gtest.h>

namespace mek {
namespace {

TEST(KnxHopCountFilterView, noMatchWithTheLastTwoCounts)
{
    KnxHopCountFilterView view;
    // A comparison with == ticks nothing, not even row 6; the editor shows Match with an empty
    // choice.
    view.setExpression("control_field_2.hop_count == 6");
    ASSERT_EQ(view.table()->rowCount(), 8);
    EXPECT_EQ(view.table()->item(7, 0)->text(), "7");
    EXPECT_TRUE(view.findChild<QRadioButton*>("radioButtonMatch")->isChecked());
    for (int row = 0; row < 8; ++row)
        EXPECT_EQ(view.table()->item(row, 0)->checkState(), Qt::Unchecked);
    QSignalSpy modified(&view, &AbstractDetailFilterView::modified);
    view.findChild<QRadioButton*>("radioButtonNoMatch")->click();
    // Ticked as 7, then 6, but written as [6, 7]: the list follows the rows.
    view.table()->item(7, 0)->setCheckState(Qt::Checked);
    view.table()->item(6, 0)->setCheckState(Qt::Checked);
    EXPECT_GE(modified.count(), 3);
    EXPECT_EQ(view.expression(), "control_field_2.hop_count not_in [6, 7]");
}

} // namespace
} // namespace mek
