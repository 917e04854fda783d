/*
 * Drives the new, load, save, export and close paths of the base document through a subclass whose
 * answers are plain fields. A test sets fields such as result, dirty or throwText, calls the
 * public operation, and checks its return value, the document's name or what reached the
 * overrides. Message boxes and file dialogs block their caller, so the answers are queued in a
 * ModalDriver before the call, and what was shown is read from it afterwards. The last tests cover
 * the texts made from caught exceptions, for the log and for display.
 */
#include "core/AbstractDocument.h"
#include "core/ExceptionMessage.h"

#include "support/LogCapture.h"
#include "support/ModalDriver.h"

#include <Poco/Exception.h>

#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>

namespace mek {
namespace {

/// A document whose load, save and modified state a test scripts.
class ScriptedDocument : public AbstractDocument
{
public:
    explicit ScriptedDocument(const QString& type = QString()) : _type(type) {}

    // An empty type falls back to the base's name, so one class serves for both the default and a
    // name of its own.
    QString typeName() const override { return _type.isEmpty() ? AbstractDocument::typeName() : _type; }
    QStringList fileExtensions() const override { return {"qlog", "txt"}; }
    QStringList fileDescriptions() const override { return {"Telegram List", "Text file"}; }
    bool load(const QString& path) override
    {
        // load() throws a Poco exception and save() a standard one, so that the two tests of a
        // failing file cover both families.
        if (throwText)
            throw Poco::FileNotFoundException(throwText);
        loaded = path;
        return result;
    }
    bool save(const QString& path) override
    {
        if (throwText)
            throw std::runtime_error(throwText);
        if (!result)
            return false;
        // The file is really created, if empty: canonicalFilePath(), which tests compare names
        // with, gives an empty string for a file that does not exist.
        QFile file(path);
        saved = path;
        return file.open(QIODevice::WriteOnly);
    }
    bool isModified() const override { return dirty; }
    bool canExport() const override { return exportable; }
    bool exportFile(const QString& path) override
    {
        if (!exportResult)
            return false;
        QFile file(path);
        exported = path;
        return file.open(QIODevice::WriteOnly);
    }

