#ifndef Lumora_Frame_Knx_APCIShort_INCLUDED
#define Lumora_Frame_Knx_APCIShort_INCLUDED

#include "frame/AbstractProtocolFrame.h"

namespace lumora {
namespace frame {
namespace knx {

/// A generic APDU of a 4-bit service: byte 0 bits 1-0 and byte 1 bits 7-6
/// are the APCI, byte 1 bits 5-0 six data bits, more data from byte 2.
class APCIShort : public AbstractProtocolFrame
{
public:
    /// BufferTooSmallException below 2 bytes.
    APCIShort(const uint8_t* data, uint32_t size, bool attach);

    /// "apci" (uint16_t, 4-bit), "data_short" (uint8_t), "data" (bytes from
    /// byte 2), each guarded.
    void toProperties(utility::PropertyCollection& properties) const override;
    /// APCI 0: byte 0 bits 1-0 and byte 1 bits 7-6 cleared; the data stays.
    void initialize() override;

    uint16_t getApci() const;
};

} // namespace knx
} // namespace frame
} // namespace lumora

#endif
