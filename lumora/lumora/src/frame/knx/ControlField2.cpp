/*
 * Gives bit-level access to the second control octet, whose address type and hop count standard
 * TP1 frames carry in their length octet. The three masks cover all eight bits without overlap,
 * and the getter and setter of a field share one mask and shift. toProperties reads through the
 * getters.
 */
#include "frame/knx/ControlField2.h"

#include "frame/knx/FieldGuard.h"
#include "utility/DescriptionWriter.h"
#include "utility/PropertyCollection.h"

namespace lumora {
namespace frame {
namespace knx {

namespace {

const uint8_t ADDRESS_TYPE_MASK = 0x80;
const uint8_t HOP_COUNT_MASK = 0x70;
const uint8_t EXTENDED_FORMAT_MASK = 0x0F;
const uint8_t DEFAULT_HOP_COUNT = 6;

} // namespace

ControlField2::ControlField2() :
    AbstractProtocolFrame(1, 1)
{
    initialize();
}

ControlField2::ControlField2(const uint8_t* data, uint32_t size, bool attach) :
    AbstractProtocolFrame(data, size, attach)
{
    // Given bytes are kept as they are; the default hop count is not written into them.
    if (size == 0)
        throw BufferTooSmallException();
}

void ControlField2::initialize()
{
    AbstractProtocolFrame::initialize();
    // 6 << 4 = 0x60, which is the whole byte of a default-built object.
    setHopCount(DEFAULT_HOP_COUNT);
}

void ControlField2::toProperties(utility::PropertyCollection& properties) const
{
    Buffer::toProperties(properties);
    utility::DescriptionWriter::setText(properties, "frame.protocol", "knx");
    utility::DescriptionWriter::setText(properties, "frame.name", "ControlField2");
    describeField(properties, "destination_address_type", [this] { return getDestinationAddressType(); });
    describeField(properties, "hop_count", [this] { return getHopCount(); });
    describeField(properties, "extended_frame_format", [this] { return getExtendedFrameFormat(); });
}

// 0xE0 reads as address type 1, hop count 6 and format 0; Busmonitor::toLpdu makes that byte from
// a standard frame's octet 0xE1.
uint8_t ControlField2::getDestinationAddressType() const { return getBitField(*this, ADDRESS_TYPE_MASK, 7); }
void ControlField2::setDestinationAddressType(bool group) { setBitField(*this, ADDRESS_TYPE_MASK, 7, group); }
uint8_t ControlField2::getHopCount() const { return getBitField(*this, HOP_COUNT_MASK, 4); }
void ControlField2::setHopCount(uint8_t hopCount) { setBitField(*this, HOP_COUNT_MASK, 4, hopCount); }
uint8_t ControlField2::getExtendedFrameFormat() const { return getBitField(*this, EXTENDED_FORMAT_MASK, 0); }
void ControlField2::setExtendedFrameFormat(uint8_t format) { setBitField(*this, EXTENDED_FORMAT_MASK, 0, format); }

} // namespace knx
} // namespace frame
} // namespace lumora
