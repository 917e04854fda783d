/*
 * Builds and describes the session authentication body. The code is stored as supplied; computing
 * or checking it is left to the caller.
 */
#include "frame/knxnetip/secure/SessionAuthenticateBody.h"

#include "frame/FieldDescription.h"

namespace lumora {
namespace frame {
namespace knxnetip {

SessionAuthenticateBody::SessionAuthenticateBody(const uint8_t* data, uint32_t size, bool attach) :
    AbstractProtocolFrame(data, size, attach)
{
    if (size < MINIMUM_SIZE)
        throw BufferTooSmallException();
}

SessionAuthenticateBody::SessionAuthenticateBody() :
    AbstractProtocolFrame(MINIMUM_SIZE)
{
}

void SessionAuthenticateBody::setUserId(uint8_t userId)
{
    // Byte 0 is reserved and has no setter, so it stays zero in a default-constructed body.
    setByte(1, userId);
}

void SessionAuthenticateBody::setMessageAuthenticationCode(const std::vector<uint8_t>& code)
{
    setBuffer(2, MAC_SIZE, code);
}

void SessionAuthenticateBody::toProperties(utility::PropertyCollection& properties) const
{
    describeFrameHeader(properties, *this, "knxnetip", "SessionAuthenticateBody");
    // User id and code have no public getters, so the description reads them by the same offsets
    // the setters use; keep both in step.
    describeField(properties, "user_id", [this] { return getByte(1); });
    describeField(properties, "message_authentication_code", [this] { return getVector(2, MAC_SIZE); });
}

void SessionAuthenticateBody::initialize()
{
    AbstractProtocolFrame::initialize();
    setUserId(0);
}

} // namespace knxnetip
} // namespace frame
} // namespace lumora
