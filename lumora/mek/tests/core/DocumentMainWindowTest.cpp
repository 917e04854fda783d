#include "core/DocumentMainWindow.h"

#include "support/ModalDriver.h"

#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QFileDialog>
#include <QFile>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QSettings>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace mek {
namespace {

/// A telegram-list document that loads any existing file and can be made
/// to fail loading or to refuse closing.
class ListDocument : public AbstractDocument
{
public:
    QString typeName() const override { return "TelList"; }
    QStringList fileExtensions() const override { return {"svlog"}; }
    QStringList fileDescriptions() const override { return {"EnOcean Telegram List"}; }
    // Existence is enough, the content is never read, so the empty files from makeFile() load.
    bool load(const QString& path) override { return !failLoad && QFileInfo::exists(path); }
    bool isModified() const override { return dirty; }
    bool canExport() const override { return exportable; }
    // Reports that nothing was written, which lets the export test check that no success message
    // follows.
    bool exportFile(const QString&) override { return false; }

    // Static because open() has the window create the document itself: a test has no instance to
    // set up before load() runs.
    static bool failLoad;
    bool dirty = false;
    bool exportable = true;
};

bool ListDocument::failLoad = false;

class TestMainWindow : public DocumentMainWindow
{
public:
    AbstractDocument* createDocument(const QString& extension) override
    {
        return extension == "svlog" ? new ListDocument() : nullptr;
    }
    bool canOpen(const QString& extension) override { return extension == "svlog"; }
    void fileTypes(std::map<QString, QString>& types) override
    {
        // The map sorts by description, which matches the filter order the open dialog test
        // expects. The link file is listed here although canOpen() refuses its extension.
        types["EnOcean Telegram List"] = "svlog";
        types["Link file"] = "dvsolvane2";
    }
};

class DocumentMainWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QSettings().remove("recentFileList");
        ListDocument::failLoad = false;
    }

    // Leaves an empty file in the temporary directory; the QFile closes it when it goes out of
    // scope, before the caller opens the path.
    QString makeFile(const QString& name)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        return path;
    }

    // Reads the stored setting rather than the window's state, so the tests see what was really
    // saved.
    QStringList recent() const { return QSettings().value("recentFileList").toStringList(); }

    QTemporaryDir dir;
};

TEST_F(DocumentMainWindowTest, openTwiceKeepsOneWindowAndOneRecentEntry)
{
    TestMainWindow window;
    const QString path = makeFile("a.svlog");
    window.open(path);
    ASSERT_EQ(window.mdiArea()->subWindowList().size(), 1);
    EXPECT_EQ(window.statusBar()->currentMessage(), "File loaded");
    // The directory has to exist for "sub/.." to resolve on file systems that walk each part of
    // the path.
    QDir(dir.path()).mkdir("sub");
    // The same file under another spelling: the window recognises it and opens no second
    // sub-window, yet the recent list stores the path as it was given, newest first.
    window.open(dir.filePath("sub/../a.svlog"));
    EXPECT_EQ(window.mdiArea()->subWindowList().size(), 1);
    EXPECT_EQ(recent(), (QStringList{dir.filePath("sub/../a.svlog"), path}));
    // Opening a listed path again moves its entry to the front, so the list still has two entries.
    window.open(path);
    EXPECT_EQ(recent(), (QStringList{path, dir.filePath("sub/../a.svlog")}));
}

TEST_F(DocumentMainWindowTest, recentListHoldsTenNewestWithoutDuplicates)
{
    TestMainWindow window;
    // Adds f0 to f10, eleven paths for ten places, so f0 drops out and f10 leads. Adding f5 again
    // then moves it to the front without pushing out another entry.
    for (int i = 0; i < 11; ++i)
        window.addRecentFile(QString("/f%1.svlog").arg(i));
    window.addRecentFile("/f5.svlog");
    const QStringList list = recent();
    ASSERT_EQ(list.size(), 10);
    EXPECT_EQ(list.first(), "/f5.svlog");
    EXPECT_FALSE(list.contains("/f0.svlog"));
    EXPECT_EQ(list.count("/f5.svlog"), 1);
}

