#ifndef Lumora_Knx_ExtendedControlField_INCLUDED
#define Lumora_Knx_ExtendedControlField_INCLUDED

#include "knx/AbstractFormatter.h"

namespace lumora {
namespace knx {

/// cEMI control field 2 (1 byte): address type (7; 1 group), hop count
/// (6-4), extended frame format (3-0). Defaults write 0x60.
class ExtendedControlField : public AbstractFormatter
{
public:
    ExtendedControlField();

    int size() const override { return 1; }
    bool isValid() const override { return true; }
    void reset() override;
    int read(const Buffer& buffer) override;
    int write(Buffer& buffer) override;

    void setFromByte(uint8_t byte);
    uint8_t toByte() const;

    uint8_t addressType;
    uint8_t hopCount;
    uint8_t extendedFrameFormat;
};

} // namespace knx
} // namespace lumora

#endif
