/*
 * Tests the link table view and its cell editors from the user's side: mouse and key events go in,
 * and the bytes stored in the session's device model at index 1 are checked at the end. A double
 * click or F2 opens a masked line edit, the item delegate turns its text into bytes, and the model
 * stores them. Some tests call the delegate directly to reach texts that the view would not hand
 * over. Others cover commits during a session step, logging of unreadable cells, copying and a
 * screenshot. Clicks need the view shown and expanded, which SetUp() takes care of.
 */
#include "link/LinkTableView.h"

#include "link/ChannelItem.h"
#include "link/LinkItemDelegate.h"
#include "link/LinkModel.h"
#include "support/LinkFixture.h"
#include "support/LogCapture.h"
#include "support/WindowClicks.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace solvane::test;

// The view on the table of channel kinds, shown on the offscreen screen.
class LinkTableViewTest : public ::testing::Test, protected LinkTableFixture
{
protected:
    // Fixed widths keep the click positions predictable: the ten columns add up to 950 pixels, so
    // they fit in the 1100 of the view without scrolling sideways. A failed assertion here keeps
    // the test body from running.
    void SetUp() override
    {
        view.setModel(model.get());
        view.setSelectionMode(QAbstractItemView::ContiguousSelection);
        const int widths[] = {100, 60, 60, 110, 70, 150, 100, 100, 100, 100};
        for (int c = 0; c < 10; ++c)
            view.header()->resizeSection(c, widths[c]);
        view.resize(1100, 520);
        // Rows below a collapsed parent have an empty visualRect(), so clicks on security rows
        // would miss.
        view.expandAll();
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    }

    // Opens the cell's editor the way a user does: a double click.
    QLineEdit* openEditor(const QModelIndex& index)
    {
        // The rectangle below is only a usable click target once the cell is in the visible area.
        view.scrollTo(index);
        const QPoint at = view.visualRect(index).center();
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, at);
        // The editor is a child of the viewport. Hidden ones are passed over, and nullptr means
        // that no editor opened, which one test expects.
        for (QLineEdit* editor : view.viewport()->findChildren<QLineEdit*>())
            if (editor->isVisible())
                return editor;
        return nullptr;
    }

    /// The cell's centre in the view's coordinates, with the view the active window.
    QPoint activeCentre(const QModelIndex& index)
    {
        view.scrollTo(index);
        // Focus and key events need an active window; the callers look up the editor through
        // QApplication::focusWidget().
        QApplication::setActiveWindow(&view);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&view));
        // The viewport starts below the header, so its coordinates have to be shifted before they
        // are used on the view itself.
        return view.viewport()->mapTo(&view, view.visualRect(index).center());
    }

    // Presses Return and finishes what follows from it. processEvents() alone does not run
    // deferred deletions here, so they are sent explicitly. A closed editor is deleted by then:
    // callers must not use the pointer afterwards unless it is a QPointer.
    void commit(QLineEdit* editor)
    {
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    /// Types text into the cell's editor and commits it once a session step
    /// has begun.
    void commitDuringAStep(const QModelIndex& index, const char* text)
    {
        // The editor has to be opened before the step begins, because none opens during one.
        QLineEdit* editor = openEditor(index);
        // A fatal assertion only leaves this helper, so callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE to stop the test as well.
        ASSERT_NE(nullptr, editor);
        editor->selectAll();
        QTest::keyClicks(editor, text);
        model->beginSessionStep();
        commit(editor);
    }

    // Being a member of the derived class, the view is destroyed before the base fixture, which
    // holds the model it shows.
    LinkTableView view;
};

struct MaskCase
{
    std::string name;
    int parentRow;
    int row;
    int column;
    // In a mask, ">" turns letters to upper case, each H demands a hex digit, and ";_" makes the
    // underscore the sign for an empty place.
    std::string mask;
};

void PrintTo(const MaskCase& c, std::ostream* os) { *os << c.name; }

class LinkEditorMaskTest : public LinkTableViewTest, public ::testing::WithParamInterface<MaskCase>
{
};

