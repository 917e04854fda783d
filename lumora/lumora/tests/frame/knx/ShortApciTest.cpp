/*
 * Pins down which 10-bit APCI values isShortApci accepts, first at the edges of its ranges and
 * then with higher bits set.
 */
#include "frame/knx/ShortApci.h"

#include <gtest/gtest.h>

namespace fk = lumora::frame::knx;

// The values come in pairs on either side of an edge: 0x0BF is short and 0x0C0 is not, and 0x187
// and 0x1C7 are the last short values before 0x188 and 0x1C8.
TEST(ShortApciTest, rangeEdges)
{
    EXPECT_TRUE(fk::isShortApci(0x080));
    EXPECT_TRUE(fk::isShortApci(0x0BF));
    EXPECT_FALSE(fk::isShortApci(0x0C0));
    EXPECT_TRUE(fk::isShortApci(0x187));
    EXPECT_FALSE(fk::isShortApci(0x188));
    EXPECT_TRUE(fk::isShortApci(0x1C7));
    EXPECT_FALSE(fk::isShortApci(0x1C8));
    EXPECT_FALSE(fk::isShortApci(0x000));
    EXPECT_FALSE(fk::isShortApci(0x03F));
    EXPECT_TRUE(fk::isShortApci(0x040));
    EXPECT_FALSE(fk::isShortApci(0x100));
    EXPECT_FALSE(fk::isShortApci(0x140));
    EXPECT_FALSE(fk::isShortApci(0x17F));
    EXPECT_TRUE(fk::isShortApci(0x200));
    EXPECT_TRUE(fk::isShortApci(0x2BF));
    EXPECT_FALSE(fk::isShortApci(0x2C0));
    EXPECT_FALSE(fk::isShortApci(0x2FF));
    EXPECT_TRUE(fk::isShortApci(0x300));
    EXPECT_TRUE(fk::isShortApci(0x37F));
    EXPECT_FALSE(fk::isShortApci(0x380));
    EXPECT_FALSE(fk::isShortApci(0x3C0));
    EXPECT_FALSE(fk::isShortApci(0x3FF));
}

TEST(ShortApciTest, bitsAboveBitNineAreIgnored)
{
    // Runs through all 1024 APCI values; 0xFC00 sets bits 10 to 15 together. ASSERT ends the test
    // at the first mismatch, so a broken mask does not report thousands of failures.
    for (unsigned apci = 0; apci < 0x400; ++apci)
        for (unsigned high : {0x400u, 0x800u, 0xFC00u})
            ASSERT_EQ(fk::isShortApci(static_cast<uint16_t>(apci)), fk::isShortApci(static_cast<uint16_t>(apci | high)))
                << apci << " " << high;
}
