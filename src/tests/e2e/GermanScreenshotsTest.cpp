// The program in German on a real display (Xvfb): the main window with its
// File and Window menus open, the port tool bar, a telegram list with its
// filter view (whose actions show whole) and the open-file dialog. Each
// picture of the screen goes to screenshots/german-*.png below the working
// directory (the build folder), and no text on screen may be an English text
// that has a German translation (the program's own, from its .ts sources,
// and those of Qt's dialogs).
//
// CTest runs it as SolvaneToolGermanUnderXvfb, in a network namespace of its
// own; elsewhere (the offscreen unit test run) it skips.

#include "LanguageManager.h"
#include "MainWindow.h"

#include "support/ClippedText.h"
#include "support/ModalDriver.h"

#include "core/MdiArea.h"
#include "filter/Filter.h"
#include "filter/FilterView.h"
#include "lumora/access/busmonitor/BusMonitorPage.h"
#include "lumora/access/connection/AccessPortToolBar.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSet>
#include <QSettings>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace {

/// English texts that must not show once German is chosen: every source text
/// of the program's translation whose German text differs, and the texts of
/// Qt's standard buttons and file dialog.
QSet<QString> englishTexts()
{
    QSet<QString> texts{"Cancel", "Open", "Save", "Discard", "Yes", "No", "Look in:", "File name:",
        "Files of type:", "Size", "Type", "Date Modified", "Back", "Forward", "Parent Directory",
        "Create New Folder", "List View", "Detail View", "Recent Places", "Kind"};
    QDirIterator files(TRANSLATION_SOURCES_DIR, {"*_de.ts"});
    while (files.hasNext())
    {
        QFile file(files.next());
        file.open(QIODevice::ReadOnly);
        QXmlStreamReader xml(&file);
        QString source;
        while (xml.readNext() != QXmlStreamReader::EndDocument && !xml.hasError())
        {
            if (!xml.isStartElement())
                continue;
            if (xml.name() == QLatin1String("source"))
                source = xml.readElementText();
            else if (xml.name() == QLatin1String("translation"))
            {
                // A text with a count holds its German forms as child elements.
                const QString german = xml.readElementText(QXmlStreamReader::IncludeChildElements);
                if (!german.isEmpty() && german != source)
                    texts.insert(QString(source).remove('&'));
            }
        }
    }
    return texts;
}

/// The texts a person sees in the widget and its children (buttons, labels,
/// group titles, menus, combo boxes, tabs, table headers and window titles).
QStringList visibleTexts(QWidget* root)
{
    QStringList texts{root->windowTitle()};
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    widgets.prepend(root);
    for (QWidget* widget : widgets)
    {
        if (!widget->isVisible())
            continue;
        if (auto* button = qobject_cast<QAbstractButton*>(widget))
            texts << button->text();
        if (auto* label = qobject_cast<QLabel*>(widget))
            texts << label->text();
        if (auto* group = qobject_cast<QGroupBox*>(widget))
            texts << group->title();
        if (auto* menu = qobject_cast<QMenu*>(widget))
            for (QAction* action : menu->actions())
                texts << action->text();
        if (auto* bar = qobject_cast<QMenuBar*>(widget))
            for (QAction* action : bar->actions())
                texts << action->text();
        if (auto* combo = qobject_cast<QComboBox*>(widget))
            for (int i = 0; i < combo->count(); ++i)
                texts << combo->itemText(i);
        if (auto* tabs = qobject_cast<QTabBar*>(widget))
            for (int i = 0; i < tabs->count(); ++i)
                texts << tabs->tabText(i);
        if (auto* header = qobject_cast<QHeaderView*>(widget); header && header->model())
            for (int i = 0; i < header->count(); ++i)
                if (!header->isSectionHidden(i))
                    texts << header->model()->headerData(i, header->orientation()).toString();
    }
    return texts;
}

class GermanScreenshotsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != "xcb")
            GTEST_SKIP() << "runs on a real display: ctest -R SolvaneToolGermanUnderXvfb";
        // A manager of the test's own, gone with the test, like in the
        // language manager's tests.
        _language = std::make_unique<LanguageManager>();
        _language->setLanguage("de");
        ASSERT_EQ(_language->language(), "de");
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
        _english = englishTexts();
        ASSERT_TRUE(_english.contains("Open a KNX Connection")) << "the component library's texts are translated";
    }

    void TearDown() override
    {
        if (_language)
            _language->setLanguage("en_US");
    }

    /// Shows the main window with its first link document.
    void showMainWindow(MainWindow& window)
    {
        window.resize(1200, 760);
        window.move(0, 0);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // The first untitled link document appears shortly after the start.
        ASSERT_TRUE(QTest::qWaitFor([&] { return window.mdiArea()->subWindowList().size() == 1; }, 5000));
    }

    /// Saves the whole screen (open menus and dialogs included) as
    /// screenshots/german-NAME.png.
    static void saveScreen(const QString& name)
    {
        QApplication::processEvents();
        QTest::qWait(200);  // lets the window system draw what just opened; not a check
        ASSERT_TRUE(QDir::current().mkpath("screenshots"));
        const QString path = QString("screenshots/german-%1.png").arg(name);
        ASSERT_TRUE(QGuiApplication::primaryScreen()->grabWindow(0).save(path)) << path.toStdString();
    }

    /// Fails for every text of root that is still English.
    void expectGerman(QWidget* root, const char* what)
    {
        for (QString text : visibleTexts(root))
        {
            text.remove('&');
            EXPECT_FALSE(_english.contains(text)) << what << " shows the English text \"" << text.toStdString()
                                                  << "\"";
        }
    }

    /// Opens menu below its entry in the menu bar and waits until it shows.
    static void openMenu(MainWindow& window, QMenu* menu)
    {
        const QRect entry = window.menuBar()->actionGeometry(menu->menuAction());
        menu->popup(window.menuBar()->mapToGlobal(entry.bottomLeft()));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    }

    std::unique_ptr<LanguageManager> _language;
    QSet<QString> _english;
};

TEST_F(GermanScreenshotsTest, MainWindowWithItsFileAndWindowMenus)
{
    MainWindow window;
    showMainWindow(window);
    expectGerman(&window, "the main window");

    openMenu(window, window.fileMenu());
    expectGerman(window.fileMenu(), "the File menu");
    saveScreen("file-menu");
    window.fileMenu()->close();

    QMenu* windowMenu = window.windowMenu();
    openMenu(window, windowMenu);
    expectGerman(windowMenu, "the Window menu");
    for (QAction* action : windowMenu->actions())
        EXPECT_FALSE(action->text().contains("[*]")) << action->text().toStdString();
    saveScreen("window-menu");
    windowMenu->close();
}

TEST_F(GermanScreenshotsTest, PortToolBar)
{
    MainWindow window;
    showMainWindow(window);
    mek::AccessPortToolBar* bar = window.portToolBar();
    expectGerman(bar, "the port tool bar");
    ASSERT_FALSE(mek::test::saveScreenshot(bar, "german-port-toolbar").isEmpty());
    saveScreen("main-window");
}

TEST_F(GermanScreenshotsTest, TelegramListWithItsFilterView)
{
    MainWindow window;
    showMainWindow(window);
    auto* page = qobject_cast<mek::BusMonitorPage*>(window.newTelegramFile());
    ASSERT_NE(page, nullptr);
    window.mdiArea()->subWindowList().last()->showMaximized();
    auto* filterButton = page->findChild<QToolButton*>("buttonFilter");
    ASSERT_NE(filterButton, nullptr);
    filterButton->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->filterView()->isVisible(); }, 5000));
    // Besides the list's own filters (hidden, tagged) one that drops: every
    // action the filter list names shows in it, whole.
    mek::FilterModel* filters = page->filterView()->model();
    page->filterView()->createFilter(mek::Interface, lumora::utility::PropertyCollection(), false);
    ASSERT_TRUE(filters->setData(filters->index(filters->rowCount() - 1, mek::FilterModel::ActionColumn), mek::Drop));
    QApplication::processEvents();
    expectGerman(page, "the telegram list");
    for (int column : {mek::FilterModel::ActiveColumn, mek::FilterModel::ActionColumn})
        EXPECT_EQ(QStringList(), mek::test::cutCells(*page->filterView()->tableView(), column));
    saveScreen("telegram-list-filter-view");
}

TEST_F(GermanScreenshotsTest, OpenFileDialog)
{
    MainWindow window;
    showMainWindow(window);
    bool seen = false;
    {
        mek::test::ModalDriver driver;
        driver.then([&](QWidget* dialog) {
            seen = qobject_cast<QFileDialog*>(dialog) != nullptr;
            expectGerman(dialog, "the file dialog");
            saveScreen("open-file-dialog");
            qobject_cast<QDialog*>(dialog)->reject();
        });
        window.openAction()->trigger();
    }
    EXPECT_TRUE(seen) << "the Open action shows a file dialog";
}

} // namespace
