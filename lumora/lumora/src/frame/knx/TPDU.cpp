/*
 * Reads and writes the four bit fields packed into the first octet of a TPDU. Getters and setters
 * go through a shared pair of bit field helpers, given the same mask and shift for a field, so
 * both directions agree. The description is built from the getters, one guarded field at a time.
 */
#include "frame/knx/TPDU.h"

#include "frame/knx/FieldGuard.h"
#include "utility/DescriptionWriter.h"
#include "utility/PropertyCollection.h"

namespace lumora {
namespace frame {
namespace knx {

namespace {

// The four masks do not overlap and together cover the octet (0x80 + 0x40 + 0x3C + 0x03 = 0xFF). A
// shift passed with a mask has to match its lowest bit.
const uint8_t DATA_CONTROL_MASK = 0x80;
const uint8_t NUMBERED_MASK = 0x40;
const uint8_t SEQ_NO_MASK = 0x3C;
const uint8_t CONTROL_DATA_MASK = 0x03;

} // namespace

TPDU::TPDU() :
    AbstractProtocolFrame(1, 1)
{
}

TPDU::TPDU(const uint8_t* data, uint32_t size, bool attach) :
    AbstractProtocolFrame(data, size, attach)
{
    // An empty TPDU has no octet for the accessors to read, so it is refused at construction.
    if (size == 0)
        throw BufferTooSmallException();
}

void TPDU::toProperties(utility::PropertyCollection& properties) const
{
    Buffer::toProperties(properties);
    utility::DescriptionWriter::setText(properties, "frame.protocol", "knx");
    utility::DescriptionWriter::setText(properties, "frame.name", "TPDU");
    describeField(properties, "data_control_flag", [this] { return getDataControlFlag(); });
    describeField(properties, "numbered", [this] { return getNumbered(); });
    describeField(properties, "seq_no", [this] { return getSeqNo(); });
    describeField(properties, "control_data", [this] { return getControlData(); });
}

uint8_t TPDU::getDataControlFlag() const { return getBitField(*this, DATA_CONTROL_MASK, 7); }
void TPDU::setDataControlFlag(bool control) { setBitField(*this, DATA_CONTROL_MASK, 7, control); }
uint8_t TPDU::getNumbered() const { return getBitField(*this, NUMBERED_MASK, 6); }
void TPDU::setNumbered(bool numbered) { setBitField(*this, NUMBERED_MASK, 6, numbered); }
// For the octet 0x54, the mask leaves 0x14 and the shift gives sequence number 5.
uint8_t TPDU::getSeqNo() const { return getBitField(*this, SEQ_NO_MASK, 2); }
// Sequence numbers wrap at 16, so 17 is stored as 1.
void TPDU::setSeqNo(uint8_t seqNo) { setBitField(*this, SEQ_NO_MASK, 2, static_cast<uint8_t>(seqNo & 0x0F)); }
uint8_t TPDU::getControlData() const { return getBitField(*this, CONTROL_DATA_MASK, 0); }
void TPDU::setControlData(uint8_t controlData) { setBitField(*this, CONTROL_DATA_MASK, 0, controlData); }

} // namespace knx
} // namespace frame
} // namespace lumora
