#ifndef Lumora_Frame_KnxNetIp_SessionAuthenticateBody_INCLUDED
#define Lumora_Frame_KnxNetIp_SessionAuthenticateBody_INCLUDED

#include "frame/AbstractProtocolFrame.h"

#include <vector>

namespace lumora {
namespace frame {
namespace knxnetip {

/// SESSION_AUTHENTICATE (0x0953) body: reserved byte, user id, 16-byte
/// message authentication code. Protocol path: accessors throw
/// OutOfBoundsException (0x7001) for bytes that are not there.
class SessionAuthenticateBody : public AbstractProtocolFrame
{
public:
    enum
    {
        MINIMUM_SIZE = 18,
        MAC_SIZE = 16
    };

    /// Over given bytes (view when attach is true); BufferTooSmallException
    /// (0x7002) below 18 bytes.
    SessionAuthenticateBody(const uint8_t* data, uint32_t size, bool attach);
    /// 18 zero bytes, capacity 18.
    SessionAuthenticateBody();

    void setUserId(uint8_t userId);
    /// Writes the first 16 bytes; an empty vector writes nothing, a shorter
    /// one throws BufferTooSmallException and changes nothing.
    void setMessageAuthenticationCode(const std::vector<uint8_t>& code);

    /// Monitoring path: "frame.name" "SessionAuthenticateBody", "user_id",
    /// "message_authentication_code" (each "---" when unreadable).
    void toProperties(utility::PropertyCollection& properties) const override;
    /// Zeroes the user id only.
    void initialize() override;
};

} // namespace knxnetip
} // namespace frame
} // namespace lumora

#endif
