// The telegram lists in the interface language. A language chosen in the
// language dialog reaches the lists already open at once: every text of a
// list opened before the switch (buttons, group titles, labels, tabs, menus,
// headers, cells and tips, with the filter view and its detail editor open)
// reads as the same list opened after it; then back in English. And the
// filter list shows its words whole in either language.

#include "BusMonitorDialog.h"
#include "LanguageDialog.h"
#include "LanguageManager.h"
#include "MainWindow.h"

#include "support/ClippedText.h"
#include "support/LinkFixture.h"
#include "support/ModalDriver.h"
#include "support/NetworkNamespace.h"
#include "support/QtPrinters.h"
#include "support/TelegramRows.h"

#include "core/MdiArea.h"
#include "filter/Filter.h"
#include "filter/FilterView.h"
#include "lumora/access/busmonitor/BusMonitorPage.h"
#include "lumora/access/busmonitor/BusmonitorModel.h"
#include "lumora/access/busmonitor/TelegramView.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <ostream>
#include <string>

namespace {

/// What a person reads in a window: "path kind" -> text, the path naming each
/// widget by its object name (or class) and its place among its siblings.
using Texts = std::map<QString, QString>;

void addActionTexts(Texts& texts, const QString& path, const QAction* action);

void addMenuTexts(Texts& texts, const QString& path, const QMenu* menu)
{
    int place = 0;
    for (const QAction* action : menu->actions())
        addActionTexts(texts, QString("%1/action#%2").arg(path).arg(place++), action);
}

void addActionTexts(Texts& texts, const QString& path, const QAction* action)
{
    if (action->isSeparator())
        return;
    texts[path + " text"] = action->text();
    texts[path + " toolTip"] = action->toolTip();
    texts[path + " statusTip"] = action->statusTip();
    if (const QMenu* menu = action->menu())
        addMenuTexts(texts, path, menu);
}

// Display texts and tips of the model's items below parent, a few levels deep.
void addItemTexts(Texts& texts, const QString& path, const QAbstractItemModel& model, const QModelIndex& parent,
    int depth)
{
    for (int row = 0; row < std::min(model.rowCount(parent), 50); ++row)
        for (int column = 0; column < model.columnCount(parent); ++column)
        {
            const QModelIndex index = model.index(row, column, parent);
            const QString cell = QString("%1 cell(%2,%3)").arg(path).arg(row).arg(column);
            texts[cell] = index.data(Qt::DisplayRole).toString();
            texts[cell + " toolTip"] = index.data(Qt::ToolTipRole).toString();
            if (column == 0 && depth < 3)
                addItemTexts(texts, cell, model, index, depth + 1);
        }
}

void addOwnTexts(Texts& texts, const QString& path, const QWidget* widget)
{
    texts[path + " toolTip"] = widget->toolTip();
    texts[path + " statusTip"] = widget->statusTip();
    int place = 0;
    for (const QAction* action : widget->actions())
        addActionTexts(texts, QString("%1/ownAction#%2").arg(path).arg(place++), action);
    if (auto* button = qobject_cast<const QAbstractButton*>(widget))
        texts[path + " text"] = button->text();
    if (auto* button = qobject_cast<const QToolButton*>(widget); button && button->menu())
        addMenuTexts(texts, path + "/menu", button->menu());
    if (auto* label = qobject_cast<const QLabel*>(widget))
        texts[path + " text"] = label->text();
    if (auto* group = qobject_cast<const QGroupBox*>(widget))
        texts[path + " title"] = group->title();
    if (auto* tabs = qobject_cast<const QTabBar*>(widget))
        for (int i = 0; i < tabs->count(); ++i)
        {
            texts[QString("%1 tab%2").arg(path).arg(i)] = tabs->tabText(i);
            texts[QString("%1 tab%2 toolTip").arg(path).arg(i)] = tabs->tabToolTip(i);
        }
    if (auto* combo = qobject_cast<const QComboBox*>(widget))
        for (int i = 0; i < combo->count(); ++i)
            texts[QString("%1 item%2").arg(path).arg(i)] = combo->itemText(i);
    if (auto* line = qobject_cast<const QLineEdit*>(widget))
        texts[path + " placeholder"] = line->placeholderText();
    if (auto* edit = qobject_cast<const QTextEdit*>(widget))
    {
        texts[path + " document"] = edit->toPlainText();
        texts[path + " documentTitle"] = edit->documentTitle();
    }
    if (auto* header = qobject_cast<const QHeaderView*>(widget))
    {
        if (header->model())
            for (int i = 0; i < header->count(); ++i)
                for (int role : {int(Qt::DisplayRole), int(Qt::ToolTipRole)})
                    texts[QString("%1 section%2 role%3").arg(path).arg(i).arg(role)] =
                        header->model()->headerData(i, header->orientation(), role).toString();
    }
    else if (auto* view = qobject_cast<const QAbstractItemView*>(widget); view && view->model())
        addItemTexts(texts, path, *view->model(), view->rootIndex(), 0);
}

void addTexts(Texts& texts, const QWidget* root, const QWidget* widget, const QString& path)
{
    addOwnTexts(texts, path, widget);
    int place = 0;
    for (const QObject* child : widget->children())
    {
        auto* shown = qobject_cast<const QWidget*>(child);
        // Menus and dialogs are windows of their own, read through their owners.
        if (!shown || shown->isWindow())
            continue;
        const QString name = shown->objectName().isEmpty() ? shown->metaObject()->className() : shown->objectName();
        const QString childPath = QString("%1/%2#%3").arg(path, name).arg(place++);
        if (shown->isVisibleTo(root))
            addTexts(texts, root, shown, childPath);
    }
}

/// Every text of the document's visible widgets; its window title is the
/// name of its file, no text of the program.
Texts textsOf(const QWidget* document)
{
    Texts texts;
    addTexts(texts, document, document, document->objectName());
    return texts;
}

bool readsText(const Texts& texts, const QString& wanted)
{
    for (const auto& text : texts)
        if (text.second == wanted)
            return true;
    return false;
}

/// One line per text that reads differently in the two windows.
QStringList differences(const Texts& open, const Texts& fresh)
{
    QStringList lines;
    for (const auto& text : open)
    {
        const auto other = fresh.find(text.first);
        if (other == fresh.end())
            lines << QString("%1: \"%2\", not in the fresh list").arg(text.first, text.second);
        else if (other->second != text.second)
            lines << QString("%1: \"%2\", fresh \"%3\"").arg(text.first, text.second, other->second);
    }
    for (const auto& text : fresh)
        if (open.find(text.first) == open.end())
            lines << QString("%1: only in the fresh list, \"%2\"").arg(text.first, text.second);
    return lines;
}

/// The stored lists the main window opens: a telegram list ("qlog") with
/// three telegrams and a filter for each kind of detail editor, and a list
/// of gateway reports ("svlog"); one copy each below
/// the folders "before", "german" and "english", so that each opens as a
/// document of its own under the same name.
class StoredLists
{
public:
    static StoredLists& instance()
    {
        static StoredLists lists;
        return lists;
    }

