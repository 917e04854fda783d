// The main window's close and the documents that close themselves after
// ending what they run.

#include "core/AbstractDocument.h"
#include "core/MdiMainWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QMdiSubWindow>
#include <QVBoxLayout>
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

// Ctrl+F4 is the Window menu's Close. Qt gives every sub-window a Close of
// its own on the same key; while the sub-window is active (the person works
// in its document) two closes on one key would close nothing.
TEST(MdiMainWindowKeysTest, ctrlF4ClosesTheDocumentThePersonWorksIn)
{
    mek::MdiMainWindow window;
    // The Window menu in the menu bar, as the program has it.
    window.menuBar()->addMenu(window.windowMenu());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QPointer<mek::AbstractDocument> document = new mek::AbstractDocument;
    auto* field = new QLineEdit(document);
    (new QVBoxLayout(document))->addWidget(field);
    QMdiSubWindow* frame = window.addSubWindow(document);
    frame->setAttribute(Qt::WA_DeleteOnClose);
    frame->showMaximized();
    // A click into the document's field: its sub-window is the active one.
    QTest::mouseClick(field, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }, 2000));
    ASSERT_EQ(frame, window.mdiArea()->activeSubWindow());

    QTest::keyClick(window.windowHandle(), Qt::Key_F4, Qt::ControlModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !document; }, 2000)) << "Ctrl+F4 did not close the document";
}

} // namespace
