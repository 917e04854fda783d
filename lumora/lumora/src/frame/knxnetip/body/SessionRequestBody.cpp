/*
 * Prepares a session request body: the default constructor lays down the HPAI and setPublicKey
 * places the key behind it.
 */
#include "frame/knxnetip/body/SessionRequestBody.h"

#include "frame/knxnetip/structure/Hpai.h"

namespace lumora {
namespace frame {
namespace knxnetip {

SessionRequestBody::SessionRequestBody(const uint8_t* data, uint32_t size, bool attach) :
    AbstractProtocolFrame(data, size, attach)
{
}

SessionRequestBody::SessionRequestBody() :
    AbstractProtocolFrame(Hpai::MINIMUM_SIZE)
{
    setByte(0, Hpai::MINIMUM_SIZE);
    setByte(1, Hpai::IPV4_TCP);
}

void SessionRequestBody::setPublicKey(const std::vector<uint8_t>& key)
{
    // After the default constructor byte 0 is 8, so a 32-byte key fills bytes 8 to 39.
    setBuffer(getByte(0), static_cast<uint32_t>(key.size()), key);
}

} // namespace knxnetip
} // namespace frame
} // namespace lumora