    bool exportable = true;
    bool exportResult = true;
    QString exported;
    bool result = true;
    bool dirty = false;
    // Null means that nothing is thrown; otherwise this is the message of the exception, and it
    // takes precedence over result.
    const char* throwText = nullptr;
    QString loaded;
    QString saved;

private:
    QString _type;
};

TEST(AbstractDocumentTest, untitledNamesShareOneCounter)
{
    ScriptedDocument a, b("TelList"), c;
    a.newDocument();
    b.newDocument();
    c.newDocument();
    // The counter outlives a single document, so its start depends on what ran before. The first
    // number is read from the name, and the others are expected relative to it: after "Untitled3"
    // come "TelList4" and "Untitled5".
    const int first = a.fileName().mid(QString("Untitled").size()).toInt();
    EXPECT_EQ(b.fileName(), QString("TelList%1").arg(first + 1));
    EXPECT_EQ(c.fileName(), QString("Untitled%1").arg(first + 2));
    EXPECT_EQ(c.windowTitle(), c.fileName() + "[*]");
    EXPECT_TRUE(c.isUntitled());
}

TEST(AbstractDocumentTest, failedLoadIsReportedAndKeepsTheDocumentUntitled)
{
    QTemporaryDir dir;
    ScriptedDocument doc;
    doc.newDocument();
    doc.result = false;
    EXPECT_FALSE(doc.loadFile(dir.filePath("missing.qlog")));
    EXPECT_TRUE(doc.isUntitled());
    doc.result = true;
    // The temporary QFile closes at the end of this statement, which leaves an empty file for the
    // load below.
    QFile(dir.filePath("there.qlog")).open(QIODevice::WriteOnly);
    EXPECT_TRUE(doc.loadFile(dir.filePath("there.qlog")));
    EXPECT_FALSE(doc.isUntitled());
    EXPECT_EQ(doc.windowTitle(), "there.qlog[*]");
}

TEST(AbstractDocumentTest, failedSaveReturnsFalseAndKeepsName)
{
    QTemporaryDir dir;
    ScriptedDocument doc;
    doc.newDocument();
    const QString name = doc.fileName();
    doc.result = false;
    EXPECT_FALSE(doc.saveFile(dir.filePath("a.qlog")));
    EXPECT_EQ(doc.fileName(), name);
}

TEST(AbstractDocumentTest, exceptionShowsBoxAndGivesFalse)
{
    ScriptedDocument doc;
    doc.throwText = "gone.qlog";
    test::ModalDriver driver;
    // Queued first, because loadFile() returns only once its box has been answered. The driver
    // notes each box as "title|text".
    driver.thenPress(QMessageBox::Ok);
    EXPECT_FALSE(doc.loadFile("gone.qlog"));
    ASSERT_EQ(driver.seen().size(), 1);
    EXPECT_EQ(driver.seen().first(), "Exception|File not found: gone.qlog");
    driver.thenPress(QMessageBox::Ok);
    EXPECT_FALSE(doc.saveFile("x.qlog"));
    // A standard exception shows its bare message, while the Poco one above has the name of its
    // kind in front.
    EXPECT_EQ(driver.seen().last(), "Exception|gone.qlog");
}

// "File exported" follows the result: a document whose export wrote no
// file must not count as exported.
TEST(AbstractDocumentTest, exportSucceedsOnlyWhenTheDocumentWroteAFile)
{
    QTemporaryDir dir;
    ScriptedDocument doc;
    doc.exportResult = false;
    EXPECT_FALSE(doc.exportTo(dir.filePath("none.txt")));
    doc.exportResult = true;
    EXPECT_TRUE(doc.exportTo(dir.filePath("list.txt")));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("list.txt")));
}

TEST(AbstractDocumentTest, documentThatCannotExportSaysSoWithoutAskingForAFile)
{
    ScriptedDocument doc;
    doc.exportable = false;
    test::ModalDriver driver;
    driver.thenPress(QMessageBox::Ok);
    EXPECT_FALSE(doc.exportAs());
    // One answer in all, the message box: a file dialog would have counted as a second.
    ASSERT_EQ(1, driver.answered());
    EXPECT_EQ(driver.seen().value(0), "Export|This document cannot be exported.");
    EXPECT_TRUE(doc.exported.isEmpty());
}

// The box shows the cause; the log keeps it for later.
TEST(AbstractDocumentTest, failureShownInTheBoxIsLoggedToo)
{
    ScriptedDocument doc;
    doc.throwText = "disk full";
    lumora::test::LogCapture log("mek.core.AbstractDocument");
    test::ModalDriver driver;
    driver.thenPress(QMessageBox::Ok);
    EXPECT_FALSE(doc.saveFile("x.qlog"));
    EXPECT_EQ(1u, log.count("disk full"));
}

TEST(AbstractDocumentTest, saveAsAppendsTheExtensionToABareName)
{
    QTemporaryDir dir;
    ScriptedDocument doc;
    doc.newDocument();
    test::ModalDriver driver;
    // The chosen name has no suffix. Of the two extensions the document offers, "qlog" and "txt",
    // the first is expected to be added.
    driver.thenChooseFile(dir.filePath("bare"));
    EXPECT_TRUE(doc.saveAs());
    EXPECT_EQ(doc.saved, dir.filePath("bare.qlog"));
    EXPECT_EQ(doc.fileName(), QFileInfo(dir.filePath("bare.qlog")).canonicalFilePath());
    EXPECT_EQ(doc.windowTitle(), "bare.qlog[*]");
}