TEST_P(LinkEditorMaskTest, editorMaskFitsTheValue)
{
    const MaskCase& c = GetParam();
    LinkItemDelegate delegate;
    QWidget parent;
    // The editor belongs to the parent widget, which deletes it at the end of the test.
    QWidget* editor = delegate.createEditor(&parent, QStyleOptionViewItem(), cell(c.row, c.column, c.parentRow));
    auto* line = qobject_cast<QLineEdit*>(editor);
    ASSERT_NE(nullptr, line);
    EXPECT_EQ(&parent, line->parentWidget());
    EXPECT_EQ(c.mask, line->inputMask().toStdString());
}

// The mask follows the size of the value: one pair for an SLF, four for a link or RLC, sixteen for
// a key. Device values lie under channel row 0, channel values under row 2.
const MaskCase MASK_CASES[] = {
    {"Link", -1, 0, 6, ">HH HH HH HH;_"},
    {"DeviceSlf", 0, 0, 6, ">HH;_"},
    {"DeviceRlc", 0, 1, 6, ">HH HH HH HH;_"},
    {"DeviceKey", 0, 2, 6, ">HH HH HH HH HH HH HH HH HH HH HH HH HH HH HH HH;_"},
    {"ChannelRlc", 2, 0, 6, ">HH HH HH HH;_"},
    {"ChannelKey", 2, 1, 6, ">HH HH HH HH HH HH HH HH HH HH HH HH HH HH HH HH;_"},
};

INSTANTIATE_TEST_SUITE_P(Items, LinkEditorMaskTest, ::testing::ValuesIn(MASK_CASES),
    [](const ::testing::TestParamInfo<MaskCase>& info) { return info.param.name; });

TEST_F(LinkTableViewTest, viewInstallsItsDelegateAndUniformRows)
{
    EXPECT_NE(nullptr, dynamic_cast<LinkItemDelegate*>(view.itemDelegate()));
    // With uniform heights the view measures one row and uses it for all, so security rows may not
    // need more height than channel rows.
    EXPECT_TRUE(view.uniformRowHeights());
    EXPECT_EQ(view.visualRect(cell(0, 0)).height(), view.visualRect(cell(0, 0, 0)).height())
        << "security rows are as high as channel rows";
}

TEST_F(LinkTableViewTest, editingALinkStoresTheTypedBytes)
{
    QLineEdit* editor = openEditor(cell(1, 7));
    ASSERT_NE(nullptr, editor);
    EXPECT_EQ(">HH HH HH HH;_", editor->inputMask().toStdString());
    EXPECT_EQ("FF FF FF FF", editor->text().toStdString());
    editor->selectAll();
    // Eight digits without blanks: the mask's separators are skipped while typing.
    QTest::keyClicks(editor, "0a1b2c3d");
    EXPECT_EQ("0A 1B 2C 3D", editor->text().toStdString()) << "the mask turns letters to upper case";
    commit(editor);
    EXPECT_EQ((Bytes{0x0A, 0x1B, 0x2C, 0x3D}), session->model(1)->channel(1)->link(1));
    EXPECT_EQ("0A 1B 2C 3D", model->data(cell(1, 7)).toString().toStdString());
    EXPECT_EQ(QColor(Qt::red), model->data(cell(1, 7), Qt::ForegroundRole).value<QColor>());
}

TEST_F(LinkTableViewTest, confirmingAnUnchangedLinkStoresTheSameBytesWithoutAChange)
{
    // Leaves the link different from the working model, so the cell is marked as modified, while
    // confirming it still writes the bytes it already holds.
    session->model(0)->channel(1)->setLink(0, {1, 2, 3, 4});
    session->model(1)->channel(1)->setLink(0, {1, 2, 3, 4});
    session->model(0)->channel(1)->setLink(0, {9, 9, 9, 9});
    int changes = 0;
    // Connected after the set-up calls, so only a change caused by the commit is counted.
    session->model(1)->channel(1)->changed.connect([&] { ++changes; });
    QSignalSpy dataChanged(model.get(), &QAbstractItemModel::dataChanged);
    QLineEdit* editor = openEditor(cell(1, 6));
    ASSERT_NE(nullptr, editor);
    EXPECT_EQ("01 02 03 04", editor->text().toStdString());
    commit(editor);
    EXPECT_EQ(0, changes) << "the channel signals no change";
    EXPECT_EQ(1, dataChanged.count()) << "the model reports the cell as changed";
    EXPECT_EQ((Bytes{1, 2, 3, 4}), session->model(1)->channel(1)->link(0));
}

