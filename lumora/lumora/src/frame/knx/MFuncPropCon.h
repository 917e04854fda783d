#ifndef Lumora_Frame_Knx_MFuncPropCon_INCLUDED
#define Lumora_Frame_Knx_MFuncPropCon_INCLUDED

#include "frame/AbstractProtocolFrame.h"

namespace lumora {
namespace frame {
namespace knx {

/// M_FuncPropCommand.con and M_FuncPropStateRead.con (0xFA): object type, instance, property id, return code (byte 5), data (byte 6 to the end).
/// Built by the cEMI entry points as a view; isValid is always true (the
/// entry points check the length before building).
class MFuncPropCon : public AbstractProtocolFrame
{
public:
    /// View (attach) or copy; BufferTooSmallException below management::FUNCTION_CONFIRM_MINIMUM bytes.
    MFuncPropCon(const uint8_t* data, uint32_t size, bool attach);

    /// Each field guarded ("---" when unreadable). Never throws.
    void toProperties(utility::PropertyCollection& properties) const override;
    bool isValid() const override;
    void initialize() override;
};

} // namespace knx
} // namespace frame
} // namespace lumora

#endif
