#ifndef Solvane_VyxMouseGestureFilter_INCLUDED
#define Solvane_VyxMouseGestureFilter_INCLUDED

#include "gesture/GestureCallbackToSignal.h"
#include "gesture/StrokeRecognizer.h"

#include <QObject>

#include <list>
#include <memory>

class VyxMouseGesture;

/// Event filter that records strokes drawn with one mouse button held down
/// over the watched widget and fires the registered gestures they match
/// (minimum movement 5 pixels, match ratio 0.9). The stroke's mouse events
/// are consumed.
class VyxMouseGestureFilter : public QObject
{
public:
    VyxMouseGestureFilter(Qt::MouseButton button, QObject* parent = nullptr);
    ~VyxMouseGestureFilter() override;

    /// Gestures are tried in registration order; the gesture is not owned.
    void registerGesture(VyxMouseGesture* gesture);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Qt::MouseButton _button;
    bool _strokeActive = false;
    Gesture::StrokeRecognizer _recognizer;
    std::list<VyxMouseGesture*> _gestures;                          // not owned
    std::list<std::unique_ptr<GestureCallbackToSignal>> _bridges;  // stable addresses
};

#endif
