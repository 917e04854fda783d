/*
 * Reads the 8-byte extended device block at constant offsets, after the constructor has made sure
 * that those bytes are present. Its description extends the common DIB entries with three fields.
 */
#include "frame/knxnetip/dib/ExtendedDeviceInformationDIB.h"

#include "frame/FieldDescription.h"

namespace lumora {
namespace frame {
namespace knxnetip {

ExtendedDeviceInformationDIB::ExtendedDeviceInformationDIB(const uint8_t* data, uint32_t size, bool attach) :
    DIB(data, size, attach, SIZE)
{
}

uint8_t ExtendedDeviceInformationDIB::getMediumStatus() const
{
    return getByte(2);
}

uint16_t ExtendedDeviceInformationDIB::getMaximalLocalApduLength() const
{
    // Starts at 4, not 3, because byte 3 is reserved; the descriptor type then takes bytes 6 and
    // 7, the last of the block.
    return readUInt16(*this, 4);
}

uint16_t ExtendedDeviceInformationDIB::getDeviceDescriptorType0() const
{
    return readUInt16(*this, 6);
}

void ExtendedDeviceInformationDIB::toProperties(utility::PropertyCollection& properties) const
{
    // Goes first so that the common entries and the replaced frame name precede this block's
    // fields.
    describeAs(properties, "ExtendedDeviceInformationDIB");
    describeField(properties, "medium_status", [this] { return getMediumStatus(); });
    describeField(properties, "maximal_local_apdu_length", [this] { return getMaximalLocalApduLength(); });
    describeField(properties, "device_descriptor_type0", [this] { return getDeviceDescriptorType0(); });
}

void ExtendedDeviceInformationDIB::initialize()
{
    setStructureLength(SIZE);
    setDescriptionTypeCode(EXTENDED_DEVICE_INFO);
}

} // namespace knxnetip
} // namespace frame
} // namespace lumora
