#include "lumora/access/busmonitor/BusmonitorHeader.h"
#include "lumora/access/busmonitor/BusmonitorModel.h"
#include "lumora/access/busmonitor/TelegramView.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>

#include <gtest/gtest.h>

#include <memory>

namespace mek {
namespace {

using Column = BusMonitorModel::Column;

class BusmonitorHeaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        view.resize(3000, 200);
        for (int column = 0; column < Column::COLUMN_COUNT; ++column)
            view.setColumnWidth(column, 100);
        view.show();
        QCoreApplication::processEvents();
    }

    QString name(int column) { return view.model()->headerData(column, Qt::Horizontal, Qt::UserRole).toString(); }

    QAction* toggle(QMenu& menu, int column)
    {
        for (QAction* action : menu.actions())
            if (action->isCheckable() && action->text() == name(column))
                return action;
        return nullptr;
    }

    TelegramView view;
    BusmonitorHeader& header = *qobject_cast<BusmonitorHeader*>(view.horizontalHeader());
};

TEST_F(BusmonitorHeaderTest, menuListsHideEntryGroupsAndToggles)
{
    std::unique_ptr<QMenu> menu(header.createContextMenu(Column::TIMESTAMP));
    QStringList texts;
    for (QAction* action : menu->actions())
        texts << (action->isSeparator() ? QStringLiteral("|") : action->text());
    QStringList expected{"Hide '" + name(Column::TIMESTAMP) + "' Column", "|", "Show All KNX Columns",
        "Hide All KNX Columns", "Show All ZEBO Columns", "Hide All ZEBO Columns", "|", "-- General Columns --"};
    for (int column = 1; column <= 6; ++column)
        expected << name(column);
    expected << "-- KNX Columns --";
    for (int column = 9; column <= 21; ++column)
        expected << name(column);
    expected << "-- ZEBO Columns --" << name(7) << name(8);
    EXPECT_EQ(expected, texts);
    EXPECT_FALSE(name(Column::PROTOCOL).isEmpty());
    EXPECT_FALSE(menu->actions()[7]->isEnabled());

    menu->actions()[0]->trigger();
    EXPECT_TRUE(header.isSectionHidden(Column::TIMESTAMP));
}

TEST_F(BusmonitorHeaderTest, numColumnCannotBeHiddenAndNoMenuOutsideTheSections)
{
    std::unique_ptr<QMenu> menu(header.createContextMenu(Column::NUM));
    EXPECT_FALSE(menu->actions()[0]->isEnabled());
    const int right = header.sectionViewportPosition(Column::LL_ACK) + header.sectionSize(Column::LL_ACK) + 10;
    EXPECT_EQ(-1, header.logicalIndexAt(right));
    EXPECT_EQ(nullptr, header.createContextMenu(header.logicalIndexAt(right)));
}

TEST_F(BusmonitorHeaderTest, groupSlotsAndTogglesShowAndHideColumns)
{
    header.hideAllKnxSections();
    std::unique_ptr<QMenu> menu(header.createContextMenu(Column::NUM));
    for (int column = Column::SRC_ADDR; column <= Column::LL_ACK; ++column)
    {
        ASSERT_NE(nullptr, toggle(*menu, column));
        EXPECT_FALSE(toggle(*menu, column)->isChecked()) << column;
    }
    toggle(*menu, Column::APCI)->setChecked(true);
    EXPECT_FALSE(header.isSectionHidden(Column::APCI));
    toggle(*menu, Column::SERVICE)->setChecked(false);
    EXPECT_TRUE(header.isSectionHidden(Column::SERVICE));

    header.hideAllZeboSections();
    header.showAllZeboSections();
    EXPECT_FALSE(header.isSectionHidden(Column::START));
    EXPECT_FALSE(header.isSectionHidden(Column::NO));
    header.showAllKnxSections();
    EXPECT_FALSE(header.isSectionHidden(Column::SRC_ADDR));
}

TEST_F(BusmonitorHeaderTest, dragPictureHasTheSectionSize)
{
    const QPixmap picture = header.sectionPicture(Column::SRC_ADDR);
    EXPECT_EQ(QSize(header.sectionSize(Column::SRC_ADDR), header.height()), picture.size());
}

} // namespace
} // namespace mek
