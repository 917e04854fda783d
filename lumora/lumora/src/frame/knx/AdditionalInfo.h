#ifndef Lumora_Frame_Knx_AdditionalInfo_INCLUDED
#define Lumora_Frame_Knx_AdditionalInfo_INCLUDED

#include "frame/AbstractProtocolFrame.h"

namespace lumora {
namespace frame {
namespace knx {

/// The additional-information region of a cEMI message (the blocks behind
/// byte 1, without the length byte), described as a list of
/// GenericAdditionalInfo blocks.
class AdditionalInfo : public AbstractProtocolFrame
{
public:
    /// Empty region with room for 256 bytes; the owner either views its own
    /// region (assign with a view) or writes blocks with setBuffer.
    AdditionalInfo();
    AdditionalInfo(const uint8_t* data, uint32_t size, bool attach);

    /// describe (properties, RF_UNKNOWN).
    void toProperties(utility::PropertyCollection& properties) const override;

    /// Monitoring path: each valid block i under "<i>_info." (with the
    /// attribute "<i>_info.description" = "<i+1>. Info"), then "#_info" =
    /// the block count when there is at least one. The walk stops at the
    /// first block that runs past the end. rfAddressKind labels RF Info
    /// blocks (GenericAdditionalInfo::RfAddressKind).
    void describe(utility::PropertyCollection& properties, uint8_t rfAddressKind) const;
};

} // namespace knx
} // namespace frame
} // namespace lumora

#endif
