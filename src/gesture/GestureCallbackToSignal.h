#ifndef Solvane_GestureCallbackToSignal_INCLUDED
#define Solvane_GestureCallbackToSignal_INCLUDED

#include "gesture/MouseGestureCallback.h"

class VyxMouseGesture;

/// Turns the recogniser's callback into the gesture's gestured() signal.
class GestureCallbackToSignal : public Gesture::MouseGestureCallback
{
public:
    explicit GestureCallbackToSignal(VyxMouseGesture* gesture);
    void invoke() override;

private:
    VyxMouseGesture* _gesture;  // not owned
};

#endif
