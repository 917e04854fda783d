/*
 * Reads and resets a 4-bit APCI that shares its second byte with six bits of data.
 */
#include "frame/knx/APCIShort.h"

#include "frame/knx/FieldGuard.h"
#include "utility/PropertyCollection.h"

namespace lumora {
namespace frame {
namespace knx {

APCIShort::APCIShort(const uint8_t* data, uint32_t size, bool attach) :
    AbstractProtocolFrame(data, size, attach)
{
    if (size < 2)
        throw BufferTooSmallException();
}

void APCIShort::toProperties(utility::PropertyCollection& properties) const
{
    Buffer::toProperties(properties);
    properties.setProperty("frame.protocol", std::string("knx"));
    properties.setProperty("frame.name", std::string("APCIShort"));
    describeField(properties, "apci", [this] { return getApci(); });
    // The lower six bits of byte 1 are data, not APCI: 0xC5 gives 5.
    describeField(properties, "data_short", [this] { return static_cast<uint8_t>(getByte(1) & 0x3F); });
    describeField(properties, "data", [this] { return getVector(2); });
}

void APCIShort::initialize()
{
    AbstractProtocolFrame::initialize();
    clearBits(0, 0x03);
    // The mask spares the six data bits below the APCI.
    clearBits(1, 0xC0);
}

uint16_t APCIShort::getApci() const
{
    // Two bits come from each byte: 0x02 and 0xC5 give (2 << 2) | 3 = 11.
    return static_cast<uint16_t>(((getByte(0) & 0x03) << 2) | (getByte(1) >> 6));
}

} // namespace knx
} // namespace frame
} // namespace lumora
