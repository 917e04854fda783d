#ifndef Lumora_Frame_Knx_GenericMPropNegative_INCLUDED
#define Lumora_Frame_Knx_GenericMPropNegative_INCLUDED

#include "frame/AbstractProtocolFrame.h"

namespace lumora {
namespace frame {
namespace knx {

/// Negative M_PropRead.con and M_PropWrite.con (no elements): the property fields, then the error code (byte 7).
/// Built by the cEMI entry points as a view; isValid is always true (the
/// entry points check the length before building).
class GenericMPropNegative : public AbstractProtocolFrame
{
public:
    /// View (attach) or copy; BufferTooSmallException below management::NEGATIVE_MINIMUM bytes.
    GenericMPropNegative(const uint8_t* data, uint32_t size, bool attach);

    /// Each field guarded ("---" when unreadable). Never throws.
    void toProperties(utility::PropertyCollection& properties) const override;
    bool isValid() const override;
    void initialize() override;
};

} // namespace knx
} // namespace frame
} // namespace lumora

#endif