    QString path(const QString& folder, const QString& file) const { return _dir.filePath(folder + "/" + file); }

private:
    StoredLists()
    {
        const QString qlog = _dir.filePath("list.qlog");
        const QString svlog = _dir.filePath("reports.svlog");
        writeTelegramList(qlog);
        writeReports(svlog);
        for (const char* folder : {"before", "german", "english"})
        {
            QDir().mkpath(_dir.filePath(folder));
            EXPECT_TRUE(QFile::copy(qlog, path(folder, "list.qlog")));
            EXPECT_TRUE(QFile::copy(svlog, path(folder, "reports.svlog")));
        }
    }

    static void writeTelegramList(const QString& path)
    {
        mek::BusMonitorPage page;
        for (uint16_t value = 0; value < 3; ++value)
            page.model()->addTelegram(mek::test::groupWritePacket(0x1105, 0x0901, value), 0);
        QCoreApplication::processEvents();  // the model hands its rows on
        lumora::utility::PropertyCollection telegram;
        page.model()->properties(0, telegram);
        for (int type : {mek::Interface, mek::KnxMessageCode, mek::KnxDestinationAddress, mek::KnxHopCount,
                 mek::KnxTpdu, mek::KnxApci, mek::Custom})
            page.filterView()->createFilter(type, telegram, false);
        page.filterView()->onApply();
        EXPECT_TRUE(page.saveFile(path));
    }

