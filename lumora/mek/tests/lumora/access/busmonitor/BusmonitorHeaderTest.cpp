/*
 * Checks the column header of the telegram view: its context menu, the hiding and showing of
 * column groups, the picture of a dragged section and the moving of sections by drop. The fixture
 * shows a real view with equal column widths, so the tests can turn header pixel positions into
 * sections. The drop tests first swap in a header whose drop handler is callable, then feed it
 * hand-made events. Columns are named by logical index throughout, while a drop changes visual
 * order alone.
 */
#include "lumora/access/busmonitor/BusmonitorHeader.h"
#include "lumora/access/busmonitor/BusmonitorModel.h"
#include "lumora/access/busmonitor/TelegramView.h"

#include <QAction>
#include <QCoreApplication>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>

#include <gtest/gtest.h>

#include <memory>

namespace mek {
namespace {

using Column = BusMonitorModel::Column;

// Drop events reach a header only while its own drag runs (Qt sends them to
// the drag's current target), so the tests hand them to dropEvent directly.
class DropHeader : public BusmonitorHeader
{
public:
    using BusmonitorHeader::BusmonitorHeader;
    using BusmonitorHeader::dropEvent;
};

class BusmonitorHeaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Wide enough that the 100 pixel sections leave bare header to the right of LL_ACK, where
        // two tests need a point without a section.
        view.resize(3000, 200);
        for (int column = 0; column < Column::COLUMN_COUNT; ++column)
            view.setColumnWidth(column, 100);
        view.show();
        // Lets the pending layout run, so that section positions and the header height are real
        // when a test reads them.
        QCoreApplication::processEvents();
    }

    // Reads UserRole because a column may have a name but no display text in its header.
    QString name(int column) { return view.model()->headerData(column, Qt::Horizontal, Qt::UserRole).toString(); }

    // Returns null if the column has no checkable entry, as for NUM, so a caller must know or
    // assert that there is one.
    QAction* toggle(QMenu& menu, int column)
    {
        for (QAction* action : menu.actions())
            if (action->isCheckable() && action->text() == name(column))
                return action;
        return nullptr;
    }

    /// Replaces the header by one whose drop handling the test can call.
    void useDropHeader()
    {
        auto* dropHeader = new DropHeader(Qt::Horizontal, &view);
        // The view deletes its old header here, with the column widths it held: the widths are set
        // again and the fixture's pointer is renewed below.
        view.setHorizontalHeader(dropHeader);
        for (int column = 0; column < Column::COLUMN_COUNT; ++column)
            view.setColumnWidth(column, 100);
        QCoreApplication::processEvents();
        header = dropHeader;
    }

    TelegramView view;
    // Must stay declared after view, which its initializer asks for the header; the view owns it.
    BusmonitorHeader* header = qobject_cast<BusmonitorHeader*>(view.horizontalHeader());
};

TEST_F(BusmonitorHeaderTest, menuListsHideEntryGroupsAndToggles)
{
    std::unique_ptr<QMenu> menu(header->createContextMenu(Column::TIMESTAMP));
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
    // Action 7 is the general heading: the hide entry, a separator, four group entries and a
    // second separator take 0 to 6.
    EXPECT_FALSE(menu->actions()[7]->isEnabled());

    menu->actions()[0]->trigger();
    EXPECT_TRUE(header->isSectionHidden(Column::TIMESTAMP));
}

TEST_F(BusmonitorHeaderTest, numColumnCannotBeHiddenAndNoMenuOutsideTheSections)
{
    std::unique_ptr<QMenu> menu(header->createContextMenu(Column::NUM));
    EXPECT_FALSE(menu->actions()[0]->isEnabled());
    const int right = header->sectionViewportPosition(Column::LL_ACK) + header->sectionSize(Column::LL_ACK) + 10;
    EXPECT_EQ(-1, header->logicalIndexAt(right));
    // Takes the -1 of logicalIndexAt as it comes, so a caller needs no check of its own before
    // asking for a menu.
    EXPECT_EQ(nullptr, header->createContextMenu(header->logicalIndexAt(right)));
}

