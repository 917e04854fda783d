#ifndef Lumora_Knx_Emi2_PeiTelegrams_INCLUDED
#define Lumora_Knx_Emi2_PeiTelegrams_INCLUDED

#include "knx/BaseTelegramFormatter.h"
#include "knx/ByteFormatter.h"
#include "knx/SerialNumberFormatter.h"
#include "knx/WordFormatter.h"

#include <array>

namespace lumora {
namespace knx {
namespace emi2 {

/// PEI_Identify.req (0xA7): the message code only.
class PEI_Identify_Req : public BaseTelegramFormatter
{
public:
    PEI_Identify_Req();
    void reset() override;
    bool isValid() const override;
};

/// PEI_Identify.con (0xA8): individual address, serial number.
class PEI_Identify_Con : public BaseTelegramFormatter
{
public:
    PEI_Identify_Con();
    void reset() override;
    bool isValid() const override;

    uint16_t getIndividualAddress() const { return _individualAddress.value; }
    std::vector<uint8_t> getSerialNumber() const { return _serialNumber.value.toVector(); }

private:
    WordFormatter _individualAddress;
    SerialNumberFormatter _serialNumber;
};

/// PEI_Switch.req (0xA9): six bytes that select the interface's layers.
class PEI_Switch_Req : public BaseTelegramFormatter
{
public:
    PEI_Switch_Req();
    void reset() override;
    bool isValid() const override;

    /// 00 18 34 56 78 0A: link-layer mode.
    void setLinkLayer();
    /// 80 18 34 56 78 0A: bus-monitor mode.
    void setBusmonitor();

private:
    void setBytes(const std::array<uint8_t, 6>& bytes);

    std::array<ByteFormatter, 6> _bytes;
};

} // namespace emi2
} // namespace knx
} // namespace lumora

#endif
