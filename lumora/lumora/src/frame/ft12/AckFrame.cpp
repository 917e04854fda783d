/*
 * Wraps the one-byte FT1.2 acknowledgement; the size check in the constructor guarantees the
 * offset 0 that the other methods use.
 */
#include "frame/ft12/AckFrame.h"

#include "frame/FieldDescription.h"
#include "frame/ft12/Ft12Description.h"

namespace lumora {
namespace frame {
namespace ft12 {

AckFrame::AckFrame(const uint8_t* data, std::size_t size, bool attach) :
    AbstractProtocolFrame(data, static_cast<uint32_t>(size), attach)
{
    // The parameter size hides the member function, hence this->.
    if (this->size() < 1)
        throw BufferTooSmallException();
}

AckFrame::~AckFrame() = default;

void AckFrame::toProperties(utility::PropertyCollection& properties) const
{
    describeFrameHeader(properties, *this, "ft12", "AckFrame");
    describeField(properties, "ack", [this] { return getByte(0); });
}

void AckFrame::initialize()
{
    // Runs first, so that nothing it writes can replace the character.
    AbstractProtocolFrame::initialize();
    setByte(0, ACK_CHARACTER);
}

} // namespace ft12
} // namespace frame
} // namespace lumora