TEST_F(DocumentMainWindowTest, failedLoadClosesTheWindowAndLeavesRecentAlone)
{
    TestMainWindow window;
    // Must be set before open(), which creates and loads the document in one go.
    ListDocument::failLoad = true;
    window.open(makeFile("b.svlog"));
    EXPECT_TRUE(window.mdiArea()->subWindowList().isEmpty());
    EXPECT_TRUE(recent().isEmpty());
    EXPECT_NE(window.statusBar()->currentMessage(), "File loaded");
}

TEST_F(DocumentMainWindowTest, unknownExtensionIsReported)
{
    TestMainWindow window;
    test::ModalDriver driver;
    driver.thenPress(QMessageBox::Ok);
    window.open(makeFile("c.xyz"));
    ASSERT_EQ(driver.seen().size(), 1);
    EXPECT_EQ(driver.seen().first(), "Exception|Unknown file extension");
    EXPECT_TRUE(window.mdiArea()->subWindowList().isEmpty());
    EXPECT_TRUE(recent().isEmpty());
}

TEST_F(DocumentMainWindowTest, actionsFollowTheActiveDocument)
{
    TestMainWindow window;
    window.show();
    EXPECT_FALSE(window.findChild<QAction*>() == nullptr);
    auto* doc = new ListDocument();
    window.addSubWindow(doc)->show();
    window.mdiArea()->setActiveSubWindow(window.mdiArea()->subWindowList().first());
    QList<QAction*> actions = window.findChildren<QAction*>();
    // Compares the raw text, so the "&" of a mnemonic is part of the name to look for; gives null
    // when no action matches.
    auto byText = [&](const QString& text) {
        for (QAction* action : actions)
            if (action->text() == text)
                return action;
        // The cast gives both returns the same type, which the deduced return type of the lambda
        // requires.
        return static_cast<QAction*>(nullptr);
    };
    ASSERT_TRUE(byText("Print..."));
    EXPECT_FALSE(byText("Print...")->isEnabled());
    EXPECT_TRUE(byText("Export")->isEnabled());
    EXPECT_FALSE(byText("&Save")->isEnabled());
    // The document's dirty flag stays false here: the signal alone enables Save.
    emit doc->modified(true);
    EXPECT_TRUE(byText("&Save")->isEnabled());
    emit doc->statusEvent("busy", 0);
    EXPECT_EQ(window.statusBar()->currentMessage(), "busy");
    test::saveScreenshot(&window, "DocumentMainWindow");
}

// Export is offered only by a document that can export, and "File
// exported" appears only when a file was written.
TEST_F(DocumentMainWindowTest, exportFollowsWhatTheDocumentCanWrite)
{
    TestMainWindow window;
    window.show();
    QAction* exportAction = nullptr;
    for (QAction* action : window.findChildren<QAction*>())
        if (action->text() == "Export")
            exportAction = action;
    ASSERT_NE(nullptr, exportAction);
    auto* silent = new ListDocument();
    // Set before the window gets the document, since nothing in this test signals a later change.
    silent->exportable = false;
    window.addSubWindow(silent)->show();
    // The list comes in creation order by default, so last() is the document just added.
    window.mdiArea()->setActiveSubWindow(window.mdiArea()->subWindowList().last());
    EXPECT_FALSE(exportAction->isEnabled());

    auto* failing = new ListDocument();
    window.addSubWindow(failing)->show();
    window.mdiArea()->setActiveSubWindow(window.mdiArea()->subWindowList().last());
    EXPECT_TRUE(exportAction->isEnabled());
    test::ModalDriver driver;
    driver.thenChooseFile(dir.filePath("out.txt"));
    // Removes any earlier message, so that the check below judges what the export left.
    window.statusBar()->clearMessage();
    window.exportFile();
    // Shows that the file dialog really came up; without this, the next check would also pass if
    // the export had never started.
    EXPECT_EQ(1, driver.answered());
    EXPECT_NE(window.statusBar()->currentMessage(), "File exported");
}

TEST_F(DocumentMainWindowTest, closingStopsAtTheFirstRefusingDocument)
{
    TestMainWindow window;
    ListDocument* docs[3];
    for (auto& doc : docs)
    {
        doc = new ListDocument();
        doc->newDocument();
        doc->dirty = true;
        window.addSubWindow(doc)->show();
    }
    window.show();
    test::ModalDriver driver;
    // Three modified documents but two answers: Discard closes the first, Cancel keeps the second
    // and ends the close before the third is asked. That leaves 3 - 1 = 2 sub-windows and two
    // answered boxes.
    driver.thenPress(QMessageBox::Discard);
    driver.thenPress(QMessageBox::Cancel);
    EXPECT_FALSE(window.close());
    EXPECT_EQ(window.mdiArea()->subWindowList().size(), 2);
    EXPECT_EQ(driver.answered(), 2);
}

