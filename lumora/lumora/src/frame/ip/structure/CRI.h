#ifndef Lumora_Frame_Ip_CRI_INCLUDED
#define Lumora_Frame_Ip_CRI_INCLUDED

#include "frame/AbstractProtocolFrame.h"

namespace lumora {
namespace frame {
namespace ip {

/// Connection request information: structure length, connection type code,
/// then the connection-type-specific data.
/// Describing model only: a byte view for the bus monitor, never sent.
class CRI : public AbstractProtocolFrame
{
public:
    enum { MINIMUM_SIZE = 2 };

    /// attach true views the caller's bytes (which must outlive the object),
    /// false copies them. BufferTooSmallException (0x7002) below 2 bytes.
    CRI(const uint8_t* data, uint32_t size, bool attach);

    /// Monitoring path: "frame.data", "frame.size", "frame.protocol" "ip",
    /// "frame.name" "CRI", then each field or "---"; never fails on the bytes.
    void toProperties(utility::PropertyCollection& properties) const override;
    /// Writes the fixed header bytes; no other byte, no resize.
    void initialize() override;
};

} // namespace ip
} // namespace frame
} // namespace lumora

#endif
