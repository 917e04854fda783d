#ifndef Lumora_Knx_Emi1_Frame_INCLUDED
#define Lumora_Knx_Emi1_Frame_INCLUDED

#include "knx/AbstractFrame.h"
#include "knx/ControlField.h"
#include "knx/GenericTelegram.h"
#include "knx/emi1/AtNpciLength.h"

namespace lumora {
namespace knx {
namespace emi1 {

/// The EMI1 L_Data telegram: message code, control byte, source, destination,
/// address type/NPCI/length, TPCI, APCI, data. No extended frames.
class Frame : public AbstractFrame
{
public:
    Frame();
    ~Frame() override;

    /// AbstractFrame's reset; control byte and address-type byte to defaults.
    void reset() override;

protected:
    void registerFormatters() override;
    void doSetLength(uint8_t value) override { _atNpciLength.length = value & 0x0F; }
    uint8_t doGetLength() const override { return _atNpciLength.length; }
    void doSetRepeatFlag(uint8_t value) override { _controlField.repeat = value & 1; }
    uint8_t doGetRepeatFlag() const override { return _controlField.repeat; }
    void doSetPriority(uint8_t value) override { _controlField.priority = value & 3; }
    uint8_t doGetPriority() const override { return _controlField.priority; }
    void doSetAckRequest(uint8_t value) override { _controlField.ackRequest = value & 1; }
    uint8_t doGetAckRequest() const override { return _controlField.ackRequest; }
    void doSetConfirm(uint8_t value) override { _controlField.confirm = value & 1; }
    uint8_t doGetConfirm() const override { return _controlField.confirm; }
    void doSetAddressType(uint8_t value) override { _atNpciLength.addressType = value & 1; }
    uint8_t doGetAddressType() const override { return _atNpciLength.addressType; }
    void doSetHopCount(uint8_t value) override { _atNpciLength.npci = value & 7; }
    uint8_t doGetHopCount() const override { return _atNpciLength.npci; }

private:
    ControlField _controlField;
    AtNpciLength _atNpciLength;
};

/// Any EMI1 L_Data telegram with raw data, its message code open.
using L_Data = GenericTelegram<Frame, 0x00, 1, 0>;

/// Returns for the EMI1 message codes 0x11, 0x15, 0x21-0x24, 0x2A, 0x2B, 0x31,
/// 0x35-0x37, 0x42-0x4F, 0xA0; otherwise Poco::InvalidArgumentException
/// "Invalid EMI1 code".
void checkMessageCode(uint8_t code);

} // namespace emi1
} // namespace knx
} // namespace lumora

#endif
