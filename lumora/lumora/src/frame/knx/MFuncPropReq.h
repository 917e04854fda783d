#ifndef Lumora_Frame_Knx_MFuncPropReq_INCLUDED
#define Lumora_Frame_Knx_MFuncPropReq_INCLUDED

#include "frame/AbstractProtocolFrame.h"

namespace lumora {
namespace frame {
namespace knx {

/// M_FuncPropCommand.req (0xF8) and M_FuncPropStateRead.req (0xF9): object type, instance, property id, then the data (byte 5 to the end).
/// Built by the cEMI entry points as a view; isValid is always true (the
/// entry points check the length before building).
class MFuncPropReq : public AbstractProtocolFrame
{
public:
    /// View (attach) or copy; BufferTooSmallException below management::FUNCTION_REQUEST_MINIMUM bytes.
    MFuncPropReq(const uint8_t* data, uint32_t size, bool attach);

    /// Each field guarded ("---" when unreadable). Never throws.
    void toProperties(utility::PropertyCollection& properties) const override;
    bool isValid() const override;
    void initialize() override;
};

} // namespace knx
} // namespace frame
} // namespace lumora

#endif
