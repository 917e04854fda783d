#ifndef Solvane_Gesture_StrokeRecognizer_INCLUDED
#define Solvane_Gesture_StrokeRecognizer_INCLUDED

// Mouse gestures, three layers:
//   VyxMouseGestureFilter  Qt event filter: press/move/release of one button -> stroke points
//   GestureCallbackToSignal bridge: a recognised gesture -> VyxMouseGesture::gestured()
//   Gesture::StrokeRecognizer (no Qt): points -> axis-aligned segments -> first matching definition
// The filter owns the recogniser and the bridges; gestures are usually the filter's children.
// GUI thread only.

#include "gesture/MouseGestureCallback.h"

#include <list>
#include <vector>

enum GestureDirection
{
    Up = 0,
    Down = 1,
    Left = 2,
    Right = 3,
    Horizontal = 4,
    Vertical = 5,
    Unmatched = 6
};

using DirectionList = std::list<GestureDirection>;

namespace Gesture {

/// Reduces a stroke to axis-aligned segments, drops the shortest detours while
/// more than matchRatio of the stroke's length remains, and calls the first
/// definition whose directions match segment for segment; otherwise the first
/// definition made of the single direction Unmatched.
class StrokeRecognizer
{
public:
    struct Point
    {
        int x;
        int y;
    };
    using Segments = std::vector<Point>;

    StrokeRecognizer(int minimumMovement, double matchRatio);

    void addDefinition(const DirectionList& directions, MouseGestureCallback* callback);
    void beginStroke(int x, int y);
    void addStrokePoint(int x, int y);
    void finishStroke(int x, int y);

    /// Consecutive moves in the same direction joined into one segment.
    static Segments mergeSegments(const Segments& moves);

private:
    struct StrokeDefinition
    {
        DirectionList directions;
        MouseGestureCallback* callback;  // not owned
    };

    void matchStroke();
    bool matches(const DirectionList& directions, const Segments& segments) const;

    std::vector<Point> _points;
    std::vector<StrokeDefinition> _definitions;
    int _minMoveSquared;
    double _matchRatio;
};

} // namespace Gesture

#endif
