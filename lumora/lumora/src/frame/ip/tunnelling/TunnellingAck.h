#ifndef Lumora_Frame_Ip_TunnellingAck_INCLUDED
#define Lumora_Frame_Ip_TunnellingAck_INCLUDED

#include "frame/ip/ServiceFrame.h"

namespace lumora {
namespace frame {
namespace ip {

/// TUNNELLING_ACK (0x0421): the connection header.
class TunnellingAck : public ServiceFrame
{
public:
    enum : uint16_t
    {
        SERVICE_TYPE = 0x0421,
        CONNECTION_HEADER_SIZE = 4
    };

    /// copy false views the caller's bytes, true copies them; no check.
    TunnellingAck(const uint8_t* data, uint32_t size, bool copy);

    /// Monitoring path: ServiceFrame's keys, "frame.name" "TunnellingAck", then the
    /// body fields (structures "---" when unreadable).
    void toProperties(utility::PropertyCollection& properties) const override;
    bool isBodyValid() override;
};

} // namespace ip
} // namespace frame
} // namespace lumora

#endif
