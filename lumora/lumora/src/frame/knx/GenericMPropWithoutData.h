#ifndef Lumora_Frame_Knx_GenericMPropWithoutData_INCLUDED
#define Lumora_Frame_Knx_GenericMPropWithoutData_INCLUDED

#include "frame/AbstractProtocolFrame.h"

namespace lumora {
namespace frame {
namespace knx {

/// M_PropRead.req (0xFC) and positive M_PropWrite.con (0xF5): object type, instance, property id, number of elements, start index.
/// Built by the cEMI entry points as a view; isValid is always true (the
/// entry points check the length before building).
class GenericMPropWithoutData : public AbstractProtocolFrame
{
public:
    /// View (attach) or copy; BufferTooSmallException below management::PROPERTY_MINIMUM bytes.
    GenericMPropWithoutData(const uint8_t* data, uint32_t size, bool attach);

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
