#ifndef Lumora_Frame_Knx_TPDU_INCLUDED
#define Lumora_Frame_Knx_TPDU_INCLUDED

#include "frame/AbstractProtocolFrame.h"

namespace lumora {
namespace frame {
namespace knx {

/// The TPCI octet with which a TPDU begins.
///
///   bit 7    data/control flag (0 data, 1 control telegram)
///   bit 6    numbered (connection-oriented, carries a sequence number)
///   bits 5-2 sequence number
///   bits 1-0 control data of a control telegram (APCI bits 9-8 in a data telegram)
///
/// Accessors throw OutOfBoundsException (0x7001) on a view without a byte.
class TPDU : public AbstractProtocolFrame
{
public:
    /// One own zero byte.
    TPDU();
    /// Views (attach) or copies the bytes; BufferTooSmallException for size 0.
    TPDU(const uint8_t* data, uint32_t size, bool attach);

    /// "data_control_flag", "numbered", "seq_no", "control_data"; an
    /// unreadable field becomes "---". Never throws.
    void toProperties(utility::PropertyCollection& properties) const override;

    uint8_t getDataControlFlag() const;
    void setDataControlFlag(bool control);
    uint8_t getNumbered() const;
    void setNumbered(bool numbered);
    uint8_t getSeqNo() const;
    /// Keeps the low four bits of seqNo.
    void setSeqNo(uint8_t seqNo);
    uint8_t getControlData() const;
    void setControlData(uint8_t controlData);
};

} // namespace knx
} // namespace frame
} // namespace lumora

#endif
