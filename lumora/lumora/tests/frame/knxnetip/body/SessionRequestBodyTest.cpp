/*
 * Builds a session request, which starts as an 8-byte endpoint preset to TCP and grows to 40 bytes
 * when the 32-byte public key is set behind it.
 */
#include "frame/knxnetip/body/SessionRequestBody.h"

#include "support/FrameDescriptionChecks.h"

#include <gtest/gtest.h>

using namespace lumora::frame;
using namespace lumora::frame::knxnetip;
using lumora::test::hexBytes;

TEST(SessionRequestBodyTest, tcpHpaiThenPublicKey)
{
    SessionRequestBody body;
    EXPECT_EQ(hexBytes("08 02 00 00 00 00 00 00"), body.getVector());
    const std::vector<uint8_t> key(32, 0x5A);
    body.setPublicKey(key);
    ASSERT_EQ(40u, body.size());
    EXPECT_EQ(hexBytes("08 02 00 00 00 00 00 00"), body.getVector(0, 8));
    EXPECT_EQ(key, body.getVector(8));
}
