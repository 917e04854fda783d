// The main window's close and the documents that close themselves after
// ending what they run.

#include "core/AbstractDocument.h"
#include "core/MdiMainWindow.h"

#include <QCloseEvent>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

namespace {

/// Accepts its first close as a close it carries out later (isClosing),
/// then either closes itself or gives that close up.
class SelfClosingDocument : public mek::AbstractDocument
{
public:
    bool isClosing() const override { return _closing; }

    void finish()
    {
        _closing = false;
        _closeNow = true;
        parentWidget()->close();
    }

    void giveUp()
    {
        _closing = false;
        emit closeAbandoned();
    }

protected:
    void closeEvent(QCloseEvent* event) override
    {
        if (_closeNow)
            return event->accept();
        event->ignore();
        _closing = true;
    }

private:
    bool _closing = false;
    bool _closeNow = false;
};

class MdiMainWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window = new mek::MdiMainWindow;
        document = new SelfClosingDocument;
        window->addSubWindow(document)->setAttribute(Qt::WA_DeleteOnClose);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    }

    void TearDown() override { delete window.data(); }

    QPointer<mek::MdiMainWindow> window;
    QPointer<SelfClosingDocument> document;
};

// The window's close waits for a document that closes itself, and goes on
// once it has gone.
TEST_F(MdiMainWindowTest, closesOnceTheDocumentThatClosesItselfHasGone)
{
    EXPECT_FALSE(window->close());
    ASSERT_TRUE(document->isClosing());
    document->finish();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window->isVisible(); }, 5000)) << "the window stayed";
}

// A document that gave up its close stays; closing it later is its own
// close, and the window stays open.
TEST_F(MdiMainWindowTest, staysWhenTheDocumentGaveUpItsCloseAndIsClosedLater)
{
    EXPECT_FALSE(window->close());
    document->giveUp();
    document->finish();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !document; }, 5000)) << "the document was not closed";
    QTest::qWait(50);
    EXPECT_TRUE(window->isVisible()) << "the window closed with the document";
}

} // namespace