TEST_F(BusmonitorHeaderTest, groupSlotsAndTogglesShowAndHideColumns)
{
    header->hideAllKnxSections();
    // Built after the hiding, since the check marks are expected to show the state the menu finds.
    std::unique_ptr<QMenu> menu(header->createContextMenu(Column::NUM));
    for (int column = Column::SRC_ADDR; column <= Column::LL_ACK; ++column)
    {
        ASSERT_NE(nullptr, toggle(*menu, column));
        EXPECT_FALSE(toggle(*menu, column)->isChecked()) << column;
    }
    toggle(*menu, Column::APCI)->setChecked(true);
    EXPECT_FALSE(header->isSectionHidden(Column::APCI));
    toggle(*menu, Column::SERVICE)->setChecked(false);
    EXPECT_TRUE(header->isSectionHidden(Column::SERVICE));

    header->hideAllZeboSections();
    header->showAllZeboSections();
    EXPECT_FALSE(header->isSectionHidden(Column::START));
    EXPECT_FALSE(header->isSectionHidden(Column::NO));
    // SRC_ADDR has been hidden since the first call and its toggle was not touched, so this call
    // must bring it back.
    header->showAllKnxSections();
    EXPECT_FALSE(header->isSectionHidden(Column::SRC_ADDR));
}

TEST_F(BusmonitorHeaderTest, dragPictureHasTheSectionSize)
{
    const QPixmap picture = header->sectionPicture(Column::SRC_ADDR);
    EXPECT_EQ(QSize(header->sectionSize(Column::SRC_ADDR), header->height()), picture.size());
}

// Drops a dragged section (its index as "section" text, or other data) at x.
bool dropAt(BusmonitorHeader& target, const QString& format, const QByteArray& section, int x)
{
    QMimeData data;
    data.setData(format, section);
    QDropEvent drop(QPointF(x, target.height() / 2), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    // Starts out not accepted, so a true result can come only from the handler.
    drop.setAccepted(false);
    // Valid only after useDropHeader; the view's first header is no DropHeader.
    static_cast<DropHeader&>(target).dropEvent(&drop);
    return drop.isAccepted();
}

TEST_F(BusmonitorHeaderTest, droppedSectionMovesToTheSectionUnderTheDrop)
{
    useDropHeader();
    const int x = header->sectionViewportPosition(Column::TELEGRAM) + 10;
    EXPECT_TRUE(dropAt(*header, "section", "9", x));
    // The order starts with visual equal to logical index, so the enum value also names the place:
    // section 9 takes it and TELEGRAM moves one to the right.
    EXPECT_EQ(Column::TELEGRAM, header->visualIndex(Column::SRC_ADDR));
    EXPECT_EQ(Column::TELEGRAM + 1, header->visualIndex(Column::TELEGRAM));

    // Back to the right onto "No", which the first move shifted to the old
    // place of "Src-Addr": the original order again.
    EXPECT_TRUE(dropAt(*header, "section", "9", header->sectionViewportPosition(Column::NO) + 50));
    for (int column = 0; column < Column::COLUMN_COUNT; ++column)
        EXPECT_EQ(column, header->visualIndex(column));
}

TEST_F(BusmonitorHeaderTest, dropsThatNameNoTargetOrNoSectionChangeNothing)
{
    useDropHeader();
    auto order = [this]() {
        QList<int> logical;
        for (int visual = 0; visual < header->count(); ++visual)
            logical << header->logicalIndex(visual);
        return logical;
    };
    const QList<int> before = order();
    const int end = header->sectionViewportPosition(Column::LL_ACK) + header->sectionSize(Column::LL_ACK);
    // Acceptance follows the data, not the effect: a drop past the last section or onto the
    // section itself is accepted yet moves nothing, while a foreign format or an empty index is
    // refused.
    EXPECT_TRUE(dropAt(*header, "section", "9", end + 20));
    EXPECT_FALSE(dropAt(*header, "text/plain", "9", header->sectionViewportPosition(Column::TELEGRAM) + 10));
    EXPECT_FALSE(dropAt(*header, "section", "", header->sectionViewportPosition(Column::TELEGRAM) + 10));
    EXPECT_TRUE(dropAt(*header, "section", "9", header->sectionViewportPosition(Column::SRC_ADDR) + 10));
    EXPECT_EQ(before, order());
}

} // namespace
} // namespace mek