TEST_F(LinkTableViewTest, slfOpensWithTwoDigitsAndTakesTheTypedByte)
{
    QLineEdit* editor = openEditor(cell(0, 6, 0));
    ASSERT_NE(nullptr, editor);
    // The table shows this SLF as "3", but the mask demands two digits; a single one would leave
    // it unfilled and Return would not commit.
    EXPECT_EQ("03", editor->text().toStdString());
    editor->selectAll();
    QTest::keyClicks(editor, "8b");
    commit(editor);
    EXPECT_EQ(0x8B, session->model(1)->secureDevice(0)->snapshot().slf);
}

// The view keeps a value whose editor was left with its mask unfilled:
// Return leaves such an editor open, moving on closes it without handing
// the text over.
TEST_F(LinkTableViewTest, editorLeftWithAnUnfilledMaskKeepsTheValue)
{
    // A QPointer, since the editor may be deleted before the last check; it then reads as null.
    QPointer<QLineEdit> editor = openEditor(cell(0, 6));
    ASSERT_NE(nullptr, editor);
    // In "01 82 3A 10" the digits of the second pair are at positions 3 and 4. Deleting them
    // leaves both places blank without moving the later pairs, so text() has two blanks in a row.
    editor->setCursorPosition(3);
    editor->del();
    editor->setCursorPosition(4);
    editor->del();
    EXPECT_EQ("01  3A 10", editor->text().toStdString());
    commit(editor);
    EXPECT_TRUE(editor->isVisible()) << "Return does not close it";
    // Clicks another cell to move on, which closes the editor without storing its text.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.visualRect(cell(1, 3)).center());
    QCoreApplication::processEvents();
    EXPECT_TRUE(!editor || !editor->isVisible());
    EXPECT_EQ(LINK_A, session->model(1)->channel(0)->link(0));
}

// While a session step rewrites the gateway models no editor opens, and an
// editor that was open when the step began keeps what the user typed: its
// commit is applied when the step ends instead of being dropped.
TEST_F(LinkTableViewTest, noEditorOpensDuringASessionStep)
{
    model->beginSessionStep();
    // The model withdraws the editable flag during a step, so the double click finds nothing to
    // edit.
    EXPECT_EQ(nullptr, openEditor(cell(1, 7)));
    model->endSessionStep();
    EXPECT_EQ(Channel::freeLink(), session->model(1)->channel(1)->link(1));
}

TEST_F(LinkTableViewTest, editCommittedDuringASessionStepIsAppliedWhenTheStepEnds)
{
    ASSERT_NO_FATAL_FAILURE(commitDuringAStep(cell(1, 7), "0a1b2c3d"));
    EXPECT_EQ(Channel::freeLink(), session->model(1)->channel(1)->link(1)) << "the models belong to the step";
    model->endSessionStep();
    // The kept edit is already in the device model when endSessionStep() returns; no event loop
    // run is needed.
    EXPECT_EQ((Bytes{0x0A, 0x1B, 0x2C, 0x3D}), session->model(1)->channel(1)->link(1));
    EXPECT_EQ("0A 1B 2C 3D", model->data(cell(1, 7)).toString().toStdString());
}

// An edit kept during a step whose end leaves no such cell is not applied
// elsewhere, and the log says that it was dropped.
TEST_F(LinkTableViewTest, editKeptForACellThatTheStepRemovedIsLoggedNotMisplaced)
{
    ASSERT_NO_FATAL_FAILURE(commitDuringAStep(cell(5, 7), "0a1b2c3d"));
    // Row 5 loses its channel while the edit waits for it.
    session->model(1)->resizeChannels(2);
    lumora::test::LogCapture log("LinkModel");
    model->endSessionStep();
    ASSERT_EQ(2, model->rowCount());
    // Searches all links that remain, so an edit that landed on the wrong row or slot would be
    // found.
    for (int row = 0; row < 2; ++row)
        for (const Bytes& link : session->model(1)->channel(static_cast<std::size_t>(row))->links())
            EXPECT_NE((Bytes{0x0A, 0x1B, 0x2C, 0x3D}), link);
    EXPECT_EQ(1u, log.count("Edit made during a session step dropped"));
}

