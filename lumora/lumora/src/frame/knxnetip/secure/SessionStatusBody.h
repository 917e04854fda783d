#ifndef Lumora_Frame_KnxNetIp_SessionStatusBody_INCLUDED
#define Lumora_Frame_KnxNetIp_SessionStatusBody_INCLUDED

#include "frame/AbstractProtocolFrame.h"

namespace lumora {
namespace frame {
namespace knxnetip {

/// SESSION_STATUS (0x0954) body: a session status code of KNX IP Secure and
/// a reserved byte. Protocol path: accessors throw OutOfBoundsException
/// (0x7001) for bytes that are not there.
class SessionStatusBody : public AbstractProtocolFrame
{
public:
    enum { MINIMUM_SIZE = 2 };

    /// Over given bytes (view when attach is true); BufferTooSmallException
    /// (0x7002) below 2 bytes.
    SessionStatusBody(const uint8_t* data, uint32_t size, bool attach);
    /// 2 zero bytes, capacity 2.
    SessionStatusBody();

    uint8_t getStatus() const;
    void setStatus(uint8_t status);

    /// Monitoring path: "frame.name" "SessionStatusBody", "status" (or "---").
    void toProperties(utility::PropertyCollection& properties) const override;
    /// Zeroes the status only.
    void initialize() override;
};

} // namespace knxnetip
} // namespace frame
} // namespace lumora

#endif
