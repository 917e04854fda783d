/*
 * Exercises the telegram table widget together with the model it owns: copying, selecting, header
 * drags, automatic scrolling and the context menu. Packets are added to the model, pending events
 * are run, and the result is read from the cells, the clipboard, the emitted signals or the menu
 * entries. The clipboard is shared by the whole process, so each test starts by putting a known
 * text there.
 */
#include "lumora/access/busmonitor/BusmonitorHeader.h"
#include "lumora/access/busmonitor/BusmonitorModel.h"
#include "lumora/access/busmonitor/TelegramView.h"

#include "support/TelegramRows.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QMenu>
#include <QDropEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace mek {
namespace {

using Column = BusMonitorModel::Column;

class TelegramViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        view.resize(1400, 300);
        // A marker: if it is still there after a copy, nothing was written to the clipboard.
        QApplication::clipboard()->setText("before");
    }

    // Adds group writes from 1.1.1 to rising group addresses: 0x0800 + i reads 1/0/i, so a row can
    // be told by its destination.
    void capture(int count)
    {
        for (int i = 0; i < count; ++i)
            model.addTelegram(test::groupWritePacket(0x1101, uint16_t(0x0800 + i), uint16_t(i)), 0);
        // Lets queued work of the model and the view finish before a test looks at the rows.
        QCoreApplication::processEvents();
    }

    QString cell(int row, int column) { return model.data(model.index(row, column)).toString(); }

    // Separators become "|", so the order and grouping of a menu can be compared as one list.
    static QStringList texts(const QMenu& menu)
    {
        QStringList result;
        for (QAction* action : menu.actions())
            result << (action->isSeparator() ? QStringLiteral("|") : action->text());
        return result;
    }

    // Returns null when no entry has this exact text, which the callers check for.
    static QAction* actionNamed(const QMenu& menu, const QString& text)
    {
        for (QAction* action : menu.actions())
            if (action->text() == text)
                return action;
        return nullptr;
    }

    // The order of these members matters: the reference binds to the model inside the view, and
    // the tester attaches to that model last and is destroyed first. In fatal mode the tester ends
    // the run as soon as the model breaks the item model contract.
    TelegramView view;
    BusMonitorModel& model = *view.telegramModel();
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};
};

TEST_F(TelegramViewTest, ownsItsModelActionsAndHeader)
{
    EXPECT_EQ(&model, view.model());
    // The view is the model's parent, so the model is deleted with it.
    EXPECT_EQ(&view, model.parent());
    EXPECT_TRUE(view.llAckAction()->isCheckable() && view.llAckAction()->isChecked());
    EXPECT_EQ("Show KNX L_Data.con", view.lDataConAction()->text());
    EXPECT_NE(nullptr, qobject_cast<BusmonitorHeader*>(view.horizontalHeader()));
    QStringList own;
    for (QAction* action : view.actions())
        own << action->text();
    EXPECT_EQ((QStringList{"&Copy selected", "&Copy all", "Select All"}), own);
    EXPECT_EQ(QKeySequence(QKeySequence::SelectAll), view.actions()[2]->shortcut());
}

// The cells are selected in the order (1,1), (0,2), (0,1) but copied by row and then by column.
// Line ends stand only between rows, so the last row has none.
TEST_F(TelegramViewTest, copiesSelectedCellsSortedWithTabsAndLineEnds)
{
    capture(2);
    auto* selection = view.selectionModel();
    selection->select(model.index(1, 1), QItemSelectionModel::Select);
    selection->select(model.index(0, 2), QItemSelectionModel::Select);
    selection->select(model.index(0, 1), QItemSelectionModel::Select);
    view.copy();
    EXPECT_EQ(cell(0, 1) + "\t" + cell(0, 2) + "\r\n" + cell(1, 1), QApplication::clipboard()->text());
}

// An empty selection and a selection made up only of hidden cells both leave the clipboard alone.
// The hidden source cell stays selected in the last step, yet only the destination is copied.
TEST_F(TelegramViewTest, copySkipsHiddenColumnsAndLeavesClipboardForNothingToCopy)
{
    capture(1);
    view.copy();
    EXPECT_EQ("before", QApplication::clipboard()->text());
    view.setColumnHidden(Column::SRC_ADDR, true);
    view.selectionModel()->select(model.index(0, Column::SRC_ADDR), QItemSelectionModel::Select);
    view.copy();
    EXPECT_EQ("before", QApplication::clipboard()->text());
    view.selectionModel()->select(model.index(0, Column::DEST_ADDR), QItemSelectionModel::Select);
    view.copy();
    EXPECT_EQ("1/0/0", QApplication::clipboard()->text());
}

