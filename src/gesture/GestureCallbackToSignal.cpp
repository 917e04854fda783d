/*
 * Passes a recognised stroke on to its gesture, which must still exist then.
 */
#include "gesture/GestureCallbackToSignal.h"

#include "gesture/VyxMouseGesture.h"

GestureCallbackToSignal::GestureCallbackToSignal(VyxMouseGesture* gesture)
    : _gesture(gesture)
{
}

void GestureCallbackToSignal::invoke()
{
    _gesture->emitGestured();
}
