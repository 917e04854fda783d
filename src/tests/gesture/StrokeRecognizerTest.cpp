/*
 * Feeds strokes to the recognizer as plain coordinates, without a window, and counts which
 * callbacks run. Each table row gives a path and the one callback expected to fire, so a case that
 * wakes a second gesture fails as well. A separate test calls the merging step directly.
 */
#include "gesture/StrokeRecognizer.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

struct CountingCallback : Gesture::MouseGestureCallback
{
    int calls = 0;
    void invoke() override { ++calls; }
};

struct StrokeCase
{
    std::string name;
    std::vector<std::pair<int, int>> points;  // start, moves..., end
    std::string fired;                        // "right", "rightDown", "unmatched" or "" (nothing)
};

// Found by GoogleTest through argument lookup, so a failure message shows the case's name.
void PrintTo(const StrokeCase& c, std::ostream* os)
{
    *os << c.name;
}

class StrokeRecognizerTest : public ::testing::TestWithParam<StrokeCase>
{
};

TEST_P(StrokeRecognizerTest, FiresTheFirstMatchingGesture)
{
    const StrokeCase& c = GetParam();
    Gesture::StrokeRecognizer recognizer(5, 0.9);
    CountingCallback right, rightAgain, left, rightDown, unmatched;
    recognizer.addDefinition({Right}, &right);
    // Same directions as the definition before it: its count must stay 0, which proves that the
    // earlier definition wins and the search ends there.
    recognizer.addDefinition({Right}, &rightAgain);
    recognizer.addDefinition({Left}, &left);
    // Right and then Down is merely a prefix of this, so such a stroke must end as unmatched.
    recognizer.addDefinition({Right, Down, Left}, &rightDown);
    recognizer.addDefinition({Unmatched}, &unmatched);

    recognizer.beginStroke(c.points.front().first, c.points.front().second);
    // Stops before the last point, which goes to finishStroke; a two-point case adds no moves.
    for (size_t i = 1; i + 1 < c.points.size(); ++i)
        recognizer.addStrokePoint(c.points[i].first, c.points[i].second);
    recognizer.finishStroke(c.points.back().first, c.points.back().second);

    EXPECT_EQ(right.calls, c.fired == "right" ? 1 : 0);
    EXPECT_EQ(rightAgain.calls, 0);
    EXPECT_EQ(left.calls, c.fired == "left" ? 1 : 0);
    EXPECT_EQ(rightDown.calls, c.fired == "rightDown" ? 1 : 0);
    EXPECT_EQ(unmatched.calls, c.fired == "unmatched" ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Strokes, StrokeRecognizerTest,
    ::testing::Values(
        StrokeCase{"ClickIsNoStroke", {{10, 10}, {10, 10}}, ""},
        StrokeCase{"ThreeMovesRightAreOneSegment", {{0, 0}, {20, 0}, {32, 0}, {40, 0}}, "right"},
        StrokeCase{"SmallDetourIsDropped", {{0, 0}, {100, 0}, {100, -6}, {200, -6}}, "right"},
        StrokeCase{"RightThenDownMatchesNothing", {{0, 0}, {50, 0}, {50, 50}}, "unmatched"},
        StrokeCase{"JitterAddsNothing", {{0, 0}, {-3, 2}, {-2, -2}, {-60, 1}}, "left"},
        StrokeCase{"TieCountsAsVertical", {{0, 0}, {30, 30}}, "unmatched"},
        StrokeCase{"ThreeDirections", {{0, 0}, {80, 0}, {80, 80}, {0, 80}}, "rightDown"}),
    [](const ::testing::TestParamInfo<StrokeCase>& info) { return info.param.name; });

TEST(StrokeMergeTest, OppositeMovesStaySeparate)
{
    const auto merged = Gesture::StrokeRecognizer::mergeSegments({{10, 0}, {-5, 0}, {0, 4}, {0, 6}});
    ASSERT_EQ(merged.size(), 3u);
    // The two downward moves join, 4 + 6 = 10, while 10 and -5 stay apart.
    EXPECT_EQ(merged[2].y, 10);
}

} // namespace
