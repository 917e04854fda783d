/*
 * Checks the tree model's indexes, ids, roles and error handling on small trees of scripted items.
 * FlagItem answers from public fields, so a test changes a field and asks the model again through
 * data() or flags(). TwoColumnModel supplies the column count and builds the trees, either one
 * item at a time with add() or as a fixed tree with fill(): "a" with the children "a0" and "a1",
 * then "b".
 */
#include "core/AbstractTreeItemModel.h"
#include "core/MekConstants.h"

#include "support/LogCapture.h"

#include <Poco/Exception.h>

#include <QAbstractItemModelTester>
#include <QColor>
#include <QFont>
#include <QTreeView>

#include <stdexcept>

#include <gtest/gtest.h>

#include <algorithm>

namespace mek {
namespace {

/// An item whose answers a test sets.
class FlagItem : public TreeItem
{
public:
    explicit FlagItem(const QString& name) : _name(name) {}
    QVariant data(int column) const override
    {
        if (throws)
            throw Poco::DataException("bad item");
        if (throwsStandard)
            throw std::runtime_error("bad standard item " + _name.toStdString());
        // Column 0 shows the name, any other column its own number.
        return column == 0 ? QVariant(_name) : QVariant(column);
    }
    bool isError(int) const override { return error; }
    bool isHighlighted(int) const override { return highlighted; }
    bool isStrikeOut(int) const override { return strikeOut; }
    bool isEditable(int column) const override { return column == 1; }
    QString toolTip(int) const override { return "tip"; }

    bool error = false;
    bool highlighted = false;
    bool strikeOut = false;
    bool throws = false;
    bool throwsStandard = false;

private:
    QString _name;
};

class TwoColumnModel : public AbstractTreeItemModel
{
public:
    int columnCount(const QModelIndex& = QModelIndex()) const override { return 2; }

    std::shared_ptr<FlagItem> add(const TreeItem::Ptr& parent, const QString& name)
    {
        auto item = std::make_shared<FlagItem>(name);
        appendItem(parent, item);
        return item;
    }

