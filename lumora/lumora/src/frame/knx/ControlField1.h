#ifndef Lumora_Frame_Knx_ControlField1_INCLUDED
#define Lumora_Frame_Knx_ControlField1_INCLUDED

#include "frame/AbstractProtocolFrame.h"

namespace lumora {
namespace frame {
namespace knx {

/// Control field 1 of a cEMI L_Data frame (also the first octet of a raw TP1
/// frame): one byte, owned or a view into a larger frame.
///
///   bit 7    frame type (1 standard, 0 extended)
///   bit 6    not interpreted
///   bit 5    repeat flag
///   bit 4    system broadcast flag (0 system broadcast, 1 broadcast)
///   bits 3-2 priority (3 low)
///   bit 1    acknowledge request
///   bit 0    confirm flag
///
/// Accessors throw OutOfBoundsException (0x7001) on a view without a byte.
class ControlField1 : public AbstractProtocolFrame
{
public:
    /// Own byte with the defaults 0xBC.
    ControlField1();
    /// Views (attach) or copies the bytes; BufferTooSmallException for size 0.
    ControlField1(const uint8_t* data, uint32_t size, bool attach);

    /// "frame_type_flag" (with its enumeration attributes), "repeat_flag",
    /// "system_broadcast_flag", "priority", "acknowledge_request_flag",
    /// "confirm_flag"; an unreadable field becomes "---". Never throws.
    void toProperties(utility::PropertyCollection& properties) const override;
    /// Writes the six defaults; bit 6 is kept.
    void initialize() override;

    uint8_t getFrameTypeFlag() const;
    void setFrameTypeFlag(bool standard);
    uint8_t getRepeatFlag() const;
    void setRepeatFlag(bool repeat);
    uint8_t getSystemBroadcastFlag() const;
    void setSystemBroadcastFlag(bool broadcast);
    uint8_t getPriority() const;
    void setPriority(uint8_t priority);
    uint8_t getAcknowledgeRequestFlag() const;
    void setAcknowledgeRequestFlag(bool request);
    uint8_t getConfirmFlag() const;
    void setConfirmFlag(bool confirm);
};

} // namespace knx
} // namespace frame
} // namespace lumora

#endif
