#ifndef Lumora_Frame_Knx_ControlField2_INCLUDED
#define Lumora_Frame_Knx_ControlField2_INCLUDED

#include "frame/AbstractProtocolFrame.h"

namespace lumora {
namespace frame {
namespace knx {

/// Control field 2 of a cEMI L_Data frame: one byte, owned or a view.
///
///   bit 7    destination address type (0 individual, 1 group)
///   bits 6-4 hop count
///   bits 3-0 extended frame format
///
/// Accessors throw OutOfBoundsException (0x7001) on a view without a byte.
class ControlField2 : public AbstractProtocolFrame
{
public:
    /// Own byte with the default 0x60 (hop count 6).
    ControlField2();
    /// Views (attach) or copies the bytes; BufferTooSmallException for size 0.
    ControlField2(const uint8_t* data, uint32_t size, bool attach);

    /// "destination_address_type", "hop_count", "extended_frame_format";
    /// an unreadable field becomes "---". Never throws.
    void toProperties(utility::PropertyCollection& properties) const override;
    /// Writes hop count 6 only; address type and extended format stay.
    void initialize() override;

    uint8_t getDestinationAddressType() const;
    void setDestinationAddressType(bool group);
    uint8_t getHopCount() const;
    void setHopCount(uint8_t hopCount);
    uint8_t getExtendedFrameFormat() const;
    void setExtendedFrameFormat(uint8_t format);
};

} // namespace knx
} // namespace frame
} // namespace lumora

#endif
