/*
 * Feeds one button's press, moves and release to the recogniser as the points of a stroke. The
 * release finishes the stroke, and a matching gesture is signalled through its bridge while the
 * event is still being handled. Moves outside a stroke and other buttons' events go on to the base
 * class.
 */
#include "gesture/VyxMouseGestureFilter.h"

#include "gesture/VyxMouseGesture.h"

#include <QMouseEvent>

VyxMouseGestureFilter::VyxMouseGestureFilter(Qt::MouseButton button, QObject* parent)
    : QObject(parent)
    , _button(button)
    , _recognizer(5, 0.9)
{
}

VyxMouseGestureFilter::~VyxMouseGestureFilter() = default;

void VyxMouseGestureFilter::registerGesture(VyxMouseGesture* gesture)
{
    _gestures.push_back(gesture);
    // The recogniser stores just a raw pointer to the bridge, so the list has to keep the bridge
    // alive.
    _bridges.push_back(std::make_unique<GestureCallbackToSignal>(gesture));
    _recognizer.addDefinition(gesture->directionList(), _bridges.back().get());
}

bool VyxMouseGestureFilter::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type())
    {
    case QEvent::MouseButtonPress:
    {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != _button)
            break;
        _recognizer.beginStroke(mouse->pos().x(), mouse->pos().y());
        _strokeActive = true;
        return true;
    }
    case QEvent::MouseMove:
    {
        if (!_strokeActive)
            break;
        auto* mouse = static_cast<QMouseEvent*>(event);
        _recognizer.addStrokePoint(mouse->pos().x(), mouse->pos().y());
        return true;
    }
    case QEvent::MouseButtonRelease:
    {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != _button || !_strokeActive)
            break;
        // Cleared before finishing, so the filter is already idle when code connected to the
        // gesture runs.
        _strokeActive = false;
        _recognizer.finishStroke(mouse->pos().x(), mouse->pos().y());
        return true;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
