/*
 * Wraps the four-byte FT1.2 frame, whose fields sit at constant offsets guaranteed by the size
 * check in the constructor.
 */
#include "frame/ft12/FixedLengthFrame.h"

#include "frame/FieldDescription.h"
#include "frame/ft12/Ft12Description.h"

namespace lumora {
namespace frame {
namespace ft12 {

FixedLengthFrame::FixedLengthFrame(const uint8_t* data, std::size_t size, bool attach) :
    AbstractProtocolFrame(data, static_cast<uint32_t>(size), attach)
{
    if (this->size() < 4)
        throw BufferTooSmallException();
}

FixedLengthFrame::~FixedLengthFrame() = default;

void FixedLengthFrame::toProperties(utility::PropertyCollection& properties) const
{
    describeFrameHeader(properties, *this, "ft12", "FixedLengthFrame");
    describeField(properties, "start", [this] { return getByte(0); });
    // One call writes five keys from byte 1, placing them between "start" and "checksum".
    describeControlField(properties, *this, 1);
    describeField(properties, "checksum", [this] { return getByte(2); });
    describeField(properties, "end", [this] { return getByte(3); });
}

void FixedLengthFrame::initialize()
{
    AbstractProtocolFrame::initialize();
    // Only the two delimiters are set here; control field and checksum at offsets 1 and 2 are not.
    setByte(0, FIXED_START);
    setByte(3, END_CHARACTER);
}

} // namespace ft12
} // namespace frame
} // namespace lumora
