/*
 * Builds a complete device configuration request through the general service frame factory and
 * checks its description, in which the inner frame's keys stand at the top level and the
 * connection header's under a prefix.
 */
#include "frame/ip/tunnelling/DeviceConfigurationRequest.h"

#include "support/FrameDescriptionChecks.h"
#include "utility/PropertyCollection.h"

#include <gtest/gtest.h>

using namespace lumora::frame;
using lumora::test::hexBytes;
using lumora::test::propertyAs;
using lumora::test::propertyBytes;
using lumora::utility::PropertyCollection;

TEST(DeviceConfigurationRequestTest, describesTheManagementFrameAtTheTopLevel)
{
    // The total length 00 11 = 17 covers 6 header bytes, 4 connection header bytes with channel
    // 0x15 = 21, and 7 bytes from FC on.
    const std::vector<uint8_t> bytes = hexBytes("06 10 03 10 00 11 04 15 00 00 FC 00 00 01 0B 10 01");
    const auto frame = ip::ServiceFrame::create(bytes.data(), 17, false);
    ASSERT_TRUE(std::dynamic_pointer_cast<ip::DeviceConfigurationRequest>(frame));
    PropertyCollection properties;
    frame->toProperties(properties);
    EXPECT_EQ("DeviceConfigurationRequest", propertyAs<std::string>(properties, "frame.name"));
    EXPECT_EQ("KNXnet/IP", propertyAs<std::string>(properties, "frame.protocol"));
    EXPECT_EQ(0xFC, propertyAs<uint8_t>(properties, "message_code"));
    EXPECT_EQ(21, propertyAs<uint8_t>(properties, "connection_header.communication_channel_id"));
    EXPECT_EQ(hexBytes("FC 00 00 01 0B 10 01"), propertyBytes(properties, "data.frame.data"));
}
