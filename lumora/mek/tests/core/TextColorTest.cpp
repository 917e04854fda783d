/*
 * Checks that a background colour's luminance is truncated to an integer, and that white text is
 * chosen for values below 186.
 */
#include "core/TextColor.h"

#include <gtest/gtest.h>

namespace mek {
namespace {

TEST(TextColor, luminanceOfTheCommentAndFilterColours)
{
    EXPECT_EQ(142u, textColorFor(QColor("tomato")));
    EXPECT_EQ(173u, textColorFor(QColor("orange")));
    // 168.999...: truncated, not rounded.
    EXPECT_EQ(168u, textColorFor(QColor("darkgray")));
    EXPECT_EQ(225u, textColorFor(QColor(255, 255, 0)));
}

TEST(TextColor, whiteTextOnlyBelowTheThreshold)
{
    EXPECT_EQ(QVariant(QColor(Qt::white)), textColorOn(QColor("midnightblue")));
    EXPECT_EQ(QVariant(QColor(Qt::white)), textColorOn(QColor(186, 185, 185))); // 185
    // At 186 the result is an invalid QVariant, meaning no white text, whereas 185 above still
    // gets white.
    EXPECT_FALSE(textColorOn(QColor(186, 186, 186)).isValid());
    EXPECT_FALSE(textColorOn(QColor(255, 255, 0)).isValid());
}

} // namespace
} // namespace mek
