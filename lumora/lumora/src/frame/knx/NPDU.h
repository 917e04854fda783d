#ifndef Lumora_Frame_Knx_NPDU_INCLUDED
#define Lumora_Frame_Knx_NPDU_INCLUDED

#include "frame/AbstractProtocolFrame.h"

namespace lumora {
namespace frame {
namespace knx {

/// The NPDU length octet: in a cEMI L_Data frame the number of octets that
/// follow the TPCI. The whole octet is the value; where it also carries other
/// fields (the TP1 length octet) the owning frame masks it itself.
class NPDU : public AbstractProtocolFrame
{
public:
    /// One own zero byte.
    NPDU();
    /// Views (attach) or copies the bytes; BufferTooSmallException for size 0.
    NPDU(const uint8_t* data, uint32_t size, bool attach);

    /// "length", or "---" when the byte cannot be read. Never throws.
    void toProperties(utility::PropertyCollection& properties) const override;

    /// Byte 0; OutOfBoundsException on a view without a byte.
    uint8_t getLength() const;
};

} // namespace knx
} // namespace frame
} // namespace lumora

#endif
