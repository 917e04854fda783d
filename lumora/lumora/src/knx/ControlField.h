#ifndef Lumora_Knx_ControlField_INCLUDED
#define Lumora_Knx_ControlField_INCLUDED

#include "knx/AbstractFormatter.h"

namespace lumora {
namespace knx {

/// cEMI control field 1, also the EMI control byte (1 byte): frame type (7),
/// repeat (5), broadcast (4; 0 system broadcast), priority (3-2), acknowledge
/// request (1), confirm (0). Defaults write 0xBC; bit 6 is written 0.
class ControlField : public AbstractFormatter
{
public:
    ControlField();

    int size() const override { return 1; }
    bool isValid() const override { return true; }
    void reset() override;
    int read(const Buffer& buffer) override;
    int write(Buffer& buffer) override;

    /// Splits the byte into the fields (bit 6 ignored).
    void setFromByte(uint8_t byte);
    uint8_t toByte() const;

    uint8_t frameType;
    uint8_t repeat;
    uint8_t broadcast;
    uint8_t priority;
    uint8_t ackRequest;
    uint8_t confirm;
};

} // namespace knx
} // namespace lumora

#endif