    void fill()
    {
        // The whole tree is built inside one reset, so views and testers look at it again only
        // when it is complete.
        beginResetModel();
        auto a = add(rootItem(), "a");
        add(a, "a0");
        add(a, "a1");
        add(rootItem(), "b");
        endResetModel();
    }
};

TEST(AbstractTreeItemModelTest, passesTheModelTester)
{
    TwoColumnModel model;
    // Attached while the model is still empty, so that it follows each reset from there. In Fatal
    // mode the first broken rule ends the test program.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.fill();
    model.clear();
    model.fill();
}

TEST(AbstractTreeItemModelTest, idsAreHandedOutLazilyFromOne)
{
    TwoColumnModel model;
    model.fill();
    const QModelIndex first = model.index(1, 0);
    // The second row gets id 1 because it is asked for first; the order of asking counts, not the
    // position. Asking again gives the same id, and the first row, asked for next, gets 2.
    EXPECT_EQ(first.internalId(), 1u);
    EXPECT_EQ(model.index(1, 0).internalId(), 1u);
    EXPECT_EQ(model.index(0, 1).internalId(), 2u);
    model.clear();
    model.fill();
    // clear() starts the numbering anew, so an id kept from before it may later stand for another
    // item.
    EXPECT_EQ(model.index(0, 0).internalId(), 1u);
}

TEST(AbstractTreeItemModelTest, parentsAndRowCounts)
{
    TwoColumnModel model;
    model.fill();
    const QModelIndex a = model.index(0, 0);
    const QModelIndex a1 = model.index(1, 0, a);
    EXPECT_FALSE(model.parent(a).isValid());
    EXPECT_EQ(model.parent(a1), a);
    EXPECT_EQ(model.rowCount(a), 2);
    // Children hang on column 0 only: the same row asked through column 1 has none.
    EXPECT_EQ(model.rowCount(model.index(0, 1)), 0);
    EXPECT_EQ(model.data(a1).toString(), "a1");
    EXPECT_EQ(model.itemFromIndex(a1)->row(), 1);
    EXPECT_EQ(model.data(a1, Qt::UserRole).value<TreeItem::Ptr>(), model.itemFromIndex(a1));
}

TEST(AbstractTreeItemModelTest, rolesFollowTheItemState)
{
    TwoColumnModel model;
    auto item = model.add(model.rootItem(), "x");
    const QModelIndex index = model.index(0, 0);
    // The item has a tip at all times, but the model holds it back while no flag is set.
    EXPECT_FALSE(model.data(index, Qt::ToolTipRole).isValid());
    EXPECT_FALSE(model.data(index, Qt::BackgroundRole).isValid());
    item->error = true;
    item->highlighted = true;
    item->strikeOut = true;
    EXPECT_EQ(model.data(index, Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    EXPECT_EQ(model.data(index, Qt::BackgroundRole).value<QColor>(), QColor(Qt::yellow));
    EXPECT_EQ(model.data(index, Qt::ToolTipRole).toString(), "tip");
    EXPECT_TRUE(model.data(index, Qt::FontRole).value<QFont>().strikeOut());
    // FlagItem lets only column 1 be edited, and the model's flags follow it cell by cell.
    EXPECT_FALSE(model.flags(index).testFlag(Qt::ItemIsEditable));
    EXPECT_TRUE(model.flags(model.index(0, 1)).testFlag(Qt::ItemIsEditable));
}

TEST(AbstractTreeItemModelTest, itemExceptionGivesInvalidValue)
{
    TwoColumnModel model;
    auto item = model.add(model.rootItem(), "x");
    item->throws = true;
    EXPECT_FALSE(model.data(model.index(0, 0)).isValid());
}

// data() runs on every repaint: an item that cannot give its data is logged
// once for each kind of failure, not once for each cell and paint.
TEST(AbstractTreeItemModelTest, itemsThatFailAreLoggedOncePerKindOfFailure)
{
    lumora::test::LogCapture log("mek.core.AbstractTreeItemModel");
    TwoColumnModel model;
    model.add(model.rootItem(), "x")->throws = true;
    model.add(model.rootItem(), "y")->throws = true;
    model.add(model.rootItem(), "z")->throwsStandard = true;
    model.add(model.rootItem(), "w")->throwsStandard = true;
    QTreeView view;
    view.setModel(&model);
    view.show();
    for (int paint = 0; paint < 3; ++paint)
    {
        view.viewport()->repaint();
        // Each row is also asked directly, so the failures do not depend on what the view paints:
        // three rounds over four rows make twelve failing calls.
        for (int row = 0; row < model.rowCount(); ++row)
            EXPECT_FALSE(model.data(model.index(row, 0)).isValid());
    }
    // A Poco exception's text is told; of any other kind only that it came.
    const std::vector<std::string> texts = log.texts();
    EXPECT_EQ(1, std::count_if(texts.begin(), texts.end(), [](const std::string& text) {
        // rfind() from position 0 tests for a prefix. The item's own text must follow somewhere
        // after it.
        return text.rfind("Unexpected Exception in data(): ", 0) == 0 && text.find("bad item") != std::string::npos;
    })) << ::testing::PrintToString(texts);
    // The whole text is compared here, so a standard exception's message in the log would fail the
    // test.
    EXPECT_EQ(1, std::count(texts.begin(), texts.end(), "Unexpected Exception in data()")) << ::testing::PrintToString(texts);
    // Two entries for four failing items: one for the Poco kind, one for the standard kind.
    EXPECT_EQ(2u, texts.size()) << ::testing::PrintToString(texts);
}

TEST(AbstractTreeItemModelTest, clearKeepsRootProperties)
{
    TwoColumnModel model;
    model.rootItem()->setProperty("remote", 7);
    model.rootItem()->setProperty(TREE_ITEM_TYPE_KEY, std::string("Root"));
    model.fill();
    model.clear();
    // The root's own property outlives clear(), whereas type() answers "TreeItem" afterwards and
    // not the "Root" set above.
    EXPECT_EQ(model.rootItem()->getProperty("remote").convert<int>(), 7);
    EXPECT_EQ(model.rootItem()->type(), "TreeItem");
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_FALSE(model.itemById(1));
}

} // namespace
} // namespace mek
