#ifndef Lumora_Knx_AbstractFrame_INCLUDED
#define Lumora_Knx_AbstractFrame_INCLUDED

#include "knx/BaseTelegramFormatter.h"
#include "knx/TpciApci.h"
#include "knx/WordFormatter.h"

namespace lumora {
namespace knx {

/// Telegram kinds of getKind.
enum TelegramKind
{
    KIND_BROADCAST = 1,
    KIND_GROUP = 2,
    KIND_T_DATA_INDIVIDUAL = 3,
    KIND_T_DATA_CONNECTED = 4,
    KIND_T_CONNECT = 5,
    KIND_T_DISCONNECT = 6,
    KIND_T_ACK = 7,
    KIND_T_NAK = 8
};

/// The common interface of L_Data-like telegrams (cemi::Frame, emi1::Frame):
/// addresses, transport control and application control, so that the
/// kernel, services and security layer work on cEMI and EMI alike. Each
/// concrete frame registers all its fields, in wire order, in
/// registerFormatters; the link fields live where the frame says (do*).
class AbstractFrame : public BaseTelegramFormatter
{
public:
    AbstractFrame();
    ~AbstractFrame() override;

    /// Addresses 0, TPCI/APCI 0.
    void reset() override;
    /// Length := size of the last child + 1 for a data telegram, else 0.
    void beforeWrite() override;

    uint16_t getSource() const { return _source.value; }
    void setSource(uint16_t address) { _source.value = address; }
    uint16_t getDestination() const { return _destination.value; }
    void setDestination(uint16_t address) { _destination.value = address; }

    uint8_t getLength() const { return doGetLength(); }
    void setLength(uint8_t value) { doSetLength(value); }
    uint8_t getRepeatFlag() const { return doGetRepeatFlag(); }
    void setRepeatFlag(uint8_t value) { doSetRepeatFlag(value); }
    uint8_t getPriority() const { return doGetPriority(); }
    void setPriority(uint8_t value) { doSetPriority(value); }
    uint8_t getAckRequest() const { return doGetAckRequest(); }
    void setAckRequest(uint8_t value) { doSetAckRequest(value); }
    uint8_t getConfirm() const { return doGetConfirm(); }
    void setConfirm(uint8_t value) { doSetConfirm(value); }
    /// 1 group, 0 individual.
    uint8_t getAddressType() const { return doGetAddressType(); }
    void setAddressType(uint8_t value) { doSetAddressType(value); }
    uint8_t getHopCount() const { return doGetHopCount(); }
    void setHopCount(uint8_t value) { doSetHopCount(value); }

    /// Whole byte for a control telegram; bits 1-0 cleared for a data telegram.
    uint8_t getTpci() const;
    /// A byte with bit 7 set is taken whole; otherwise bits 7-2 are taken and
    /// the APCI bits 1-0 kept.
    void setTpci(uint8_t tpci);
    uint8_t getSequenceNumber() const;
    void setSequenceNumber(uint8_t sequenceNumber);
    void setNumbered(bool numbered);
    void setControlFlag(bool control);
    bool isDataTelegram() const;

    /// The 10-bit APCI; a short service reads as its base code (0x200).
    uint16_t getApci() const { return _tpciApci.getApci(); }
    void setApci(uint16_t apci) { _tpciApci.setApci(apci); }
    uint8_t getApciData() const { return _tpciApci.getApciData(); }
    void setApciData(uint8_t data) { _tpciApci.setApciData(data); }

    bool isGroupAddressed() const { return getAddressType() == 1; }
    bool isIndividualAddressed() const { return getAddressType() == 0; }
    bool isBroadcast() const { return isGroupAddressed() && getDestination() == 0; }
    /// Short APCI whose data fits the six bits (group value services only
    /// with length 1); false for control telegrams and long APCIs.
    bool isShortDataTelegram() const;
    /// One of TelegramKind.
    int getKind() const;

protected:
    virtual void registerFormatters() = 0;
    virtual void doSetLength(uint8_t value) = 0;
    virtual uint8_t doGetLength() const = 0;
    virtual void doSetRepeatFlag(uint8_t value) = 0;
    virtual uint8_t doGetRepeatFlag() const = 0;
    virtual void doSetPriority(uint8_t value) = 0;
    virtual uint8_t doGetPriority() const = 0;
    virtual void doSetAckRequest(uint8_t value) = 0;
    virtual uint8_t doGetAckRequest() const = 0;
    virtual void doSetConfirm(uint8_t value) = 0;
    virtual uint8_t doGetConfirm() const = 0;
    virtual void doSetAddressType(uint8_t value) = 0;
    virtual uint8_t doGetAddressType() const = 0;
    virtual void doSetHopCount(uint8_t value) = 0;
    virtual uint8_t doGetHopCount() const = 0;

    WordFormatter _source;
    WordFormatter _destination;
    TpciApci _tpciApci;
};

/// Transport services (each first sets individual addressing):
/// T_Connect (control, unnumbered, code 0), T_Disconnect (code 1), T_ACK
/// (control, numbered, code 2), T_NAK (code 3), T_Data_Connected (data,
/// numbered; the transport layer sets the sequence number), T_Data_Individual
/// (data, unnumbered, sequence 0). The sequence number of the control
/// services is kept.
void setTpciConnect(AbstractFrame& frame);
void setTpciDisconnect(AbstractFrame& frame);
void setTpciAck(AbstractFrame& frame);
void setTpciNak(AbstractFrame& frame);
void setTpciDataConnected(AbstractFrame& frame);
void setTpciDataIndividual(AbstractFrame& frame);

} // namespace knx
} // namespace lumora

#endif