// data() and flags() run for every cell on every repaint: cells that cannot
// be read (here the table's session is of the wrong type) are logged once for
// each kind of failure, not once for each cell and paint.
TEST_F(LinkTableViewTest, cellsThatCannotBeReadAreLoggedOncePerKindOfFailure)
{
    lumora::test::LogCapture log("LinkModel");
    // A number where the session is expected makes each read of a cell fail while the view paints.
    model->rootItem()->setProperty(ChannelItem::REMOTE_CONTROL_KEY, 42);
    // repaint() paints at once, whereas update() calls could be merged into a single paint.
    for (int paint = 0; paint < 3; ++paint)
        view.viewport()->repaint();
    // Put back before anything else reads cells, for later paints and the teardown would fail in
    // the same way.
    model->rootItem()->setProperty(ChannelItem::REMOTE_CONTROL_KEY, session);
    EXPECT_EQ(1u, log.count("Unexpected Exception in data(): ")) << ::testing::PrintToString(log.texts());
    EXPECT_EQ(1u, log.count("Unexpected Exception in flags(): ")) << ::testing::PrintToString(log.texts());
    // The total rules out further messages of another wording, which the two counts above would
    // miss.
    EXPECT_EQ(2u, log.texts().size()) << ::testing::PrintToString(log.texts());
}

// However a link's editor opens, it starts with the whole value selected,
// so that the id typed replaces the old one, all of it.
struct OpeningCase
{
    std::string name;
    // Three clicks are a single click on the cell followed by a double click, or, seen otherwise,
    // a double click whose third click meets the editor that just opened.
    int clicks; ///< on the cell, one right after the other
    bool editKey; ///< F2 after the clicks
};

void PrintTo(const OpeningCase& c, std::ostream* os) { *os << c.name; }

class LinkEditorOpeningTest : public LinkTableViewTest, public ::testing::WithParamInterface<OpeningCase>
{
};

TEST_P(LinkEditorOpeningTest, typingReplacesTheWholeValue)
{
    mek::test::clickThroughWindow(view, activeCentre(cell(1, 7)), GetParam().clicks);
    // With no widget given, the key goes to whichever has the focus, as a real key press would.
    if (GetParam().editKey)
        QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_F2);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(nullptr, editor) << "no editor has the focus";
    EXPECT_EQ("FF FF FF FF", editor->text().toStdString());
    // Comparing with selectedText() shows that the selection covers the whole value; a part of it
    // would leave old digits behind after typing.
    EXPECT_EQ(editor->text(), editor->selectedText()) << "cursor at " << editor->cursorPosition();
    QTest::keyClicks(static_cast<QWidget*>(nullptr), "01823A13");
    EXPECT_EQ("01 82 3A 13", editor->text().toStdString());
    commit(editor);
    EXPECT_EQ((Bytes{0x01, 0x82, 0x3A, 0x13}), session->model(1)->channel(1)->link(1));
}

INSTANTIATE_TEST_SUITE_P(Ways, LinkEditorOpeningTest,
    ::testing::Values(OpeningCase{"DoubleClick", 2, false}, OpeningCase{"ClickThenDoubleClick", 3, false},
        OpeningCase{"ClickThenEditKey", 1, true}),
    [](const ::testing::TestParamInfo<OpeningCase>& info) { return info.param.name; });

