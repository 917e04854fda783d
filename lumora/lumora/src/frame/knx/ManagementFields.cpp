/*
 * Describes and initializes the byte layout that the device management frames have in common. A
 * frame's toProperties combines the describe functions it needs, passing its own data offset, and
 * its initialize uses one of the two initializers. The functions keep no state and work only on
 * the buffer and collection passed in.
 */
#include "frame/knx/ManagementFields.h"

#include "frame/FrameException.h"
#include "frame/knx/FieldGuard.h"

namespace lumora {
namespace frame {
namespace knx {
namespace management {

void checkMinimum(const Buffer& frame, uint32_t minimum)
{
    if (frame.size() < minimum)
        throw BufferTooSmallException();
}

void describeFrameKeys(utility::PropertyCollection& properties, const Buffer& frame, const std::string& name)
{
    // The qualified call runs Buffer's own version; a virtual call would lead back into the
    // frame's toProperties, which calls this function.
    frame.Buffer::toProperties(properties);
    properties.setProperty("frame.protocol", std::string("knx"));
    properties.setProperty("frame.name", name);
}

void describeObjectFields(utility::PropertyCollection& properties, const Buffer& frame)
{
    describeField(properties, "message_code", [&] { return frame.getByte(0); });
    describeField(properties, "interface_object_type", [&] { return readUInt16(frame, 1); });
    describeField(properties, "object_instance", [&] { return frame.getByte(3); });
    describeField(properties, "property_id", [&] { return frame.getByte(4); });
}

void describeElementFields(utility::PropertyCollection& properties, const Buffer& frame)
{
    describeField(properties, "nr_of_elem", [&] { return getNumberOfElements(frame); });
    // Bytes 0x12 0x34 give start index 0x234 (564); the upper 4 bits of the first byte are the
    // element count, here 1.
    describeField(properties, "start_index",
        [&] { return static_cast<uint16_t>(((frame.getByte(5) & 0x0F) << 8) | frame.getByte(6)); });
}

void describeData(utility::PropertyCollection& properties, const Buffer& frame, uint32_t offset)
{
    describeField(properties, "data", [&] { return frame.getVector(offset); });
}

uint8_t getNumberOfElements(const Buffer& frame)
{
    return static_cast<uint8_t>(frame.getByte(5) >> 4);
}

void initializeProperty(Buffer& frame)
{
    initializeFunction(frame);
    // The high nibble 1 is the element count, and the low nibble clears the top bits of the start
    // index, which byte 6 completes to 1.
    frame.setByte(5, 0x10);
    frame.setByte(6, 0x01);
}

void initializeFunction(Buffer& frame)
{
    frame.setByte(0, 0);
    // Object type and property id keep their bytes.
    frame.setByte(3, 1);
}

} // namespace management
} // namespace knx
} // namespace frame
} // namespace lumora
