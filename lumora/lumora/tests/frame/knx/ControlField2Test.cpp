/*
 * Checks the byte that holds the destination address type in bit 7, the hop count in bits 6 to 4
 * and the extended frame format in bits 3 to 0: its default, what initialize leaves alone, and its
 * description when empty.
 */
#include "frame/knx/ControlField2.h"
#include "utility/PropertyCollection.h"

#include <gtest/gtest.h>

using lumora::frame::knx::ControlField2;
using lumora::utility::PropertyCollection;

TEST(ControlField2Test, defaultHasHopCountSix)
{
    ControlField2 field;
    EXPECT_EQ(0x60, field.getByte(0));
    PropertyCollection properties;
    field.toProperties(properties);
    EXPECT_EQ("ControlField2", properties.getPropertyString("frame.name"));
    EXPECT_EQ(0, properties.getAs<int>("destination_address_type"));
    EXPECT_EQ(6, properties.getAs<int>("hop_count"));
    EXPECT_EQ(0, properties.getAs<int>("extended_frame_format"));
    EXPECT_FALSE(properties.getAttributes().count("destination_address_type.enum.count"));
}

TEST(ControlField2Test, initializeWritesOnlyTheHopCount)
{
    uint8_t byte = 0x8F;
    ControlField2 field(&byte, 1, true);
    field.initialize();
    // 0x8F is 1 000 1111; a hop count of 6 fills the middle three bits, giving 1 110 1111, and the
    // other five stay.
    EXPECT_EQ(0xEF, byte);
    field.setDestinationAddressType(false);
    EXPECT_EQ(0x6F, byte);
    EXPECT_EQ(0x0F, field.getExtendedFrameFormat());
}

TEST(ControlField2Test, emptiedViewDescribesPlaceholders)
{
    ControlField2 field;
    field.assign(lumora::frame::Buffer());
    PropertyCollection properties;
    field.toProperties(properties);
    EXPECT_EQ("---", properties.getPropertyString("hop_count"));
    EXPECT_EQ("---", properties.getPropertyString("destination_address_type"));
    EXPECT_EQ("---", properties.getPropertyString("extended_frame_format"));
}
