/*
 * Reads and resets a 10-bit APCI spread over two bytes, and reports it with the service data.
 */
#include "frame/knx/APCILong.h"

#include "frame/knx/FieldGuard.h"
#include "utility/PropertyCollection.h"

namespace lumora {
namespace frame {
namespace knx {

APCILong::APCILong(const uint8_t* data, uint32_t size, bool attach) :
    AbstractProtocolFrame(data, size, attach)
{
    if (size < 2)
        throw BufferTooSmallException();
}

void APCILong::toProperties(utility::PropertyCollection& properties) const
{
    Buffer::toProperties(properties);
    properties.setProperty("frame.protocol", std::string("knx"));
    properties.setProperty("frame.name", std::string("APCILong"));
    describeField(properties, "apci", [this] { return getApci(); });
    describeField(properties, "data", [this] { return getVector(2); });
}

void APCILong::initialize()
{
    AbstractProtocolFrame::initialize();
    // Only the two APCI bits are cleared; this step leaves the upper six bits of byte 0 alone.
    clearBits(0, 0x03);
    setByte(1, 0);
}

uint16_t APCILong::getApci() const
{
    // Byte 0 supplies bits 9-8: 0x03 and 0xD5 give 0x300 | 0xD5 = 0x3D5.
    return static_cast<uint16_t>(((getByte(0) & 0x03) << 8) | getByte(1));
}

} // namespace knx
} // namespace frame
} // namespace lumora