TEST_F(TelegramViewTest, copyKeyCopiesTheSelection)
{
    capture(1);
    view.selectionModel()->select(model.index(0, Column::SRC_ADDR), QItemSelectionModel::Select);
    // Goes through the key handling of the view instead of calling copy() directly.
    QTest::keySequence(&view, QKeySequence::Copy);
    EXPECT_EQ("1.1.1", QApplication::clipboard()->text());
}

// Unlike copying a selection, this writes the header first and ends every line with a line break.
// With no rows the header is still written.
TEST_F(TelegramViewTest, copyAllWritesHeaderAndEveryRowOfTheVisibleColumns)
{
    view.copyAll();
    QStringList header;
    for (int column = 0; column < model.columnCount(); ++column)
        header << model.headerData(column, Qt::Horizontal).toString();
    EXPECT_EQ(header.join('\t') + "\r\n", QApplication::clipboard()->text());

    capture(3);
    // Starts at 1 so that the number column stays visible beside the destination. Row numbers
    // count from 0001.
    for (int column = 1; column < model.columnCount(); ++column)
        view.setColumnHidden(column, column != Column::DEST_ADDR);
    view.copyAll();
    EXPECT_EQ(header[0] + "\t" + header[Column::DEST_ADDR] + "\r\n0001\t1/0/0\r\n0002\t1/0/1\r\n0003\t1/0/2\r\n",
        QApplication::clipboard()->text());
}

TEST_F(TelegramViewTest, selectAllSelectsEveryCellOnlyWhenThereAreRows)
{
    view.selectAll();
    EXPECT_FALSE(view.selectionModel()->hasSelection());
    capture(3);
    view.selectAll();
    EXPECT_EQ(3 * model.columnCount(), view.selectionModel()->selectedIndexes().size());
}

TEST_F(TelegramViewTest, acceptsOnlyDraggedHeaderSections)
{
    QMimeData section;
    section.setData("section", "3");
    QMimeData other;
    other.setText("text");
    for (auto* data : {&section, &other})
    {
        // Sent to the viewport, because that is where a scroll area receives its drag events.
        QDragEnterEvent event(QPoint(5, 5), Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view.viewport(), &event);
        EXPECT_EQ(data == &section, event.isAccepted()) << data->formats().join(",").toStdString();
    }
}

// Automatic scrolling has three states: checked, partially checked while the user has scrolled
// away from the bottom, and unchecked. Scrolling changes the state only between the first two;
// once switched off, moving the bar leaves it unchecked.
TEST_F(TelegramViewTest, autoScrollIsSuspendedAwayFromTheBottomAndResumedThere)
{
    view.show();
    QSignalSpy changed(&view, &LogView::autoScrollChanged);
    view.setAutoScroll(true);
    // Setting the same state again emits no second signal.
    view.setAutoScroll(true);
    ASSERT_EQ(1, changed.size());
    // Enough rows to overflow the 300 pixel high view; without a scroll range the bar could not
    // leave the bottom.
    capture(200);
    QCoreApplication::processEvents();
    QScrollBar* bar = view.verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    view.scrollToBottom();
    EXPECT_EQ(Qt::Checked, view.autoScrollState());

    bar->setValue(0);
    EXPECT_EQ(Qt::PartiallyChecked, view.autoScrollState());
    capture(10);
    QCoreApplication::processEvents();
    EXPECT_EQ(0, bar->value());   // suspended: new rows do not move the view

    bar->setValue(bar->maximum());
    EXPECT_EQ(Qt::Checked, view.autoScrollState());
    view.setAutoScroll(false);
    bar->setValue(0);
    EXPECT_EQ(Qt::Unchecked, view.autoScrollState());
    // One signal each for switching on, suspending, resuming and switching off.
    EXPECT_EQ(4, changed.size());
}

