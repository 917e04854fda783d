#ifndef Lumora_Knx_Cemi_PC_Value_INCLUDED
#define Lumora_Knx_Cemi_PC_Value_INCLUDED

#include "knx/BaseTelegramFormatter.h"
#include "knx/ByteFormatter.h"
#include "knx/WordFormatter.h"

namespace lumora {
namespace knx {
namespace cemi {

/// PC value management telegram: message code, count (byte), address
/// (word); GenericTelegram instances append the raw payload as data.
class PC_Value : public BaseTelegramFormatter
{
public:
    PC_Value();

    /// count := payload size when the payload holds data.
    void beforeWrite() override;

    void setCount(uint8_t count) { _count.value = count; }
    uint8_t getCount() const { return _count.value; }
    void setAddress(uint16_t address) { _address.value = address; }
    uint16_t getAddress() const { return _address.value; }

private:
    ByteFormatter _count;
    WordFormatter _address;
};

} // namespace cemi
} // namespace knx
} // namespace lumora

#endif
