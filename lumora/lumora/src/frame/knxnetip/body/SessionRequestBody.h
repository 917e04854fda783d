#ifndef Lumora_Frame_KnxNetIp_SessionRequestBody_INCLUDED
#define Lumora_Frame_KnxNetIp_SessionRequestBody_INCLUDED

#include "frame/AbstractProtocolFrame.h"

#include <vector>

namespace lumora {
namespace frame {
namespace knxnetip {

/// SESSION_REQUEST (0x0951) body: an 8-byte HPAI (TCP), then the client's
/// 32-byte public key.
class SessionRequestBody : public AbstractProtocolFrame
{
public:
    /// Over given bytes (view when attach is true), without a size check.
    SessionRequestBody(const uint8_t* data, uint32_t size, bool attach);
    /// 8 bytes: 08 02 00 00 00 00 00 00 (HPAI, IPv4 TCP, address and port zero).
    SessionRequestBody();

    /// Writes the key behind the HPAI (at byte 0's offset), growing the body:
    /// a 32-byte key gives 40 bytes. An empty key writes nothing.
    void setPublicKey(const std::vector<uint8_t>& key);
};

} // namespace knxnetip
} // namespace frame
} // namespace lumora

#endif
