#include "core/MdiArea.h"

#include "core/MdiMainWindow.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace mek {
namespace {

/// A document of a row of buttons, wider than the window below holds.
class ButtonRow : public QWidget
{
public:
    ButtonRow()
    {
        auto* row = new QHBoxLayout(this);
        for (const char* text : {"Start Remote Session", "Stop Remote Session", "Refresh Links", "Write"})
            row->addWidget(last = new QPushButton(text));
    }

    QPushButton* last = nullptr;
};

/// The main window of the documents (tabbed area, scroll bars as needed),
/// smaller than its document, with the document opened in the shown window
/// as a program opens one.
class MdiAreaTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window.resize(400, 300);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        document = new ButtonRow;
        sub = window.addSubWindow(document);
        document->show();
        settle();
        ASSERT_GT(document->minimumSizeHint().width(), window.mdiArea()->viewport()->width())
            << "the document must not fit the window";
    }

    /// Layouts settle in a few turns of the event loop (each may post the next).
    static void settle()
    {
        for (int turn = 0; turn < 5; ++turn)
            QApplication::processEvents();
    }

    /// The buttons narrower than their text needs, by text.
    QStringList squeezedButtons() const
    {
        QStringList squeezed;
        for (QPushButton* button : document->findChildren<QPushButton*>())
            if (button->width() < button->sizeHint().width())
                squeezed << button->text();
        return squeezed;
    }

    MdiMainWindow window;
    ButtonRow* document = nullptr;  // owned by its sub-window
    QMdiSubWindow* sub = nullptr;
};

TEST_F(MdiAreaTest, aMaximizedDocumentKeepsItsMinimumSizeAndTheAreaScrolls)
{
    ASSERT_TRUE(sub->isMaximized()) << "the tabbed area shows its documents maximized";
    EXPECT_EQ(QStringList(), squeezedButtons());
    EXPECT_GE(document->width(), document->minimumSizeHint().width());
    QScrollBar* bar = window.mdiArea()->horizontalScrollBar();
    EXPECT_TRUE(bar->isVisible());
    EXPECT_GE(bar->maximum(), sub->width() - window.mdiArea()->viewport()->width());
    EXPECT_EQ(QSize(400, 300), window.size()) << "the window keeps its size";
}

// A longer text (as after a switch of the interface language) widens the
// document while it is open.
TEST_F(MdiAreaTest, aDocumentThatGrowsWhileOpenKeepsItsNewMinimumSize)
{
    const int before = sub->width();
    document->last->setText("Write All Channels of the Gateway Now");
    settle();
    EXPECT_GT(sub->width(), before);
    EXPECT_EQ(QStringList(), squeezedButtons());
}

} // namespace
} // namespace mek