// A click into the open editor that comes later, on its own, places the
// cursor as in any line edit.
TEST_F(LinkTableViewTest, aLaterClickIntoTheOpenEditorPlacesTheCursor)
{
    mek::test::clickThroughWindow(view, activeCentre(cell(1, 7)), 3);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(nullptr, editor) << "no editor has the focus";
    ASSERT_EQ(editor->text(), editor->selectedText());
    // One pixel from the editor's left edge, at half height, so the cursor must land before the
    // first character. The point is mapped because clicks are given in the view's coordinates.
    mek::test::clickThroughWindow(view, editor->mapTo(&view, QPoint(1, editor->height() / 2)), 1);
    EXPECT_EQ("", editor->selectedText().toStdString());
    EXPECT_EQ(0, editor->cursorPosition());
}

TEST_F(LinkTableViewTest, emptiedSlfEditorStoresZero)
{
    // Calls the delegate directly: in the view, Return does not commit an editor whose mask is
    // unfilled. The mask is set by hand as createEditor() is not involved.
    LinkItemDelegate delegate;
    QLineEdit editor;
    editor.setInputMask(LinkItemDelegate::inputMask(cell(0, 6, 0)));
    delegate.setEditorData(&editor, cell(0, 6, 0));
    EXPECT_EQ("03", editor.text().toStdString());
    editor.clear();
    delegate.setModelData(&editor, model.get(), cell(0, 6, 0));
    EXPECT_EQ(0, session->model(1)->secureDevice(0)->snapshot().slf);
}

TEST_F(LinkTableViewTest, keyTakesSixteenPairs)
{
    QLineEdit* editor = openEditor(cell(1, 6, 2));
    ASSERT_NE(nullptr, editor);
    editor->selectAll();
    // 32 digits fill the sixteen pairs exactly. Row 1 under channel row 2 is the key of the
    // channel itself.
    QTest::keyClicks(editor, "abcdef0123456789abcdef0123456789");
    commit(editor);
    EXPECT_EQ((Bytes{0xAB, 0xCD, 0xEF, 0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF, 0x01, 0x23, 0x45, 0x67, 0x89}),
        session->model(1)->channel(2)->security().key);
}

