/*
 * Carries a session status in the first byte of its body, with one getter and setter pair that the
 * description and the reset go through.
 */
#include "frame/knxnetip/secure/SessionStatusBody.h"

#include "frame/FieldDescription.h"

namespace lumora {
namespace frame {
namespace knxnetip {

SessionStatusBody::SessionStatusBody(const uint8_t* data, uint32_t size, bool attach) :
    AbstractProtocolFrame(data, size, attach)
{
    // Rejects a short buffer at construction, before getStatus can be called on it.
    if (size < MINIMUM_SIZE)
        throw BufferTooSmallException();
}

SessionStatusBody::SessionStatusBody() :
    AbstractProtocolFrame(MINIMUM_SIZE)
{
}

uint8_t SessionStatusBody::getStatus() const
{
    return getByte(0);
}

void SessionStatusBody::setStatus(uint8_t status)
{
    setByte(0, status);
}

void SessionStatusBody::toProperties(utility::PropertyCollection& properties) const
{
    describeFrameHeader(properties, *this, "knxnetip", "SessionStatusBody");
    describeField(properties, "status", [this] { return getStatus(); });
}

void SessionStatusBody::initialize()
{
    AbstractProtocolFrame::initialize();
    // Writes the status byte alone, so other bytes in a longer body are not cleared by this line.
    setStatus(0);
}

} // namespace knxnetip
} // namespace frame
} // namespace lumora
