#ifndef Lumora_Frame_Knx_SecureApdu_INCLUDED
#define Lumora_Frame_Knx_SecureApdu_INCLUDED

#include "frame/AbstractProtocolFrame.h"

namespace lumora {
namespace frame {
namespace knx {

/// The secured APDU of KNX Data Security (service 0x3F1):
///
///   0 TPCI, bits 1-0 = 3   1 0xF1   2 security control field
///   3-8 sequence number    9..size-5 payload   last 4 message authentication code
///
/// 13 bytes at least (empty payload).
class SecureApdu : public AbstractProtocolFrame
{
public:
    /// 13 bytes, capacity 13, all zero but the APCI.
    SecureApdu();
    /// size zero bytes with room for capacity, then the APCI.
    SecureApdu(uint32_t size, uint32_t capacity);
    /// BufferTooSmallException below 13 bytes.
    SecureApdu(const uint8_t* data, uint32_t size, bool attach);

    /// "apci", "scf" (byte 2 bits 2-0), "seq_nr", "data",
    /// "message_authentication_code", each guarded.
    void toProperties(utility::PropertyCollection& properties) const override;
    /// Writes the APCI 0x3F1.
    void initialize() override;

    /// View of bytes 3-8.
    Buffer getSeqNr() const;
    /// Copies 6 bytes; BufferTooSmallException for a shorter source.
    void setSeqNr(const Buffer& source);
    /// View of the payload (from byte 9, size - 13 bytes).
    Buffer getData() const;
    /// The payload takes the source's length (the code behind it moves) and
    /// bytes; OutOfBoundsException when the new size exceeds the capacity.
    void setData(const Buffer& source);
};

} // namespace knx
} // namespace frame
} // namespace lumora

#endif
