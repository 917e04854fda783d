/*
 * Builds and reads tunneling feature bodies: a 4-byte connection header, a feature id, a return
 * code and a value of variable length. Header length and field offsets are checked on access, so a
 * body that is too short can still be constructed.
 */
#include "frame/knxnetip/body/TunnelingFeatureBody.h"

#include "support/FrameDescriptionChecks.h"

#include <gtest/gtest.h>

using namespace lumora::frame;
using namespace lumora::frame::knxnetip;
using lumora::test::hexBytes;

TEST(TunnelingFeatureBodyTest, buildsAndReadsFeature)
{
    TunnelingFeatureBody body;
    EXPECT_EQ(hexBytes("04 00 00 00 00 00"), body.getVector());
    EXPECT_TRUE(body.getFeatureValue().empty());
    body.getConnectionHeader().setCommunicationChannelId(7);
    body.setFeatureId(3);
    body.setFeatureValue({0x01});
    // The value starts at offset 6, behind id 03 and return code 00.
    EXPECT_EQ(hexBytes("04 07 00 00 03 00 01"), body.getVector());
    EXPECT_EQ(3, body.getFeatureId());
    EXPECT_EQ(0, body.getReturnCode());
    EXPECT_EQ(hexBytes("01"), body.getFeatureValue());

    const TunnelingFeatureBody sized(8);
    EXPECT_EQ(hexBytes("04 00 00 00 00 00 00 00"), sized.getVector());
}

TEST(TunnelingFeatureBodyTest, peerLengthsAreChecked)
{
    // Five bytes end right after the feature id, so the id can be read while the return code and
    // the value cannot.
    std::vector<uint8_t> bytes = hexBytes("03 01 00 00 03");
    TunnelingFeatureBody shortHeader(bytes.data(), 5, true);
    EXPECT_THROW(shortHeader.getConnectionHeader(), BufferTooSmallException);
    bytes[0] = 4;
    TunnelingFeatureBody noReturnCode(bytes.data(), 5, true);
    EXPECT_EQ(3, noReturnCode.getFeatureId());
    EXPECT_THROW(noReturnCode.getReturnCode(), OutOfBoundsException);
    EXPECT_THROW(noReturnCode.getFeatureValue(), OutOfBoundsException);
    EXPECT_THROW(noReturnCode.setFeatureValue({1}), OutOfBoundsException);
    // The refused setter must not have enlarged the body.
    EXPECT_EQ(5u, noReturnCode.size());
    // The body views this array and so sees the change: a header of 9 bytes is claimed where 5
    // exist.
    bytes[0] = 9;
    EXPECT_THROW(noReturnCode.getConnectionHeader(), OutOfBoundsException);
}
