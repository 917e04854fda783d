#ifndef Lumora_Frame_KnxNetIp_TunnellingSlot_INCLUDED
#define Lumora_Frame_KnxNetIp_TunnellingSlot_INCLUDED

#include "frame/AbstractProtocolFrame.h"

namespace lumora {
namespace frame {
namespace knxnetip {

/// One entry of the tunnelling information DIB: the tunnel's individual
/// address and its slot status flags (both 16 bits, big-endian).
class TunnellingSlot : public AbstractProtocolFrame
{
public:
    enum { SIZE = 4 };

    /// Over given bytes (view when attach is true); BufferTooSmallException
    /// (0x7002) below 4 bytes.
    TunnellingSlot(const uint8_t* data, uint32_t size, bool attach);

    uint16_t getIndividualAddress() const;
    uint16_t getStatus() const;

    /// Monitoring path: "frame.name" "TunnellingSlot", "individual_address", "status".
    void toProperties(utility::PropertyCollection& properties) const override;
};

} // namespace knxnetip
} // namespace frame
} // namespace lumora

#endif