TEST_F(DocumentMainWindowTest, windowMenuNumbersEntries)
{
    TestMainWindow window;
    for (int i = 0; i < 10; ++i)
    {
        auto* doc = new ListDocument();
        doc->newDocument();
        window.addSubWindow(doc)->show();
    }
    window.updateWindowMenu();
    QStringList texts;
    for (QAction* action : window.windowMenu()->actions())
        texts << action->text();
    // The document entries are the last ten of the menu, so they are counted from its end. A
    // mnemonic is a single character: the first entry has "&1", while the tenth starts with a
    // plain "10".
    EXPECT_TRUE(texts.last().startsWith("10 "));
    EXPECT_TRUE(texts.at(texts.size() - 10).startsWith("&1 "));
}

TEST_F(DocumentMainWindowTest, windowMenuShowsTitlesWithoutPlaceholder)
{
    TestMainWindow window;
    auto* clean = new ListDocument();
    clean->newDocument();
    window.addSubWindow(clean)->show();
    auto* changed = new ListDocument();
    changed->newDocument();
    window.addSubWindow(changed)->show();
    emit changed->modified(true);
    window.updateWindowMenu();
    const QList<QAction*> actions = window.windowMenu()->actions();
    // windowTitle() returns a copy, so remove() leaves the document's own title untouched.
    const QString cleanTitle = clean->windowTitle().remove("[*]");
    // Without the placeholder in the title, the comparisons below would say nothing about its
    // removal.
    ASSERT_TRUE(clean->windowTitle().endsWith("[*]"));
    // The modified mark follows Qt's convention for window titles: "*" in
    // place of the placeholder while modified, nothing otherwise.
    EXPECT_EQ(actions.at(actions.size() - 2)->text(), "&1 " + cleanTitle);
    EXPECT_EQ(actions.last()->text(), "&2 " + changed->windowTitle().remove("[*]") + "*");
}

TEST_F(DocumentMainWindowTest, openDialogFiltersEndWithAllAndPreselectIt)
{
    TestMainWindow window;
    QString filters;
    QString selected;
    test::ModalDriver driver;
    // Runs while open() is blocked in its dialog: it copies the filters out, then rejects the
    // dialog so that open() returns without a file.
    driver.then([&](QWidget* dialog) {
        auto* files = qobject_cast<QFileDialog*>(dialog);
        filters = files->nameFilters().join(";;");
        selected = files->selectedNameFilter();
        files->reject();
    });
    window.open();
    // Compared character by character, including the blank before the last parenthesis.
    EXPECT_EQ(filters, "EnOcean Telegram List (*.svlog);;Link file (*.dvsolvane2);;All (*.svlog *.dvsolvane2 )");
    EXPECT_EQ(selected, "All (*.svlog *.dvsolvane2 )");
}

TEST_F(DocumentMainWindowTest, dragOfUnknownExtensionIsRefused)
{
    TestMainWindow window;
    // The drag events keep a pointer to the mime data and do not own it, so the data is declared
    // first and outlives them.
    QMimeData good;
    good.setUrls({QUrl::fromLocalFile(makeFile("d.svlog"))});
    QMimeData bad;
    bad.setUrls({QUrl::fromLocalFile(makeFile("d.txt"))});
    QDragEnterEvent accepted(QPoint(1, 1), Qt::CopyAction, &good, Qt::LeftButton, Qt::NoModifier);
    // Clears the proposed action, so a copy action afterwards must have been set while the window
    // handled the event.
    accepted.setDropAction(Qt::IgnoreAction);
    QApplication::sendEvent(&window, &accepted);
    EXPECT_EQ(accepted.dropAction(), Qt::CopyAction);
    QDragEnterEvent refused(QPoint(1, 1), Qt::CopyAction, &bad, Qt::LeftButton, Qt::NoModifier);
    // Starts out ignored, so the check fails if the window accepts the drag.
    refused.ignore();
    QApplication::sendEvent(&window, &refused);
    EXPECT_FALSE(refused.isAccepted());
}

} // namespace
} // namespace mek
