#ifndef Lumora_Frame_KnxNetIp_SessionResponseBody_INCLUDED
#define Lumora_Frame_KnxNetIp_SessionResponseBody_INCLUDED

#include "frame/AbstractProtocolFrame.h"

#include <vector>

namespace lumora {
namespace frame {
namespace knxnetip {

/// SESSION_RESPONSE (0x0952) body: secure session identifier (0-1), server
/// public key (2-33), message authentication code (34-49). The getters throw
/// OutOfBoundsException (0x7001) when their bytes lie past the body.
class SessionResponseBody : public AbstractProtocolFrame
{
public:
    enum
    {
        SIZE = 50,
        PUBLIC_KEY_SIZE = 32,
        MAC_SIZE = 16
    };

    /// Over given bytes (view when attach is true), without a size check.
    SessionResponseBody(const uint8_t* data, uint32_t size, bool attach);
    /// 50 zero bytes; the receiving side then assigns the received body.
    SessionResponseBody();

    uint16_t getSecureSessionIdentifier() const;
    /// A view of the 32 bytes at offset 2.
    Buffer getPublicKey() const;
    /// Copy of the 16 bytes at offset 34.
    std::vector<uint8_t> getMessageAuthenticationCode() const;
};

} // namespace knxnetip
} // namespace frame
} // namespace lumora

#endif
