/*
 * Drives the free-text filter editor, both inside a FilterView and alone. Key presses go to the
 * editor, which validates the text, switches its labels and passes the text on to the model entry
 * of the selected row. The other tests cover the read-only variant, the key table filled from a
 * telegram and the focus-out signal. The widgets are never shown, so the tests ask isHidden(),
 * which reflects explicit hiding; isVisible() would be false throughout.
 */
#include "filter/CustomFilterView.h"

#include "filter/FilterView.h"
#include "filter/DetailFilterView.h"
#include "filter/PlainTextEdit.h"
#include "filter/PropertiesModel.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QFocusEvent>
#include <QLabel>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace mek {
namespace {

QLabel* label(QWidget* view, const char* name)
{
    // Looks up by object name and yields null for an unknown one, so the names in the tests must
    // match those set in the view.
    return view->findChild<QLabel*>(name);
}

TEST(CustomFilterView, typingSavesEveryTextAndShowsValidity)
{
    FilterView list;
    Filters set;
    auto filter = parseFilterOrNull("level == 0");
    set.add(filter);
    list.setGlobalFilters(set);
    // Selecting the row makes the detail view create the editor that is fetched next.
    list.tableView()->setCurrentIndex(list.model()->index(0, FilterModel::NameColumn));
    auto* view = qobject_cast<CustomFilterView*>(list.detailView()->currentView());
    ASSERT_NE(view, nullptr);
    auto* edit = view->findChild<PlainTextEdit*>("editExpression");
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    // Invalid text is stored too: the empty expression reaches the entry although the labels
    // report an error.
    EXPECT_EQ(list.model()->entry(0).settings.expression, "");
    EXPECT_TRUE(label(view, "labelValid")->isHidden());
    EXPECT_FALSE(label(view, "labelInvalid")->isHidden());
    EXPECT_EQ(label(view, "labelError")->text(), "Exception: Invalid filter expression: ");

    const std::string typed = "message_code == 46";
    for (std::size_t n = 1; n <= typed.size(); ++n)
    {
        // The editor and label pointers are used across the whole loop, so saving a keystroke must
        // not rebuild the detail view.
        QTest::keyClick(edit, typed[n - 1]);
        EXPECT_EQ(list.model()->entry(0).settings.expression, typed.substr(0, n));
        // The text has 18 characters, so validity starts at n = 17 with "message_code == 4" and
        // holds at 18.
        const bool valid = n == typed.size() || n == typed.size() - 1;  // "== 4" parses too
        EXPECT_EQ(label(view, "labelValid")->isHidden(), !valid) << n;
        EXPECT_EQ(label(view, "labelInvalid")->isHidden(), valid) << n;
        EXPECT_EQ(label(view, "labelError")->isHidden(), valid) << n;
    }
    EXPECT_TRUE(list.model()->entry(0).filter);
    EXPECT_TRUE(list.model()->isModified());
}

TEST(CustomFilterView, operatorErrorIsShown)
{
    CustomFilterView view;
    view.setExpression("level = 0");
    EXPECT_EQ(label(&view, "labelError")->text(), "Exception: Expression operator was not recognized =");
    // The rejected text stays in the editor unchanged, so the user can correct it.
    EXPECT_EQ(view.expression(), "level = 0");
}

TEST(CustomFilterView, readOnlyKeepsTheTabs)
{
    QWidget parent;
    AbstractDetailFilterView* view = createDetailFilterView(&parent, InternalLDataCon);
    view->setExpression("message_code == 46");
    auto* edit = view->findChild<PlainTextEdit*>("editExpression");
    // Read-only applies to the expression editor alone; the tab widget stays enabled so that help
    // and keys can still be reached.
    EXPECT_TRUE(edit->isReadOnly());
    auto* tabs = view->findChild<QTabWidget*>("tabWidget");
    EXPECT_TRUE(tabs->isEnabled());
    EXPECT_EQ(tabs->currentWidget()->objectName(), "tabKeys");
    tabs->setCurrentIndex(0);
    EXPECT_TRUE(view->findChild<QTextEdit*>("editHelp")->toPlainText().contains("not_like"));
}

TEST(CustomFilterView, keysTabListsTheTelegram)
{
    CustomFilterView view;
    // Attached before the model is filled, so it watches the row changes below; in Fatal mode an
    // inconsistency aborts the test program.
    QAbstractItemModelTester tester(view.propertiesModel(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    auto* table = view.findChild<QTableView*>("propertiesView");
    auto* hint = label(&view, "label");
    EXPECT_FALSE(hint->isHidden());
    EXPECT_TRUE(table->isHidden());
    EXPECT_EQ(hint->text(), "select a telegram in the telegram view");

    lumora::utility::PropertyCollection telegram;
    telegram.setProperty("source", uint16_t(4353));
    telegram.setProperty("frame.protocol", std::string("knx"));
    telegram.setProperty("apdu.apci", uint16_t(2));
    view.setTelegramProperties(telegram);
    EXPECT_TRUE(hint->isHidden());
    EXPECT_FALSE(table->isHidden());
    PropertiesModel* model = view.propertiesModel();
    ASSERT_EQ(model->rowCount(), 3);
    // Rows are ordered by key, not by insertion: "source" was set first but comes last.
    EXPECT_EQ(model->index(0, 0).data().toString(), "apdu.apci");
    EXPECT_EQ(model->index(1, 0).data().toString(), "frame.protocol");
    EXPECT_EQ(model->index(2, 0).data().toString(), "source");
    EXPECT_EQ(model->index(2, 1).data().toString(), "4353");
    EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), "Key");

    // An empty collection returns the view to its starting state, with the hint in place of the
    // table.
    view.setTelegramProperties(lumora::utility::PropertyCollection());
    EXPECT_EQ(model->rowCount(), 0);
    EXPECT_FALSE(hint->isHidden());
}

TEST(CustomFilterView, leavingTheEditorReportsEditingFinished)
{
    PlainTextEdit edit;
    QSignalSpy finished(&edit, &PlainTextEdit::editingFinished);
    QFocusEvent out(QEvent::FocusOut);
    // Sent directly because real focus changes need an active window; sendEvent delivers
    // synchronously, so the count can be read at once.
    QApplication::sendEvent(&edit, &out);
    EXPECT_EQ(finished.count(), 1);
}

} // namespace
} // namespace mek
