/*
 * Checks that a byte read succeeds below the given length and otherwise throws with a fixed
 * message and code.
 */
#include "knxsecurity/CheckedByteReader.h"

#include <Poco/Exception.h>

#include <gtest/gtest.h>

#include <limits>

using lumora::utility::checkedByteAt;

namespace {

void expectOverrun(const uint8_t* data, uint32_t length, uint32_t index)
{
    try
    {
        checkedByteAt(data, length, index);
        FAIL() << "index " << index << " of " << length << " was read";
    }
    catch (const Poco::Exception& e)
    {
        EXPECT_EQ("Buffer Overrun", e.message());
        EXPECT_EQ(0, e.code());
    }
}

} // namespace

TEST(CheckedByteReaderTest, readsEveryIndexBelowTheLength)
{
    const uint8_t bytes[] = {0x11, 0x22, 0x33, 0x44};
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(bytes[i], checkedByteAt(bytes, 4, i));
}

TEST(CheckedByteReaderTest, refusesIndicesAtOrPastTheLength)
{
    const uint8_t bytes[] = {0x11, 0x22, 0x33, 0x44};
    expectOverrun(bytes, 4, 4);
    // The largest index catches a bounds check written as index + 1 <= length, where the sum would
    // wrap to 0 and pass.
    expectOverrun(bytes, 4, std::numeric_limits<uint32_t>::max());
    // With length 0 even index 0 is refused.
    expectOverrun(bytes, 0, 0);
    expectOverrun(bytes, 3, 3); // a shorter claimed length wins over the real array
}
