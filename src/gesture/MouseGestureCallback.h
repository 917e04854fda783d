#ifndef Solvane_Gesture_MouseGestureCallback_INCLUDED
#define Solvane_Gesture_MouseGestureCallback_INCLUDED

namespace Gesture {

/// Called when the gesture it stands for is recognised.
class MouseGestureCallback
{
public:
    virtual ~MouseGestureCallback() = default;
    virtual void invoke() = 0;
};

} // namespace Gesture

#endif