    static void writeReports(const QString& path)
    {
        BusMonitorDialog dialog(nullptr);
        const std::vector<uint8_t> cemi{0x29, 0x00, 0xBC, 0xE0, 0x11, 0x05, 0x09, 0x01, 0x01, 0x00, 0x81};
        lumora::utility::PropertyCollection knx;
        knx.setProperty("packet.buffer", cemi);
        knx.setProperty("raw.TelegramType", 2);
        knx.setProperty("decoded.GO", 12);
        knx.setProperty("decoded.GroupAddress", std::string("1/1/1"));
        knx.setProperty("decoded.Data", std::string("01"));
        dialog.onTelegramReceived(knx);
        lumora::utility::PropertyCollection enOcean;
        enOcean.setProperty("packet.buffer", cemi);
        enOcean.setProperty("raw.TelegramType", 5);
        enOcean.setProperty("raw.Id", std::vector<uint8_t>{0x01, 0x8A, 0x2B, 0x3C});
        enOcean.setProperty("raw.RORG", 0xA5);
        enOcean.setProperty("raw.FUNC", 0x02);
        enOcean.setProperty("raw.TYPE", 0x05);
        enOcean.setProperty("decoded.RSSI", 2);
        dialog.onTelegramReceived(enOcean);
        QCoreApplication::processEvents();
        EXPECT_TRUE(dialog.saveFile(path));
    }

    QTemporaryDir _dir;
};

void clickOn(QAbstractItemView* view, const QModelIndex& index)
{
    view->scrollTo(index);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->visualRect(index).center());
}

/// A telegram list opened from its file, and what the user then opens in it.
struct ListCase
{
    std::string name;
    QString file;
    int filterType;  // the filter whose details the telegram list shows; -1 for the gateway's list
    QString shown;   // a text of the windows opened in it, in English: they are read
};

void PrintTo(const ListCase& c, std::ostream* os) { *os << c.name; }

class OpenListLanguageTest : public ::testing::TestWithParam<ListCase>
{
protected:
    void TearDown() override
    {
        LanguageManager::instance()->setLanguage("en_US");
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    }

    /// Settings > Language, as a person chooses there.
    void chooseLanguage(MainWindow& window, const QString& code)
    {
        mek::test::ModalDriver driver;
        driver.then([code](QWidget* dialog) {
            auto* language = qobject_cast<LanguageDialog*>(dialog);
            ASSERT_NE(language, nullptr);
            language->setLanguage(code);
            QTest::mouseClick(language->findChild<QPushButton*>("pushButtonOK"), Qt::LeftButton);
        });
        window.settingsMenu()->actions().first()->trigger();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
        ASSERT_EQ(code.toStdString(), LanguageManager::instance()->language().toStdString());
    }

    /// Opens the folder's copy of the list, as File > Open does, and opens
    /// in it what the case names; the document, or null.
    mek::AbstractDocument* openList(MainWindow& window, const QString& folder)
    {
        const QString path = StoredLists::instance().path(folder, GetParam().file);
        window.open(path);
        for (QMdiSubWindow* sub : window.mdiArea()->subWindowList())
            if (auto* document = qobject_cast<mek::AbstractDocument*>(sub->widget());
                document && document->fileName() == path)
            {
                if (auto* page = qobject_cast<mek::BusMonitorPage*>(document))
                    showFilterDetails(*page);
                QCoreApplication::processEvents();
                return document;
            }
        return nullptr;
    }

    // Filter View, Detail View, the first telegram, then the filter's row.
    void showFilterDetails(mek::BusMonitorPage& page)
    {
        QTest::mouseClick(page.findChild<QToolButton*>("buttonFilter"), Qt::LeftButton);
        QTest::mouseClick(page.findChild<QToolButton*>("buttonDetailView"), Qt::LeftButton);
        clickOn(page.telegramView(), page.model()->index(0, 0));
        mek::FilterView* filters = page.filterView();
        const int row = filters->model()->rowOfType(GetParam().filterType);
        clickOn(filters->tableView(), filters->model()->index(row, mek::FilterModel::NameColumn));
    }
};

TEST_P(OpenListLanguageTest, anOpenListReadsAsAListOpenedInTheChosenLanguage)
{
    LUMORA_REQUIRE_OWN_NETWORK();  // the main window's port tool bar searches
    MainWindow window;
    window.resize(1400, 900);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    mek::AbstractDocument* before = openList(window, "before");
    ASSERT_NE(before, nullptr);
    const Texts english = textsOf(before);
    ASSERT_TRUE(readsText(english, GetParam().shown)) << GetParam().shown.toStdString();

    ASSERT_NO_FATAL_FAILURE(chooseLanguage(window, "de"));
    mek::AbstractDocument* german = openList(window, "german");
    ASSERT_NE(german, nullptr);
    const Texts inGerman = textsOf(german);
    ASSERT_FALSE(differences(english, inGerman).isEmpty()) << "a list opened in German reads German";
    EXPECT_EQ(QStringList(), differences(textsOf(before), inGerman)) << "the list opened in English";

    ASSERT_NO_FATAL_FAILURE(chooseLanguage(window, "en_US"));
    mek::AbstractDocument* again = openList(window, "english");
    ASSERT_NE(again, nullptr);
    const Texts inEnglish = textsOf(again);
    ASSERT_EQ(QStringList(), differences(english, inEnglish)) << "the same list reads the same in one language";
    EXPECT_EQ(QStringList(), differences(textsOf(before), inEnglish)) << "the list opened in English";
    EXPECT_EQ(QStringList(), differences(textsOf(german), inEnglish)) << "the list opened in German";
}

