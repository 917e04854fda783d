/*
 * Exercises page changes of SlidingStackedWidget on a stack of five pages, starting at index 0,
 * and on an empty one. A slide request only starts an animation, so a test either reads the state
 * straight afterwards or runs the event loop through slideEnds() until the slide is over.
 */
#include "SlidingStackedWidget.h"

#include <QLabel>
#include <QSignalSpy>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

class SlidingStackedWidgetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        stack = new SlidingStackedWidget(&window);
        stack->resize(200, 100);
        for (int i = 0; i < 5; ++i)
            stack->addWidget(new QLabel(QString::number(i)));
        stack->setSpeed(20);
        window.show();
    }

    /// Waits (bounded) for the running slide to end; false when none ended.
    bool slideEnds()
    {
        // The spy sees only signals emitted after its creation, so call this before any events run
        // once the slide has started.
        QSignalSpy spy(stack, &SlidingStackedWidget::animationFinished);
        return spy.wait(2000);
    }

    QWidget window;
    SlidingStackedWidget* stack = nullptr;
};

TEST_F(SlidingStackedWidgetTest, NextOnTheLastPageNeedsWrap)
{
    stack->setCurrentIndex(4);
    stack->slideInNext();
    EXPECT_FALSE(stack->isAnimating());
    stack->setWrap(true);
    stack->slideInNext();
    ASSERT_TRUE(slideEnds());
    EXPECT_EQ(stack->currentIndex(), 0);
}

TEST_F(SlidingStackedWidgetTest, TheCurrentIndexChangesNothing)
{
    stack->slideInIdx(0);
    EXPECT_FALSE(stack->isAnimating());
    EXPECT_EQ(stack->currentIndex(), 0);
}

TEST_F(SlidingStackedWidgetTest, RequestsDuringASlideAreIgnored)
{
    stack->slideInNext();
    // Two steps from page 0 would lead to page 2; this one is dropped while the first runs, so the
    // stack ends on 1.
    stack->slideInNext();
    ASSERT_TRUE(slideEnds());
    EXPECT_EQ(stack->currentIndex(), 1);
    EXPECT_FALSE(stack->isAnimating());
}

TEST_F(SlidingStackedWidgetTest, MinusOneGoesToTheLastPageWithoutWrap)
{
    stack->slideInIdx(-1);
    EXPECT_TRUE(stack->isAnimating());
    EXPECT_EQ(stack->currentIndex(), 0);  // changes only when the slide ends
    ASSERT_TRUE(slideEnds());
    EXPECT_EQ(stack->currentIndex(), 4);
    EXPECT_TRUE(stack->widget(0)->isHidden());
    EXPECT_EQ(stack->widget(0)->pos(), QPoint(0, 0));
}

TEST_F(SlidingStackedWidgetTest, VerticalForwardComesFromAbove)
{
    stack->setVerticalMode();
    stack->setSpeed(2000);
    stack->slideInNext();
    EXPECT_LT(stack->widget(1)->pos().y(), 0);
    EXPECT_EQ(stack->widget(1)->pos().x(), 0);
}

TEST(SlidingStackedWidgetEmptyTest, OutOfRangeWithoutPagesDoesNothing)
{
    QWidget window;
    // Declared after window, so it is destroyed first and leaves the window's child list before
    // the window deletes its children.
    SlidingStackedWidget stack(&window);
    stack.slideInIdx(3);
    stack.slideInIdx(-1);
    stack.slideInNext();
    EXPECT_FALSE(stack.isAnimating());
}

} // namespace
