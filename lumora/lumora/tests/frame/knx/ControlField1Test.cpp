/*
 * Checks the one-byte field that holds frame type, repeat, system broadcast, priority, acknowledge
 * and confirm. The tests pin its default value, the properties it describes and the bits that
 * initialize and the setters change. They also tell an owned copy from a view into a larger frame,
 * and show that an emptied field throws from its getter but still describes itself.
 */
#include "frame/knx/ControlField1.h"
#include "utility/PropertyCollection.h"

#include <gtest/gtest.h>

using lumora::frame::BufferTooSmallException;
using lumora::frame::OutOfBoundsException;
using lumora::frame::knx::ControlField1;
using lumora::utility::PropertyCollection;

TEST(ControlField1Test, defaultIsStandardLowPriorityBroadcast)
{
    ControlField1 field;
    // 0xBC is 1011 1100: frame type, repeat and system broadcast set, priority 3 in bits 3 and 2,
    // and the last two flags clear.
    EXPECT_EQ(0xBC, field.getByte(0));
    PropertyCollection properties;
    field.toProperties(properties);
    EXPECT_EQ("knx", properties.getPropertyString("frame.protocol"));
    EXPECT_EQ("ControlField1", properties.getPropertyString("frame.name"));
    EXPECT_EQ(1, properties.getAs<int>("frame_type_flag"));
    EXPECT_EQ(1, properties.getAs<int>("repeat_flag"));
    EXPECT_EQ(1, properties.getAs<int>("system_broadcast_flag"));
    EXPECT_EQ(3, properties.getAs<int>("priority"));
    EXPECT_EQ(0, properties.getAs<int>("acknowledge_request_flag"));
    EXPECT_EQ(0, properties.getAs<int>("confirm_flag"));
    EXPECT_EQ(2, properties.getAttribute("frame_type_flag.enum.count", 0).convert<int>());
    EXPECT_EQ("Extended Frame", properties.getAttribute("frame_type_flag.enum.0.key", "").toString());
    EXPECT_EQ("0", properties.getAttribute("frame_type_flag.enum.0.value", "").toString());
    EXPECT_EQ("Standard Frame", properties.getAttribute("frame_type_flag.enum.1.key", "").toString());
    EXPECT_EQ("1", properties.getAttribute("frame_type_flag.enum.1.value", "").toString());
}

TEST(ControlField1Test, initializeKeepsBitSix)
{
    const uint8_t byte = 0x43;
    ControlField1 field(&byte, 1, false);
    field.initialize();
    // 0x43 has bit 6 and the two lowest bits set. The defaults clear the low two, and the
    // surviving bit 6 turns 0xBC into 0xFC.
    EXPECT_EQ(0xFC, field.getByte(0));
    EXPECT_EQ(0x43, byte); // a copy does not write through
}

TEST(ControlField1Test, viewWritesThroughToTheLargerFrame)
{
    uint8_t frame[] = {0x29, 0x00, 0xBC, 0xE0};
    ControlField1 field(frame + 2, 1, true);
    field.setFrameTypeFlag(false);
    EXPECT_EQ(0x3C, frame[2]);
    // Clearing bits 3 and 2 takes 0x3C to 0x30; the later 7 becomes 7 & 3 = 3 and restores 0x3C.
    field.setPriority(0);
    EXPECT_EQ(0x30, frame[2]);
    field.setPriority(7); // cut to the two bits
    EXPECT_EQ(0x3C, frame[2]);
    EXPECT_EQ(0x29, frame[0]);
    EXPECT_EQ(0xE0, frame[3]);
}

TEST(ControlField1Test, rejectsEmptyBytesAndDescribesAnEmptiedViewAsPlaceholders)
{
    const uint8_t byte = 0;
    EXPECT_THROW(ControlField1(&byte, 0, true), BufferTooSmallException);

    ControlField1 field;
    // The constructor refuses an empty buffer but assign accepts one, which is how the field loses
    // its byte here.
    field.assign(lumora::frame::Buffer());
    EXPECT_THROW(field.getPriority(), OutOfBoundsException);
    PropertyCollection properties;
    field.toProperties(properties);
    for (const char* key : {"frame_type_flag", "repeat_flag", "system_broadcast_flag", "priority",
             "acknowledge_request_flag", "confirm_flag"})
        EXPECT_EQ("---", properties.getPropertyString(key)) << key;
    EXPECT_EQ("ControlField1", properties.getPropertyString("frame.name"));
    EXPECT_EQ("Standard Frame", properties.getAttribute("frame_type_flag.enum.1.key", "").toString());
}
