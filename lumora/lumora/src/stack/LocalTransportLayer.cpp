/*
 * Translates between L_Data telegrams above and the interface's cEMI transport services below. The
 * sending side confirms a request upwards before passing anything down, so that confirmation says
 * nothing about delivery. It also remembers the partner's address, which the receiving side puts
 * back into indications as their source.
 */
#include "stack/LocalTransportLayer.h"

#include "access/core/KnxPacket.h"
#include "frame/knx/MessageCode.h"
#include "knx/cemi/Frame.h"

#include <map>

namespace lumora {
namespace stack {

namespace {

using namespace frame::knx::mc;

// Telegram kind of an L_Data.req -> the cEMI transport-layer request.
const std::map<int, uint8_t> TRANSPORT_REQUESTS = {
    {knx::KIND_T_DATA_CONNECTED, T_DATA_CONNECTED_REQ},
    {knx::KIND_T_DATA_INDIVIDUAL, T_DATA_INDIVIDUAL_REQ},
    {knx::KIND_T_CONNECT, T_CONNECT_REQ},
    {knx::KIND_T_DISCONNECT, T_DISCONNECT_REQ}};

// Writes into a new buffer each time, so the caller may go on changing the telegram; properties of
// the original packet are not carried over.
connector::Packet::Ptr toPacket(knx::cemi::L_Data& telegram)
{
    std::vector<uint8_t> bytes;
    telegram.write(bytes);
    return std::make_shared<access::KnxPacket>(bytes);
}

} // namespace

LocalTransportLayer::LocalTransportLayer(AbstractStack* stack) :
    KnxLayer(ID, stack)
{
}

LocalTransportLayer::~LocalTransportLayer() = default;

void LocalTransportLayer::send(connector::Packet::Ptr packet)
{
    if (!isKnx(*packet))
    {
        sendDown(packet);
        return;
    }
    knx::cemi::L_Data telegram;
    telegram.read(packet->getBuffer());
    if (telegram.getMessageCode() != L_DATA_REQ)
    {
        sendDown(packet);
        return;
    }
    // The interface confirms nothing that it does not put on the bus, so the
    // layer confirms every request itself.
    telegram.setMessageCode(L_DATA_CON);
    sendUp(toPacket(telegram));
    telegram.setMessageCode(L_DATA_REQ);

    auto request = TRANSPORT_REQUESTS.find(telegram.getKind());
    if (request == TRANSPORT_REQUESTS.end())
    {
        // The original packet goes down here, not the parsed telegram, so its bytes stay as they
        // came.
        sendDown(packet);
        return;
    }
    // Saved now because the telegram's own destination is zeroed below.
    const uint16_t destination = telegram.getDestination();
    telegram.setMessageCode(request->second);
    telegram.setControlField1(0);
    telegram.setControlField2(0);
    telegram.setSource(0);
    telegram.setDestination(0);
    telegram.setTpci(0); // 6 bits TPCI cleared, APCI bits 1-0 kept
    switch (request->second)
    {
    // Example: a T_Connect to 0x1105 stores 0x1105, and a later T_Data_Connected.ind goes up with
    // source 0x1105.
    case T_CONNECT_REQ:
        _connectedAddress = destination;
        break;
    case T_DISCONNECT_REQ:
        _connectedAddress = 0;
        break;
    case T_DATA_INDIVIDUAL_REQ:
        // Stored before sending, since the answer may arrive on the receive thread while sendDown
        // still runs.
        _connectedAddress = destination;
        sendDown(toPacket(telegram));
        break;
    default:
        sendDown(toPacket(telegram));
        break;
    }
}

void LocalTransportLayer::receive(connector::Packet::Ptr packet)
{
    if (!isKnx(*packet))
    {
        sendUp(packet);
        return;
    }
    auto knxPacket = std::dynamic_pointer_cast<access::KnxPacket>(packet);
    const std::vector<uint8_t>* bytes = knxPacket ? &knxPacket->getBuffer() : nullptr;
    // The empty check must precede the access to the first byte; other message codes go up
    // unparsed.
    if (!bytes || bytes->empty() || ((*bytes)[0] != T_DATA_CONNECTED_IND && (*bytes)[0] != T_DATA_INDIVIDUAL_IND))
    {
        sendUp(packet);
        return;
    }
    knx::cemi::L_Data telegram;
    telegram.read(*bytes);
    const bool connected = telegram.getMessageCode() == T_DATA_CONNECTED_IND;
    telegram.setMessageCode(L_DATA_IND);
    // After a disconnect this is 0.
    telegram.setSource(_connectedAddress);
    telegram.setAddressType(0);
    telegram.setControlFlag(false);
    telegram.setNumbered(connected);
    sendUp(toPacket(telegram));
}

} // namespace stack
} // namespace lumora
