#ifndef Lumora_Knx_Cemi_Frame_INCLUDED
#define Lumora_Knx_Cemi_Frame_INCLUDED

#include "frame/knx/MessageCode.h"
#include "knx/AbstractFrame.h"
#include "knx/ByteFormatter.h"
#include "knx/ControlField.h"
#include "knx/ExtendedControlField.h"
#include "knx/GenericTelegram.h"
#include "knx/cemi/AdditionalInfo.h"

namespace lumora {
namespace knx {
namespace cemi {

/// The cEMI L_Data telegram: message code, additional information, control
/// field 1, control field 2, source, destination, NPDU length, TPCI, APCI,
/// data (the raw payload or a scaffold's data formatter).
class Frame : public AbstractFrame
{
public:
    Frame();
    ~Frame() override;

    /// AbstractFrame's reset, additional information emptied, both control
    /// fields back to their defaults; the length byte keeps its value.
    void reset() override;
    /// AbstractFrame's; a length above 15 makes it an extended frame.
    void beforeWrite() override;

    const std::vector<uint8_t>& getAdditionalInfo() const { return _additionalInfo.data; }
    std::vector<uint8_t>& getAdditionalInfo() { return _additionalInfo.data; }
    uint8_t getAdditionalInfoLength() const { return static_cast<uint8_t>(_additionalInfo.data.size()); }
    /// Resizes the additional information; new bytes are 0.
    void setAdditionalInfoLength(uint8_t length) { _additionalInfo.data.resize(length, 0); }
    void setControlField1(uint8_t byte) { _controlField1.setFromByte(byte); }
    void setControlField2(uint8_t byte) { _controlField2.setFromByte(byte); }
    uint8_t getControlField1() const { return _controlField1.toByte(); }
    uint8_t getControlField2() const { return _controlField2.toByte(); }
    void setFrameType(uint8_t standard) { _controlField1.frameType = standard & 1; }
    void setExtendedFrameFormat(uint8_t format) { _controlField2.extendedFrameFormat = format & 0x0F; }
    void setBroadcastFlag(uint8_t broadcast) { _controlField1.broadcast = broadcast & 1; }
    bool isSystemBroadcast() const { return _controlField1.broadcast == 0; }

protected:
    void registerFormatters() override;
    void doSetLength(uint8_t value) override { _length.value = value; }
    uint8_t doGetLength() const override { return _length.value; }
    void doSetRepeatFlag(uint8_t value) override { _controlField1.repeat = value & 1; }
    uint8_t doGetRepeatFlag() const override { return _controlField1.repeat; }
    void doSetPriority(uint8_t value) override { _controlField1.priority = value & 3; }
    uint8_t doGetPriority() const override { return _controlField1.priority; }
    void doSetAckRequest(uint8_t value) override { _controlField1.ackRequest = value & 1; }
    uint8_t doGetAckRequest() const override { return _controlField1.ackRequest; }
    void doSetConfirm(uint8_t value) override { _controlField1.confirm = value & 1; }
    uint8_t doGetConfirm() const override { return _controlField1.confirm; }
    void doSetAddressType(uint8_t value) override { _controlField2.addressType = value & 1; }
    uint8_t doGetAddressType() const override { return _controlField2.addressType; }
    void doSetHopCount(uint8_t value) override { _controlField2.hopCount = value & 7; }
    uint8_t doGetHopCount() const override { return _controlField2.hopCount; }

private:
    AdditionalInfo _additionalInfo;
    ControlField _controlField1;
    ExtendedControlField _controlField2;
    ByteFormatter _length;
};

/// Any cEMI L_Data telegram, its message code open (read from the bytes).
using L_Data = GenericTelegram<Frame, 0x00, 1, 0>;
using L_Data_Req = GenericTelegram<Frame, frame::knx::mc::L_DATA_REQ, 1, 1>;
using L_Data_Ind = GenericTelegram<Frame, frame::knx::mc::L_DATA_IND, 1, 1>;
using L_Data_Con = GenericTelegram<Frame, frame::knx::mc::L_DATA_CON, 1, 1>;

} // namespace cemi
} // namespace knx
} // namespace lumora

#endif
