#ifndef Lumora_Frame_Ip_TunnelingCRI_INCLUDED
#define Lumora_Frame_Ip_TunnelingCRI_INCLUDED

#include "frame/AbstractProtocolFrame.h"

namespace lumora {
namespace frame {
namespace ip {

/// The tunnelling form of the connection request information: structure
/// length, connection type code, KNX layer and a reserved byte.
/// Describing model only: a byte view for the bus monitor, never sent.
class TunnelingCRI : public AbstractProtocolFrame
{
public:
    enum { MINIMUM_SIZE = 4 };

    /// attach true views the caller's bytes (which must outlive the object),
    /// false copies them. BufferTooSmallException (0x7002) below 4 bytes.
    TunnelingCRI(const uint8_t* data, uint32_t size, bool attach);

    /// Monitoring path: "frame.data", "frame.size", "frame.protocol" "ip",
    /// "frame.name" "TunnelingCRI", then each field or "---"; never fails on the bytes.
    void toProperties(utility::PropertyCollection& properties) const override;
    /// Writes the fixed header bytes; no other byte, no resize.
    void initialize() override;
};

} // namespace ip
} // namespace frame
} // namespace lumora

#endif
