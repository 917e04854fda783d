#ifndef Lumora_Frame_KnxNetIp_ExtendedDeviceInformationDIB_INCLUDED
#define Lumora_Frame_KnxNetIp_ExtendedDeviceInformationDIB_INCLUDED

#include "frame/knxnetip/dib/DIB.h"

namespace lumora {
namespace frame {
namespace knxnetip {

/// Extended device information DIB (type 8, 8 bytes): medium status, a
/// reserved byte, maximal local APDU length, device descriptor type 0.
class ExtendedDeviceInformationDIB : public DIB
{
public:
    enum { SIZE = 8 };

    /// As DIB; BufferTooSmallException (0x7002) below 8 bytes.
    ExtendedDeviceInformationDIB(const uint8_t* data, uint32_t size, bool attach);

    uint8_t getMediumStatus() const;
    uint16_t getMaximalLocalApduLength() const;
    uint16_t getDeviceDescriptorType0() const;

    /// Monitoring path: DIB's keys, "frame.name" "ExtendedDeviceInformationDIB",
    /// "medium_status", "maximal_local_apdu_length", "device_descriptor_type0".
    void toProperties(utility::PropertyCollection& properties) const override;
    /// Structure length 8, type code 8; other bytes unchanged.
    void initialize() override;
};

} // namespace knxnetip
} // namespace frame
} // namespace lumora

#endif