TEST(AbstractDocumentTest, savePathWithParentStepIsResolved)
{
    QTemporaryDir dir;
    // The directory must exist, or the path through "sub/.." could not be opened on every
    // platform.
    QDir(dir.path()).mkdir("sub");
    ScriptedDocument doc;
    EXPECT_TRUE(doc.saveFile(dir.filePath("sub/../list.qlog")));
    EXPECT_EQ(doc.fileName(), QFileInfo(dir.filePath("list.qlog")).canonicalFilePath());
    EXPECT_EQ(doc.windowTitle(), "list.qlog[*]");
}

TEST(AbstractDocumentTest, unmodifiedDocumentClosesWithoutPrompt)
{
    ScriptedDocument doc;
    doc.newDocument();
    doc.show();
    test::ModalDriver driver;
    EXPECT_TRUE(doc.close());
    // No answer was queued and none was needed, so neither a box nor a file dialog came up.
    EXPECT_EQ(driver.answered(), 0);
}

TEST(AbstractDocumentTest, savePromptCancelledSaveAsKeepsDocumentOpen)
{
    ScriptedDocument doc;
    doc.newDocument();
    doc.dirty = true;
    doc.show();
    test::ModalDriver driver;
    driver.thenPress(QMessageBox::Save);
    // An empty path stands for a cancelled file dialog. The untitled document needs one to save,
    // so two answers are used up, and the cancelled save also cancels the close.
    driver.thenChooseFile(QString());
    EXPECT_FALSE(doc.close());
    EXPECT_EQ(driver.answered(), 2);
}

TEST(AbstractDocumentTest, savePromptWithFailingSaveKeepsDocumentOpen)
{
    QTemporaryDir dir;
    QFile(dir.filePath("doc.qlog")).open(QIODevice::WriteOnly);
    ScriptedDocument doc;
    // Loading gives the document a file name, so Save needs no file dialog and a single queued
    // press is enough.
    ASSERT_TRUE(doc.loadFile(dir.filePath("doc.qlog")));
    doc.dirty = true;
    doc.result = false;
    doc.show();
    test::ModalDriver driver;
    driver.thenPress(QMessageBox::Save);
    EXPECT_FALSE(doc.close());
    // The save would still fail, as result is unchanged, but Discard closes the document without
    // trying it.
    driver.thenPress(QMessageBox::Discard);
    EXPECT_TRUE(doc.close());
}

// A catch block that goes on leaves the operation and the cause in the log.
TEST(AbstractDocumentTest, logCaughtNamesTheOperationAndTheCause)
{
    lumora::test::LogCapture log("mek.test.Caught");
    try
    {
        throw Poco::FileNotFoundException("links.dvsolvane2");
    }
    catch (...)
    {
        // logCaught() is not handed the exception, so it has to be called inside the catch block,
        // while that exception is still the current one.
        logCaught("mek.test.Caught", "Opening the list");
    }
    try
    {
        // An int belongs to neither exception family and carries no text, which leads to the
        // "unknown exception" wording.
        throw 7;
    }
    catch (...)
    {
        logCaught("mek.test.Caught", "Counting", Poco::Message::PRIO_DEBUG);
    }
    EXPECT_EQ(1u, log.count("Opening the list failed: File not found: links.dvsolvane2"));
    // The first call named no priority, so this checks the default one.
    EXPECT_EQ(Poco::Message::PRIO_WARNING, log.priorityOf("Opening the list"));
    EXPECT_EQ(1u, log.count("Counting failed: unknown exception"));
}

TEST(AbstractDocumentTest, exceptionMessageWithAndWithoutPrefix)
{
    // With an empty message only the name of the exception's kind is left. A prefix, where there
    // is one, goes on a line of its own, closed by a colon.
    EXPECT_EQ(exceptionMessage(Poco::Exception(""), QString()), "Exception");
    EXPECT_EQ(exceptionMessage(Poco::IOException("socket"), "The Authentication Code could not be set"),
        "The Authentication Code could not be set:\nI/O error: socket");
    EXPECT_EQ(exceptionMessage(std::runtime_error("boom"), QString()), "boom");
}

} // namespace
} // namespace mek
