/*
 * Packs and unpacks the transport control byte of a KNX telegram and classifies the telegram from
 * it. The two low bits of that byte belong to the APCI in data telegrams but to the service code
 * in control telegrams, so the TPCI accessors branch on the control flag. The setTpci functions at
 * the end turn a frame into a given service, and getKind reads the service back.
 */
#include "knx/AbstractFrame.h"

#include "frame/knx/ShortApci.h"

namespace lumora {
namespace knx {

namespace {

const uint8_t CONTROL_FLAG = 0x80;
const uint8_t NUMBERED_FLAG = 0x40;
const uint8_t SEQUENCE_MASK = 0x3C;
const uint8_t LOW_BITS = 0x03;
const uint16_t A_GROUP_VALUE_RESPONSE = 0x040;
const uint16_t A_GROUP_VALUE_WRITE = 0x080;

// Keeps the sequence number the frame already has. A T_ACK for 5 gives 0x80 | 0x40 | 0x14 | 0x02 =
// 0xD6.
void setControlService(AbstractFrame& frame, bool numbered, uint8_t code)
{
    frame.setAddressType(0);
    const uint8_t sequence = static_cast<uint8_t>(frame.getSequenceNumber() << 2);
    frame.setTpci(static_cast<uint8_t>(CONTROL_FLAG | (numbered ? NUMBERED_FLAG : 0) | sequence | code));
}

} // namespace

AbstractFrame::AbstractFrame() = default;

AbstractFrame::~AbstractFrame() = default;

void AbstractFrame::reset()
{
    BaseTelegramFormatter::reset();
    _source.value = 0;
    _destination.value = 0;
    _tpciApci.reset();
}

void AbstractFrame::beforeWrite()
{
    BaseTelegramFormatter::beforeWrite();
    // The length is one more than the size of the last child, so a last child of 2 bytes gives 3.
    if (isDataTelegram() && !children().empty())
        setLength(static_cast<uint8_t>(children().back()->size() + 1));
    else
        setLength(0);
}

uint8_t AbstractFrame::getTpci() const
{
    const uint8_t tpci = _tpciApci.tpci;
    return (tpci & CONTROL_FLAG) ? tpci : static_cast<uint8_t>(tpci & ~LOW_BITS);
}

void AbstractFrame::setTpci(uint8_t tpci)
{
    // For data, the APCI bits already stored survive: setting 0x40 over a stored 0x03 gives 0x43.
    if (tpci & CONTROL_FLAG)
        _tpciApci.tpci = tpci;
    else
        _tpciApci.tpci = static_cast<uint8_t>((tpci & ~LOW_BITS) | (_tpciApci.tpci & LOW_BITS));
}

uint8_t AbstractFrame::getSequenceNumber() const
{
    return static_cast<uint8_t>((_tpciApci.tpci & SEQUENCE_MASK) >> 2);
}

void AbstractFrame::setSequenceNumber(uint8_t sequenceNumber)
{
    _tpciApci.tpci = static_cast<uint8_t>((_tpciApci.tpci & ~SEQUENCE_MASK) | ((sequenceNumber & 0x0F) << 2));
}

void AbstractFrame::setNumbered(bool numbered)
{
    _tpciApci.tpci = static_cast<uint8_t>(numbered ? (_tpciApci.tpci | NUMBERED_FLAG) : (_tpciApci.tpci & ~NUMBERED_FLAG));
}

void AbstractFrame::setControlFlag(bool control)
{
    _tpciApci.tpci = static_cast<uint8_t>(control ? (_tpciApci.tpci | CONTROL_FLAG) : (_tpciApci.tpci & ~CONTROL_FLAG));
}

bool AbstractFrame::isDataTelegram() const
{
    return !_tpciApci.isControl();
}

bool AbstractFrame::isShortDataTelegram() const
{
    if (!isDataTelegram())
        return false;
    const uint16_t apci = getApci();
    if (!frame::knx::isShortApci(apci))
        return false;
    // For these two services the APCI alone does not decide; a length above 1 means value bytes
    // follow it.
    if (apci == A_GROUP_VALUE_WRITE || apci == A_GROUP_VALUE_RESPONSE)
        return getLength() == 1;
    return true;
}

int AbstractFrame::getKind() const
{
    if (isGroupAddressed())
        return getDestination() == 0 ? KIND_BROADCAST : KIND_GROUP;
    const bool numbered = (_tpciApci.tpci & NUMBERED_FLAG) != 0;
    if (isDataTelegram())
        return numbered ? KIND_T_DATA_CONNECTED : KIND_T_DATA_INDIVIDUAL;
    // Bit 0 picks the second of each pair: codes 0 and 1 give T_Connect and T_Disconnect, 2 and 3
    // give T_ACK and T_NAK. The kind constants of a pair must therefore be adjacent.
    return (numbered ? KIND_T_ACK : KIND_T_CONNECT) + (_tpciApci.tpci & 0x01);
}

void setTpciConnect(AbstractFrame& frame) { setControlService(frame, false, 0); }
void setTpciDisconnect(AbstractFrame& frame) { setControlService(frame, false, 1); }
void setTpciAck(AbstractFrame& frame) { setControlService(frame, true, 2); }
void setTpciNak(AbstractFrame& frame) { setControlService(frame, true, 3); }

void setTpciDataConnected(AbstractFrame& frame)
{
    frame.setAddressType(0);
    frame.setControlFlag(false);
    frame.setNumbered(true);
}

void setTpciDataIndividual(AbstractFrame& frame)
{
    frame.setAddressType(0);
    frame.setControlFlag(false);
    frame.setNumbered(false);
    // Unnumbered data carries no sequence, so old bits are cleared, whereas setTpciDataConnected
    // keeps them.
    frame.setSequenceNumber(0);
}

} // namespace knx
} // namespace lumora
