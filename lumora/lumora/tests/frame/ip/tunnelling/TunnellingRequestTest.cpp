/*
 * Builds tunnelling requests through the service frame factory and checks the description they
 * write. The keys of the inner cEMI frame stand at the top level, those of its APDU under "apdu.",
 * and the raw inner bytes under "data.frame.". A request that ends after its connection header can
 * be created but not described.
 */
#include "frame/ip/tunnelling/TunnellingRequest.h"

#include "support/FrameDescriptionChecks.h"
#include "utility/PropertyCollection.h"

#include <gtest/gtest.h>

using namespace lumora::frame;
using lumora::test::hexBytes;
using lumora::test::propertyAs;
using lumora::test::propertyBytes;
using lumora::utility::PropertyCollection;

TEST(TunnellingRequestTest, describesTheCemiFrameAtTheTopLevel)
{
    // The total length 00 15 = 21 is 6 header bytes, 4 connection header bytes with sequence
    // counter 05, and 11 cEMI bytes from 29 on.
    const std::vector<uint8_t> bytes = hexBytes("06 10 04 20 00 15 04 01 05 00 29 00 BC E0 11 01 0A 03 01 00 80");
    const auto frame = ip::ServiceFrame::create(bytes.data(), 21, false);
    ASSERT_TRUE(std::dynamic_pointer_cast<ip::TunnellingRequest>(frame));
    PropertyCollection properties;
    frame->toProperties(properties);
    EXPECT_EQ("KNXnet/IP", propertyAs<std::string>(properties, "frame.protocol"));
    EXPECT_EQ("TunnellingRequest", propertyAs<std::string>(properties, "frame.name"));
    EXPECT_EQ(bytes, propertyBytes(properties, "frame.data"));
    EXPECT_EQ(21u, propertyAs<uint32_t>(properties, "frame.size"));
    EXPECT_EQ(0x29, propertyAs<uint8_t>(properties, "message_code"));
    EXPECT_EQ(0x1101u, properties.getAs<unsigned int>("source"));
    EXPECT_EQ(0x0A03u, properties.getAs<unsigned int>("destination"));
    EXPECT_EQ("GroupValueWriteShort", propertyAs<std::string>(properties, "apdu.frame.name"));
    EXPECT_EQ(5, propertyAs<uint8_t>(properties, "connection_header.sequence_counter"));
    EXPECT_EQ(hexBytes("29 00 BC E0 11 01 0A 03 01 00 80"), propertyBytes(properties, "data.frame.data"));
    EXPECT_EQ(11u, propertyAs<uint32_t>(properties, "data.frame.size"));
    EXPECT_EQ(0x0420u, properties.getAs<unsigned int>("header.service_type"));
}

TEST(TunnellingRequestTest, withoutCemiBytesTheDescriptionFailsBeforeAnyKey)
{
    // The lengths agree, 6 + 4 = 10, so the frame counts as well formed. The exception has to come
    // before the first store, or the caller would keep a half-filled collection.
    const std::vector<uint8_t> bytes = hexBytes("06 10 04 20 00 0A 04 01 00 00");
    const auto frame = ip::ServiceFrame::create(bytes.data(), 10, false);
    EXPECT_TRUE(frame->isWellFormed());
    PropertyCollection properties;
    EXPECT_THROW(frame->toProperties(properties), OutOfBoundsException);
    EXPECT_TRUE(properties.isEmpty());
}
