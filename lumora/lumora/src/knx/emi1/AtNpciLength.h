#ifndef Lumora_Knx_Emi1_AtNpciLength_INCLUDED
#define Lumora_Knx_Emi1_AtNpciLength_INCLUDED

#include "knx/AbstractFormatter.h"

namespace lumora {
namespace knx {
namespace emi1 {

/// EMI's byte after the destination: address type (7), NPCI = hop count
/// (6-4), length (3-0). Defaults 0, 6, 0 (0x60).
class AtNpciLength : public AbstractFormatter
{
public:
    AtNpciLength();

    int size() const override { return 1; }
    bool isValid() const override { return true; }
    void reset() override;
    int read(const Buffer& buffer) override;
    int write(Buffer& buffer) override;

    void setFromByte(uint8_t byte);
    uint8_t toByte() const;

    uint8_t addressType;
    uint8_t npci;
    uint8_t length;
};

} // namespace emi1
} // namespace knx
} // namespace lumora

#endif
