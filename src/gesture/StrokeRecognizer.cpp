/*
 * Collects the points of one stroke and, when it finishes, compares its horizontal and vertical
 * segments with the definitions. Calls must come as begin, add, finish: points added before a
 * begin are ignored, and finishing clears them for the next stroke. Matching runs inside
 * finishStroke, so a callback is invoked before that returns. At most one callback is invoked per
 * stroke, and its pointer must still be valid then.
 */
#include "gesture/StrokeRecognizer.h"

#include <cstdlib>

namespace Gesture {

namespace {

// Segments lie on one axis, so the non-zero coordinate alone gives the length.
int length(const StrokeRecognizer::Point& segment)
{
    return segment.x != 0 ? std::abs(segment.x) : std::abs(segment.y);
}

bool sameSign(int a, int b)
{
    return (a > 0 && b > 0) || (a < 0 && b < 0);
}

bool directionMatches(GestureDirection direction, const StrokeRecognizer::Point& segment)
{
    switch (direction)
    {
    case Up: return segment.y < 0;
    case Down: return segment.y > 0;
    case Left: return segment.x < 0;
    case Right: return segment.x > 0;
    case Horizontal: return segment.x != 0;
    case Vertical: return segment.y != 0;
    // Unmatched ends up here, so a definition containing it never fits real segments and is left
    // to the fallback in matchStroke.
    default: return false;
    }
}

} // namespace

StrokeRecognizer::StrokeRecognizer(int minimumMovement, double matchRatio)
    : _minMoveSquared(minimumMovement * minimumMovement)
    , _matchRatio(matchRatio)
{
}

void StrokeRecognizer::addDefinition(const DirectionList& directions, MouseGestureCallback* callback)
{
    _definitions.push_back({directions, callback});
}

void StrokeRecognizer::beginStroke(int x, int y)
{
    _points.assign(1, Point{x, y});
}

void StrokeRecognizer::addStrokePoint(int x, int y)
{
    if (_points.empty())
        return;
    const int dx = x - _points.back().x;
    const int dy = y - _points.back().y;
    // Compares squares to avoid a root: with a minimum of 5, a step of (3, 4) gives 25 and is
    // kept, (4, 2) gives 20 and is not. Distance counts from the last kept point, so slow movement
    // still adds up.
    if (dx * dx + dy * dy >= _minMoveSquared)
        _points.push_back({x, y});
}

void StrokeRecognizer::finishStroke(int x, int y)
{
    // The end point counts even below the minimum distance. A click without movement leaves a
    // single point and calls nothing, not even Unmatched.
    if (!_points.empty() && (_points.back().x != x || _points.back().y != y))
        _points.push_back({x, y});
    if (_points.size() > 1)
        matchStroke();
    _points.clear();
}

StrokeRecognizer::Segments StrokeRecognizer::mergeSegments(const Segments& moves)
{
    Segments result;
    if (moves.empty())
        return result;
    Point running = moves.front();
    for (size_t i = 1; i < moves.size(); ++i)
    {
        const Point& move = moves[i];
        if (move.x != 0 && sameSign(move.x, running.x))
            running.x += move.x;
        else if (move.y != 0 && sameSign(move.y, running.y))
            running.y += move.y;
        else
        {
            result.push_back(running);
            running = move;
        }
    }
    if (running.x != 0 || running.y != 0)
        result.push_back(running);
    return result;
}

bool StrokeRecognizer::matches(const DirectionList& directions, const Segments& segments) const
{
    if (directions.size() != segments.size())
        return false;
    auto segment = segments.begin();
    for (GestureDirection direction : directions)
        if (!directionMatches(direction, *segment++))
            return false;
    return true;
}

void StrokeRecognizer::matchStroke()
{
    Segments moves;
    for (size_t i = 1; i < _points.size(); ++i)
    {
        const int dx = _points[i].x - _points[i - 1].x;
        const int dy = _points[i].y - _points[i - 1].y;
        // Keeps the larger component; a tie counts as vertical, so (5, 5) becomes (0, 5).
        moves.push_back(std::abs(dx) > std::abs(dy) ? Point{dx, 0} : Point{0, dy});
    }
    Segments segments = mergeSegments(moves);
    int total = 0;
    for (const Point& segment : segments)
        total += length(segment);

    while (!segments.empty())
    {
        int sum = 0;
        for (const Point& segment : segments)
            sum += length(segment);
        // The total stays that of the whole stroke. With ratio 0.9, right 60, up 5, right 35 gives
        // 100: if no definition fits, up is dropped, the rest merges to right 95, and 95 > 90
        // allows another try.
        if (sum <= total * _matchRatio)
            break;
        for (const StrokeDefinition& definition : _definitions)
        {
            if (matches(definition.directions, segments))
            {
                definition.callback->invoke();
                return;
            }
        }
        // Of equally short segments the earliest goes, since the comparison is strict.
        size_t shortest = 0;
        for (size_t i = 1; i < segments.size(); ++i)
        {
            const long long a = 1LL * segments[i].x * segments[i].x + 1LL * segments[i].y * segments[i].y;
            const long long b = 1LL * segments[shortest].x * segments[shortest].x
                                + 1LL * segments[shortest].y * segments[shortest].y;
            if (a < b)
                shortest = i;
        }
        segments.erase(segments.begin() + static_cast<long>(shortest));
        // The removed segment's neighbours may now point the same way and must count as one
        // direction.
        segments = mergeSegments(segments);
    }
    for (const StrokeDefinition& definition : _definitions)
    {
        if (definition.directions.size() == 1 && definition.directions.front() == Unmatched)
        {
            definition.callback->invoke();
            return;
        }
    }
}

} // namespace Gesture
