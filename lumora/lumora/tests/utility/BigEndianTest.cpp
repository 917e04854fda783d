/*
 * Checks reading 32-bit words from a byte buffer and writing them back, most significant byte
 * first. Reads beyond the buffer go through one helper, which expects a Poco exception with a
 * fixed message and code.
 */
#include "utility/BigEndian.h"

#include <Poco/Exception.h>

#include <gtest/gtest.h>

#include <limits>

namespace u = lumora::utility;

namespace {

// The index counts words, not bytes: word 1 is bytes 4 to 7, so a size of 7 is one byte short.
void expectOverrun(const uint8_t* data, std::size_t size, std::size_t index)
{
    try
    {
        u::getUInt32BigEndian(data, size, index);
        ADD_FAILURE() << "read word " << index << " of " << size << " bytes";
    }
    catch (const Poco::Exception& e)
    {
        EXPECT_EQ("Buffer Overrun", e.message());
        EXPECT_EQ(0, e.code());
    }
}

} // namespace

TEST(BigEndianTest, readsWordsMostSignificantByteFirst)
{
    const uint8_t bytes[] = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0};
    EXPECT_EQ(0x12345678u, u::getUInt32BigEndian(bytes, 8, 0));
    EXPECT_EQ(0x9ABCDEF0u, u::getUInt32BigEndian(bytes, 8, 1));
    expectOverrun(bytes, 8, 2);
    expectOverrun(bytes, 7, 1);
    expectOverrun(bytes, 3, 0);
    expectOverrun(bytes, 0, 0);
}

TEST(BigEndianTest, hugeIndexThrowsInsteadOfWrapping)
{
    // 4 * index + 4 wraps to a small number for these indexes; the read
    // would land far outside the buffer.
    const uint8_t bytes[8] = {};
    const std::size_t max = std::numeric_limits<std::size_t>::max();
    // With a 64-bit size_t, 4 * index + 4 wraps to 0 for max and max / 4, and to 4 for max / 4 +
    // 1.
    expectOverrun(bytes, 8, max);
    expectOverrun(bytes, 8, max / 4);
    expectOverrun(bytes, 8, max / 4 + 1);
    // Even the largest size is one byte too small for this word; the array has only 8 bytes, so
    // the throw must come before the read.
    expectOverrun(bytes, max, max / 4);
}

TEST(BigEndianTest, writesFourBytesMostSignificantFirst)
{
    EXPECT_EQ((std::vector<uint8_t>{0x12, 0x34, 0x56, 0x78}), u::toBigEndianBytes(0x12345678));
    EXPECT_EQ((std::vector<uint8_t>{0, 0, 0, 0}), u::toBigEndianBytes(0));
    const std::vector<uint8_t> bytes = u::toBigEndianBytes(0xCAFEBABE);
    EXPECT_EQ(0xCAFEBABEu, u::getUInt32BigEndian(bytes.data(), bytes.size(), 0));
}