// A text handed to the delegate and the bytes expected in the link afterwards. For a refused text,
// these are the bytes the link had before.
struct TextCase
{
    std::string name;
    std::string typed;     // the editor's text when it is closed
    Bytes stored;          // what the link then holds
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class LinkEditorTextTest : public LinkTableViewTest, public ::testing::WithParamInterface<TextCase>
{
};

TEST_P(LinkEditorTextTest, delegateTurnsTheTextIntoBytes)
{
    const TextCase& c = GetParam();
    LinkItemDelegate delegate;
    QLineEdit editor;
    editor.setInputMask(LinkItemDelegate::inputMask(cell(1, 6)));
    // Set under the mask, so blanks in the text stand for places left empty.
    editor.setText(QString::fromStdString(c.typed));
    delegate.setModelData(&editor, model.get(), cell(1, 6));
    EXPECT_EQ(c.stored, session->model(1)->channel(1)->link(0));
}

// What the first link of channel row 1 holds at the start; it must match the fixture. It is
// defined before the table, which copies it.
const Bytes LINK_1 = {0x05, 0x06, 0x07, 0x08};
// Missing digits at the end are accepted: "01 5" gives 01 05. An empty group before a filled one,
// as in "01  45 67", refuses the whole text, since closing the gap would move 45 67 one byte
// forward.
const TextCase TEXT_CASES[] = {
    {"Complete", "01 23 45 67", {0x01, 0x23, 0x45, 0x67}},
    {"OneDigitGroupReadAsThatDigit", "01 5", {0x01, 0x05}},
    {"EmptiedLinkHasNoBytes", "", {}},
    {"GapBeforeAFilledGroupRefused", "01  45 67", LINK_1},
    {"LeadingGapRefused", "  45 67", LINK_1},
};

INSTANTIATE_TEST_SUITE_P(Texts, LinkEditorTextTest, ::testing::ValuesIn(TEXT_CASES),
    [](const ::testing::TestParamInfo<TextCase>& info) { return info.param.name; });

TEST_F(LinkTableViewTest, delegateIgnoresEditorsThatAreNoLineEdit)
{
    LinkItemDelegate delegate;
    QWidget other;
    // Both calls must return quietly for a widget without text, and the link must keep its bytes.
    delegate.setEditorData(&other, cell(1, 6));
    delegate.setModelData(&other, model.get(), cell(1, 6));
    EXPECT_EQ(LINK_1, session->model(1)->channel(1)->link(0));
}

// Selects the cells (row, column) of the top-level rows.
void selectCells(LinkTableView& view, QAbstractItemModel& model, const std::vector<std::pair<int, int>>& cells)
{
    // Works on the selection model, not through clicks, so cells that do not touch can be selected
    // although the view is set to contiguous selection. Each select() adds to those before, hence
    // the clearing first.
    view.selectionModel()->clearSelection();
    for (const auto& rc : cells)
        view.selectionModel()->select(model.index(rc.first, rc.second), QItemSelectionModel::Select);
}

TEST_F(LinkTableViewTest, copyKeyPutsTheSelectionAsTabSeparatedLines)
{
    selectCells(view, *model, {{1, 0}, {1, 3}, {3, 0}, {3, 3}});
    QApplication::clipboard()->clear();
    QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
    // Each line starts at column 0, and unselected columns up to the last selected one stay empty:
    // "2", then three tabs, then column 3. Channel 3 lies between the two rows but has no selected
    // cell and gets no line.
    EXPECT_EQ("2\t\t\tActuator (bi)\n4\t\t\tUnused\n", QApplication::clipboard()->text().toStdString());

    QApplication::clipboard()->clear();
    // Shift held as well gives the same copy, while the plain C below must leave the clipboard
    // alone.
    QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ("2\t\t\tActuator (bi)\n4\t\t\tUnused\n", QApplication::clipboard()->text().toStdString());

    QApplication::clipboard()->setText("kept");
    QTest::keyClick(&view, Qt::Key_C);
    EXPECT_EQ("kept", QApplication::clipboard()->text().toStdString());
}

TEST_F(LinkTableViewTest, copyOfLinkColumnsKeepsTheLeadingColumnsEmpty)
{
    selectCells(view, *model, {{0, 6}, {0, 7}});
    QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
    // Six tabs stand for columns 0 to 5, which keeps the links in their own columns when pasted;
    // nothing follows the last selected column.
    EXPECT_EQ("\t\t\t\t\t\t01 82 3A 10\t01 82 3A 11\n", QApplication::clipboard()->text().toStdString());
    view.selectionModel()->clearSelection();
    EXPECT_EQ("", view.selectionText().toStdString());
}

TEST_F(LinkTableViewTest, rightClickOpensNoMenu)
{
    const QPoint at = view.visualRect(cell(0, 3)).center();
    // Carries both the viewport position and the matching global one, as a real right click would.
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, view.viewport()->mapToGlobal(at));
    QApplication::sendEvent(view.viewport(), &event);
    EXPECT_TRUE(event.isAccepted());
    // A popup menu is a top-level widget, so a menu opened anywhere in the application would be
    // found here.
    for (QWidget* widget : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<QMenu*>(widget) && widget->isVisible());
}

TEST_F(LinkTableViewTest, screenshotOfTheTable)
{
    // Sets up the states worth seeing: a changed link in bold red and, through the telegram, the
    // highlighted row of channel 1.
    session->model(1)->channel(1)->setLink(1, {0x01, 0x9A, 0x44, 0x02});
    lumora::utility::PropertyCollection report;
    report.setProperty("raw.TelegramType", 0);
    report.setProperty("raw.Id", LINK_A);
    model->onTelegramReceived(report);
    // Selected cells would be painted in the selection colour over the highlight.
    view.selectionModel()->clearSelection();
    view.header()->resizeSections(QHeaderView::ResizeToContents);
    // Resized after the columns were fitted to their contents, since the header's length is only
    // right then.
    view.resize(view.header()->length() + 4, view.height());
    QCoreApplication::processEvents();
    const QPixmap shot = view.grab();
    // Only checks that a picture was taken and saved; its contents are not compared.
    EXPECT_FALSE(shot.isNull());
    EXPECT_TRUE(shot.save(screenshotPath("link-tree.png")));
}

} // namespace