INSTANTIATE_TEST_SUITE_P(Lists, OpenListLanguageTest,
    ::testing::Values(ListCase{"TelegramListWithNumbersFilter", "list.qlog", mek::Interface, "New value ..."},
        ListCase{"TelegramListWithMessageCodeFilter", "list.qlog", mek::KnxMessageCode, "That match"},
        ListCase{"TelegramListWithAddressFilter", "list.qlog", mek::KnxDestinationAddress, "Address Type (AT)"},
        ListCase{"TelegramListWithHopCountFilter", "list.qlog", mek::KnxHopCount, "That do not match"},
        ListCase{"TelegramListWithTpduFilter", "list.qlog", mek::KnxTpdu, "Open transport connection"},
        ListCase{"TelegramListWithApciFilter", "list.qlog", mek::KnxApci, "Value"},
        ListCase{"TelegramListWithCustomFilter", "list.qlog", mek::Custom, "Keys"},
        ListCase{"TelegramListWithInternalFilter", "list.qlog", mek::InternalLlAck, "Help"},
        ListCase{"GatewayReports", "reports.svlog", -1, "Commands"}),
    [](const ::testing::TestParamInfo<ListCase>& info) { return info.param.name; });

struct LanguageCase
{
    std::string name;
    QString code;
};

void PrintTo(const LanguageCase& c, std::ostream* os) { *os << c.name; }

class FilterListWordsTest : public ::testing::TestWithParam<LanguageCase>
{
protected:
    void SetUp() override
    {
        LanguageManager::instance()->setLanguage(GetParam().code);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
        ASSERT_EQ(GetParam().code.toStdString(), LanguageManager::instance()->language().toStdString());
    }

    void TearDown() override
    {
        LanguageManager::instance()->setLanguage("en_US");
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    }
};

// A new telegram list as the main window opens it, its filter view shown,
// with a filter of each action and an inactive one besides the list's own
// filters: the program's words in the Active and Action cells show whole.
TEST_P(FilterListWordsTest, theFilterListShowsItsStatesAndActionsWhole)
{
    LUMORA_REQUIRE_OWN_NETWORK();  // the main window's port tool bar searches
    MainWindow window;
    window.resize(1400, 900);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The first link document opens shortly after the start.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.mdiArea()->subWindowList().size() == 1; }, 5000));
    auto* page = qobject_cast<mek::BusMonitorPage*>(window.newTelegramFile());
    ASSERT_NE(page, nullptr);
    window.mdiArea()->subWindowList().last()->showMaximized();  // as its tab shows it
    QTest::mouseClick(page->findChild<QToolButton*>("buttonFilter"), Qt::LeftButton);
    mek::FilterView* filters = page->filterView();
    ASSERT_TRUE(filters->isVisible());
    mek::FilterModel* model = filters->model();
    const int first = model->rowCount();
    for (int action : {mek::Drop, mek::Hide, mek::Tag})
    {
        filters->createFilter(mek::Interface, lumora::utility::PropertyCollection(), false);
        ASSERT_TRUE(model->setData(model->index(model->rowCount() - 1, mek::FilterModel::ActionColumn), action));
    }
    ASSERT_TRUE(model->setData(model->index(first, mek::FilterModel::ActiveColumn), false));
    for (int turn = 0; turn < 5; ++turn)
        QCoreApplication::processEvents();  // the tab's page takes the window's room

    QTableView* table = filters->tableView();
    EXPECT_EQ(QStringList(), mek::test::cutCells(*table, mek::FilterModel::ActiveColumn));
    EXPECT_EQ(QStringList(), mek::test::cutCells(*table, mek::FilterModel::ActionColumn));
    EXPECT_TRUE(filters->grab().save(
        solvane::test::screenshotPath(QString("filter-list-%1.png").arg(GetParam().code))));
}

INSTANTIATE_TEST_SUITE_P(Languages, FilterListWordsTest,
    ::testing::Values(LanguageCase{"English", "en_US"}, LanguageCase{"German", "de"}),
    [](const ::testing::TestParamInfo<LanguageCase>& info) { return info.param.name; });

} // namespace
