/*
 * Reads and fills in a frame whose checksum and end byte move with the length byte L in byte 1.
 * The constructor vouches for the first five bytes and no more, so whatever lies behind them is
 * located when it is used, through accessors that check the bounds. initialize takes L from the
 * frame, so the length must be in place before it is called.
 */
#include "frame/ft12/VariableLengthFrame.h"

#include "frame/FieldDescription.h"
#include "frame/ft12/Ft12Description.h"

namespace lumora {
namespace frame {
namespace ft12 {

namespace {

const uint32_t START1_OFFSET = 0;
const uint32_t LENGTH1_OFFSET = 1;
const uint32_t LENGTH2_OFFSET = 2;
const uint32_t START2_OFFSET = 3;
const uint32_t CONTROL_OFFSET = 4;
const uint32_t DATA_OFFSET = 5;
// Covers offsets 0 to 4, up to the control field; data, checksum and end are not included.
const uint32_t MINIMUM_SIZE = 5;

} // namespace

VariableLengthFrame::VariableLengthFrame(const uint8_t* data, std::size_t size, bool attach) :
    AbstractProtocolFrame(data, static_cast<uint32_t>(size), attach)
{
    // The parameter hides the method of the same name; this-> tests the size the frame itself
    // reports.
    if (this->size() < MINIMUM_SIZE)
        throw BufferTooSmallException();
}

VariableLengthFrame::~VariableLengthFrame() = default;

void VariableLengthFrame::toProperties(utility::PropertyCollection& properties) const
{
    describeFrameHeader(properties, *this, "ft12", "VariableLengthFrame");
    describeField(properties, "start1", [this] { return getByte(START1_OFFSET); });
    describeField(properties, "length1", [this] { return getByte(LENGTH1_OFFSET); });
    describeField(properties, "length2", [this] { return getByte(LENGTH2_OFFSET); });
    describeField(properties, "start2", [this] { return getByte(START2_OFFSET); });
    describeControlField(properties, *this, CONTROL_OFFSET);
    // L is read anew for each field, so one unreadable field never hides another.
    describeField(properties, "data", [this] { return getVector(DATA_OFFSET, getByte(LENGTH1_OFFSET)); });
    // With L = 3 the data fills bytes 5 to 7, the checksum is byte 8 and the end byte 9.
    describeField(properties, "checksum",
        [this] { return getByte(DATA_OFFSET + getByte(LENGTH1_OFFSET)); });
    describeField(properties, "end",
        [this] { return getByte(DATA_OFFSET + 1 + getByte(LENGTH1_OFFSET)); });
}

void VariableLengthFrame::initialize()
{
    AbstractProtocolFrame::initialize();
    // The end position is checked first, so that a short frame stays unchanged.
    const uint32_t endOffset = DATA_OFFSET + 1 + getByte(LENGTH1_OFFSET);
    // Called just for its bounds check, the result is dropped. With L = 3 endOffset is 9, so a
    // frame of 9 bytes throws here, before the first setByte.
    getPointer(endOffset);
    setByte(START1_OFFSET, VARIABLE_START);
    setByte(START2_OFFSET, VARIABLE_START);
    setByte(endOffset, END_CHARACTER);
}

} // namespace ft12
} // namespace frame
} // namespace lumora
