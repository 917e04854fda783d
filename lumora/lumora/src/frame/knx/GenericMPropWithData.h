#ifndef Lumora_Frame_Knx_GenericMPropWithData_INCLUDED
#define Lumora_Frame_Knx_GenericMPropWithData_INCLUDED

#include "frame/AbstractProtocolFrame.h"

namespace lumora {
namespace frame {
namespace knx {

/// M_PropWrite.req (0xF6), M_PropInfo.ind (0xF7) and positive M_PropRead.con (0xFB): the property fields, then the data (byte 7 to the end).
/// Built by the cEMI entry points as a view; isValid is always true (the
/// entry points check the length before building).
class GenericMPropWithData : public AbstractProtocolFrame
{
public:
    /// View (attach) or copy; BufferTooSmallException below management::PROPERTY_MINIMUM bytes.
    GenericMPropWithData(const uint8_t* data, uint32_t size, bool attach);

    /// Each field guarded ("---" when unreadable). Never throws.
    void toProperties(utility::PropertyCollection& properties) const override;
    bool isValid() const override;
    void initialize() override;

    /// Bits 7-4 of byte 5; OutOfBoundsException when missing.
    uint8_t getNumberOfElements() const;
};

} // namespace knx
} // namespace frame
} // namespace lumora

#endif
