/*
 * Reads the fields of a session response at fixed offsets, leaving the bounds checks to the buffer
 * accessors.
 */
#include "frame/knxnetip/body/SessionResponseBody.h"

#include "frame/FieldDescription.h"

namespace lumora {
namespace frame {
namespace knxnetip {

SessionResponseBody::SessionResponseBody(const uint8_t* data, uint32_t size, bool attach) :
    AbstractProtocolFrame(data, size, attach)
{
}

SessionResponseBody::SessionResponseBody() :
    AbstractProtocolFrame(SIZE)
{
}

uint16_t SessionResponseBody::getSecureSessionIdentifier() const
{
    return readUInt16(*this, 0);
}

Buffer SessionResponseBody::getPublicKey() const
{
    // No copy is made, so the result must not outlive this body's bytes.
    return getBuffer(2, PUBLIC_KEY_SIZE);
}

std::vector<uint8_t> SessionResponseBody::getMessageAuthenticationCode() const
{
    // Starts at 2 + 32 = 34 and ends at 50, the full SIZE.
    return getVector(2 + PUBLIC_KEY_SIZE, MAC_SIZE);
}

} // namespace knxnetip
} // namespace frame
} // namespace lumora
