/*
 * Pins the four-byte ConnectionHeader: structure length, channel id, sequence counter and a last
 * byte that is not described as "reserved". It covers a header built from defaults and one
 * attached to received bytes.
 */
#include "frame/knxnetip/structure/ConnectionHeader.h"

#include "support/FrameDescriptionChecks.h"
#include "utility/PropertyCollection.h"

#include <gtest/gtest.h>

using namespace lumora::frame;
using namespace lumora::frame::knxnetip;
using lumora::test::hexBytes;
using lumora::utility::PropertyCollection;

TEST(ConnectionHeaderTest, buildsAndDescribesChannelAndSequence)
{
    ConnectionHeader header;
    // A default header already carries its own length, 4, in the first byte.
    EXPECT_EQ(hexBytes("04 00 00 00"), header.getVector());
    header.setCommunicationChannelId(0x15);
    header.setSequenceCounter(0x2A);
    EXPECT_EQ(hexBytes("04 15 2A 00"), header.getVector());
    PropertyCollection properties;
    header.toProperties(properties);
    EXPECT_EQ("ConnectionHeader", properties.getAs<std::string>("frame.name"));
    EXPECT_EQ(4u, properties.getAs<unsigned int>("structure_length"));
    EXPECT_EQ(21u, properties.getAs<unsigned int>("communication_channel_id"));
    EXPECT_EQ(42u, properties.getAs<unsigned int>("sequence_counter"));
    EXPECT_FALSE(properties.hasProperty("reserved"));

    const std::vector<uint8_t> bytes = hexBytes("04 01 02");
    EXPECT_THROW(ConnectionHeader(bytes.data(), 3, true), BufferTooSmallException);
    // The wrong length byte 7 does not stop construction or reading, since the fields are at fixed
    // offsets.
    std::vector<uint8_t> received = hexBytes("07 01 02 03");
    ConnectionHeader view(received.data(), 4, true);
    EXPECT_EQ(1, view.getCommunicationChannelId());
    EXPECT_EQ(2, view.getSequenceCounter());
    view.initialize();
    // The length is corrected to 4 in the caller's vector, while channel, counter and last byte
    // stay as received.
    EXPECT_EQ(hexBytes("04 01 02 03"), received);
}
