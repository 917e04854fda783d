/*
 * Slides a stack from one page to another by animating both pages' positions together. The public
 * slots settle a target page and a direction, slideToWidget puts the arriving page just outside
 * the frame and starts the animations, and animationDoneSlot makes it current and restores the
 * leaving page. The indexes and position saved at the start serve that last step, and _animating
 * turns away requests in between.
 */
#include "SlidingStackedWidget.h"

#include <QDebug>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>

SlidingStackedWidget::SlidingStackedWidget(QWidget* parent)
    : QStackedWidget(parent)
{
    if (!parent)
        qDebug() << "ATTENTION: untested mainwindow case !";
}

SlidingStackedWidget::~SlidingStackedWidget() = default;

void SlidingStackedWidget::setSpeed(int speed) { _speed = speed; }
void SlidingStackedWidget::setAnimation(QEasingCurve::Type animationtype) { _animationType = animationtype; }
void SlidingStackedWidget::setVerticalMode(bool vertical) { _vertical = vertical; }
void SlidingStackedWidget::setWrap(bool wrap) { _wrap = wrap; }

void SlidingStackedWidget::slideInNext()
{
    if (_wrap || currentIndex() < count() - 1)
        slideInIdx(currentIndex() + 1);
}

void SlidingStackedWidget::slideInPrev()
{
    if (_wrap || currentIndex() > 0)
        slideInIdx(currentIndex() - 1);
}

void SlidingStackedWidget::slideInIdx(int idx, t_direction direction)
{
    // Without pages there is nothing to slide to (and no index to wrap).
    if (count() == 0)
        return;
    if (idx > count() - 1)
    {
        // Past the end the direction is set here, overriding the caller's: with 3 pages index 3
        // becomes 0, which Automatic would show as a step back.
        direction = _vertical ? TopToBottom : RightToLeft;
        idx = idx % count();
    }
    else if (idx < 0)
    {
        direction = _vertical ? BottomToTop : LeftToRight;
        // C++ keeps the sign in %, so count() is added: with 3 pages, -1 % 3 is -1, plus 3 is 2,
        // the last page.
        idx = ((idx % count()) + count()) % count();
    }
    slideToWidget(widget(idx), direction);
}

void SlidingStackedWidget::slideToWidget(QWidget* page, t_direction direction)
{
    if (_animating)
        return;
    _animating = true;
    const int now = currentIndex();
    const int next = indexOf(page);
    if (now == next)
    {
        _animating = false;
        return;
    }
    if (direction == Automatic)
    {
        if (next > now)
            direction = _vertical ? TopToBottom : RightToLeft;
        else
            direction = _vertical ? BottomToTop : LeftToRight;
    }

    const int width = frameRect().width();
    const int height = frameRect().height();
    QWidget* leaving = widget(now);
    page->setGeometry(0, 0, width, height);

    QPoint offset;
    switch (direction)
    {
    case LeftToRight: offset = QPoint(width, 0); break;
    case RightToLeft: offset = QPoint(-width, 0); break;
    case TopToBottom: offset = QPoint(0, height); break;
    case BottomToTop: offset = QPoint(0, -height); break;
    default: break;
    }

    const QPoint pnext = page->pos();
    _leavingPos = leaving->pos();
    // With a width of 400, RightToLeft gives the offset (-400, 0): the page starts at (400, 0) and
    // moves to (0, 0), while a leaving page at (0, 0) goes to (-400, 0).
    page->move(pnext - offset);
    page->show();
    page->raise();

    // The group owns both animations and deletes itself when it has stopped.
    auto* group = new QParallelAnimationGroup(this);
    auto* out = new QPropertyAnimation(leaving, "pos");
    out->setDuration(_speed);
    out->setEasingCurve(_animationType);
    out->setStartValue(_leavingPos);
    out->setEndValue(_leavingPos + offset);
    auto* in = new QPropertyAnimation(page, "pos");
    in->setDuration(_speed);
    in->setEasingCurve(_animationType);
    in->setStartValue(pnext - offset);
    in->setEndValue(pnext);
    group->addAnimation(out);
    group->addAnimation(in);
    connect(group, &QParallelAnimationGroup::finished, this, &SlidingStackedWidget::animationDoneSlot);
    _leavingIndex = now;
    _arrivingIndex = next;
    group->start(QAbstractAnimation::DeleteWhenStopped);
}

void SlidingStackedWidget::animationDoneSlot()
{
    setCurrentIndex(_arrivingIndex);
    if (QWidget* leaving = widget(_leavingIndex))
    {
        leaving->hide();
        leaving->move(_leavingPos);
    }
    // Cleared before the signal, so that a slot connected to animationFinished() can start the
    // next slide at once.
    _animating = false;
    emit animationFinished();
}