// The caller owns the returned menu, hence the unique_ptr. The filter entries at the top depend on
// the column of the clicked cell, while the three copy and select entries close every menu.
TEST_F(TelegramViewTest, contextMenuOffersFiltersForTheClickedCell)
{
    capture(1);
    std::unique_ptr<QMenu> source(view.createContextMenu(model.index(0, Column::SRC_ADDR)));
    EXPECT_EQ((QStringList{"Create filter (KNX Source Address)", "|", "&Copy selected", "&Copy all", "Select All"}),
        texts(*source));
    EXPECT_TRUE(source->actions()[0]->isEnabled());
    QSignalSpy created(&view, &TelegramView::createFilter);
    source->actions()[0]->trigger();
    ASSERT_EQ(1, created.size());
    // The signal carries the kind of filter to create as its first argument.
    EXPECT_EQ(KnxSourceAddress, created[0][0].toInt());

    // A column without a matching filter keeps the entry but disables it.
    std::unique_ptr<QMenu> time(view.createContextMenu(model.index(0, Column::TIMESTAMP)));
    EXPECT_EQ("Create filter (Unknown)", time->actions()[0]->text());
    EXPECT_FALSE(time->actions()[0]->isEnabled());

    // The service column offers two kinds of filter, and for a KNX telegram only the one for the
    // message code is enabled.
    std::unique_ptr<QMenu> service(view.createContextMenu(model.index(0, Column::SERVICE)));
    EXPECT_EQ((QStringList{"Create filter (KNX Message Code)", "Create filter (ZEBO Service)", "|",
                  "Show KNX L_Data.con", "|", "&Copy selected", "&Copy all", "Select All"}),
        texts(*service));
    EXPECT_TRUE(service->actions()[0]->isEnabled());
    EXPECT_FALSE(service->actions()[1]->isEnabled());

    std::unique_ptr<QMenu> control(view.createContextMenu(model.index(0, Column::CONTROL)));
    EXPECT_NE(nullptr, actionNamed(*control, "Show KNX LL-ACKs"));

    // An invalid index stands for a click outside the rows, where only the general entries remain.
    std::unique_ptr<QMenu> outside(view.createContextMenu(QModelIndex()));
    EXPECT_EQ((QStringList{"&Copy selected", "&Copy all", "Select All"}), texts(*outside));
}

TEST_F(TelegramViewTest, filterEntryIsDisabledOnAnEmptyCellAndCopyListOnAComment)
{
    model.addTelegram(test::commentPacket("note", 2), 0);
    QCoreApplication::processEvents();
    ASSERT_EQ(1, model.rowCount());
    std::unique_ptr<QMenu> source(view.createContextMenu(model.index(0, Column::SRC_ADDR)));
    // Makes sure the cell really is empty, since that is the reason the next check expects a
    // disabled entry.
    ASSERT_TRUE(cell(0, Column::SRC_ADDR).isEmpty());
    EXPECT_FALSE(source->actions()[0]->isEnabled());
    std::unique_ptr<QMenu> telegram(view.createContextMenu(model.index(0, Column::TELEGRAM)));
    QAction* copyList = actionNamed(*telegram, "Copy telegram as list");
    ASSERT_NE(nullptr, copyList);
    EXPECT_FALSE(copyList->isEnabled());
}

// The current cell decides, not the selection: with the source column current nothing is copied.
// In the telegram column each hex octet gets a 0x prefix, so a cell starting "29 00" would give
// "[0x29, 0x00, ".
TEST_F(TelegramViewTest, copiesTelegramBytesAsList)
{
    capture(1);
    view.setCurrentIndex(model.index(0, Column::SRC_ADDR));
    view.copyTelegramBufferAsList();
    EXPECT_EQ("before", QApplication::clipboard()->text());

    view.setCurrentIndex(model.index(0, Column::TELEGRAM));
    view.copyTelegramBufferAsList();
    QStringList parts = cell(0, Column::TELEGRAM).split(' ');
    // Guards the indexing below and makes sure there are octets between the checked start and end.
    ASSERT_GT(parts.size(), 3);
    EXPECT_TRUE(QApplication::clipboard()->text().startsWith("[0x" + parts[0] + ", 0x" + parts[1] + ", "));
    EXPECT_TRUE(QApplication::clipboard()->text().endsWith(", 0x" + parts.last() + "]"));
}

// Leaves the picture beside the test program, so that folder has to be writable. Only saving and
// loading are checked, not what the picture shows.
TEST_F(TelegramViewTest, screenshotOfACapturingTable)
{
    capture(30);
    view.setAutoScroll(true);
    view.show();
    QCoreApplication::processEvents();
    const QString path = QDir(QCoreApplication::applicationDirPath()).filePath("telegram-view.png");
    ASSERT_TRUE(view.grab().save(path));
    EXPECT_FALSE(QImage(path).isNull());
}

} // namespace
} // namespace mek
