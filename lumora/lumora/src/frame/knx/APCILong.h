#ifndef Lumora_Frame_Knx_APCILong_INCLUDED
#define Lumora_Frame_Knx_APCILong_INCLUDED

#include "frame/AbstractProtocolFrame.h"

namespace lumora {
namespace frame {
namespace knx {

/// A generic APDU of a 10-bit service: byte 0 bits 1-0 and byte 1 are the
/// APCI, the service data follows from byte 2.
class APCILong : public AbstractProtocolFrame
{
public:
    /// BufferTooSmallException below 2 bytes.
    APCILong(const uint8_t* data, uint32_t size, bool attach);

    /// "apci" (uint16_t, 10-bit), "data" (bytes from byte 2), each guarded.
    void toProperties(utility::PropertyCollection& properties) const override;
    /// APCI 0: byte 0 bits 1-0 cleared, byte 1 = 0.
    void initialize() override;

    uint16_t getApci() const;
};

} // namespace knx
} // namespace frame
} // namespace lumora

#endif
