/*
 * Tests a fixed six-byte value: its construction, its increment as a big-endian number and its
 * ordering. Wrong sizes are rejected with a RangeException, so an object that exists holds six
 * bytes.
 */
#include "knx/SixByteArray.h"

#include <Poco/Exception.h>

#include <gtest/gtest.h>

using lumora::knx::SixByteArray;
using Bytes = std::vector<uint8_t>;

TEST(SixByteArrayTest, needsExactlySixBytesFromAVectorAndAtLeastSixFromAPointer)
{
    for (std::size_t size : {5u, 7u})
    {
        try
        {
            SixByteArray value(Bytes(size, 1));
            FAIL() << size;
        }
        catch (const Poco::RangeException& e)
        {
            EXPECT_EQ("Expected 6 bytes", e.message());
        }
    }
    const Bytes eight = {1, 2, 3, 4, 5, 6, 7, 8};
    // The pointer form copies the first six bytes and ignores the rest, while a vector of seven is
    // refused.
    EXPECT_EQ((Bytes{1, 2, 3, 4, 5, 6}), SixByteArray(eight.data(), eight.size()).toVector());
    EXPECT_THROW(SixByteArray(eight.data(), 5), Poco::RangeException);
    EXPECT_THROW(SixByteArray(nullptr, 6), Poco::RangeException);
    EXPECT_EQ(Bytes(6, 0), SixByteArray().toVector());
}

TEST(SixByteArrayTest, incrementsAsA48BitNumber)
{
    SixByteArray value(Bytes{0, 0, 0, 0, 0, 0xFF});
    // The last byte overflows from 0xFF to 0 and carries into the one before it.
    EXPECT_EQ((Bytes{0, 0, 0, 0, 1, 0}), (++value).toVector());
    SixByteArray last(Bytes(6, 0xFF));
    // The largest value wraps to zero without an error.
    EXPECT_EQ(Bytes(6, 0), (++last).toVector());
}

TEST(SixByteArrayTest, comparesByteWiseFromTheFirstByte)
{
    // All later bytes are larger than those of the other value, so only the first byte can decide.
    const SixByteArray low(Bytes{0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    const SixByteArray high(Bytes{0x01, 0x00, 0x00, 0x00, 0x00, 0x00});
    EXPECT_TRUE(low < high);
    EXPECT_FALSE(high < low);
    SixByteArray copy = low;
    EXPECT_TRUE(copy == low);
    copy = high;
    EXPECT_EQ(high.toVector(), copy.toVector());
}
