#ifndef Lumora_Frame_Ip_HPAI_INCLUDED
#define Lumora_Frame_Ip_HPAI_INCLUDED

#include "frame/AbstractProtocolFrame.h"

namespace lumora {
namespace frame {
namespace ip {

/// Host protocol address information: structure length, host protocol code,
/// then the address data (IPv4: address and port) up to the structure length.
/// Describing model only: a byte view for the bus monitor, never sent.
class HPAI : public AbstractProtocolFrame
{
public:
    enum { MINIMUM_SIZE = 2 };

    /// attach true views the caller's bytes (which must outlive the object),
    /// false copies them. BufferTooSmallException (0x7002) below 2 bytes.
    HPAI(const uint8_t* data, uint32_t size, bool attach);

    /// Monitoring path: "frame.data", "frame.size", "frame.protocol" "ip",
    /// "frame.name" "HPAI", then each field or "---"; never fails on the bytes.
    void toProperties(utility::PropertyCollection& properties) const override;
    /// Writes the fixed header bytes; no other byte, no resize.
    void initialize() override;
};

} // namespace ip
} // namespace frame
} // namespace lumora

#endif
