#ifndef Solvane_SlidingStackedWidget_INCLUDED
#define Solvane_SlidingStackedWidget_INCLUDED

#include <QEasingCurve>
#include <QPoint>
#include <QStackedWidget>

/// A stacked widget that changes pages with an animation: the leaving page
/// slides out while the arriving one slides in from the opposite side.
/// Requests while a slide runs are ignored; the current index changes when
/// the slide ends (animationFinished()). GUI thread only.
class SlidingStackedWidget : public QStackedWidget
{
    Q_OBJECT

public:
    enum t_direction
    {
        LeftToRight = 0,
        RightToLeft = 1,
        TopToBottom = 2,
        BottomToTop = 3,
        Automatic = 4
    };

    explicit SlidingStackedWidget(QWidget* parent = nullptr);
    ~SlidingStackedWidget() override;

    bool isAnimating() const { return _animating; }
    int speed() const { return _speed; }

public slots:
    void setSpeed(int speed);
    void setAnimation(QEasingCurve::Type animationtype);
    void setVerticalMode(bool vertical = true);
    void setWrap(bool wrap);
    void slideInNext();
    void slideInPrev();
    void slideInIdx(int idx, t_direction direction = Automatic);
    void animationDoneSlot();

signals:
    void animationFinished();

private:
    void slideToWidget(QWidget* page, t_direction direction);

    int _speed = 500;
    QEasingCurve::Type _animationType = QEasingCurve::OutBack;
    bool _vertical = false;
    bool _wrap = false;
    int _leavingIndex = 0;
    int _arrivingIndex = 0;
    QPoint _leavingPos;
    bool _animating = false;
};

#endif
