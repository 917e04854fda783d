/*
 * Checks the editor in which each radio button stands for one fixed expression over the tpdu
 * fields: restoring a text picks the button, and clicking a button gives its text.
 */
#include "filter/KnxTpduFilterView.h"

#include <QRadioButton>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace mek {
namespace {

TEST(KnxTpduFilterView, noButtonUntilRestored)
{
    KnxTpduFilterView view;
    EXPECT_EQ(view.expression(), "");
    QSignalSpy modified(&view, &AbstractDetailFilterView::modified);
    view.setExpression("tpdu.data_control_flag == 1 and tpdu.control_data == 2");
    EXPECT_TRUE(view.findChild<QRadioButton*>("radioAck")->isChecked());
    EXPECT_EQ(view.findChild<QRadioButton*>("radioAck")->text(), "T-Ack");
    // Restoring checks a button without reporting a modification; only the user's click counts as
    // one.
    EXPECT_EQ(modified.count(), 0);
}

TEST(KnxTpduFilterView, clickSavesTheButtonsExpression)
{
    KnxTpduFilterView view;
    // A text that belongs to no button falls back to radioAllUnnumberedData.
    view.setExpression("anything else");
    EXPECT_TRUE(view.findChild<QRadioButton*>("radioAllUnnumberedData")->isChecked());
    QSignalSpy modified(&view, &AbstractDetailFilterView::modified);
    view.findChild<QRadioButton*>("radioClose")->click();
    EXPECT_EQ(modified.count(), 1);
    EXPECT_EQ(view.expression(), "tpdu.data_control_flag == 1 and tpdu.control_data == 1");
    EXPECT_FALSE(view.findChild<QRadioButton*>("radioAllUnnumberedData")->isChecked());
}

} // namespace
} // namespace mek
