/*
 * Plays a KNX device on a test port. The constructor installs one rule each for connect, connected
 * data and individual data. Each rule passes the sent frame to a static handler, which returns the
 * frames to be received in reply. Handlers and setters lock the same State, so a test can change
 * the behaviour between telegrams. Both data handlers get their content from applicationAnswer()
 * and differ in acknowledgement, numbering and the TPCI they put on it.
 */
#include "support/ScriptedRemoteDevice.h"

namespace lumora {
namespace test {

namespace {

Bytes indication(uint16_t from, const Bytes& request, const Bytes& tpdu)
{
    return cemi::lData(cemi::L_DATA_IND, from, cemi::source(request), false, tpdu);
}

// A request shorter than 6 bytes (2 of TPCI/APCI, 4 of data) gives an empty result, which
// applicationAnswer() reports as no answer.
Bytes propertyResponse(const Bytes& tpdu, const std::map<std::pair<uint8_t, uint8_t>, Bytes>& properties)
{
    // Request data: object index, property id, count (4 bits) / start (12 bits).
    if (tpdu.size() < 6)
        return {};
    const uint8_t objectIndex = tpdu[2];
    const uint8_t propertyId = tpdu[3];
    auto it = properties.find({objectIndex, propertyId});
    // The count sits in the upper 4 bits: 10 01 means one element from index 1, 00 01 means no
    // elements. The count and start index of the request are not looked at.
    Bytes data = {objectIndex, propertyId, static_cast<uint8_t>(it == properties.end() ? 0x00 : 0x10), 0x01};
    if (it != properties.end())
    {
        for (uint8_t byte : it->second)
            data.push_back(byte);
    }
    return cemi::apdu(0x00, ScriptedRemoteDevice::A_PROPERTY_VALUE_RESPONSE, data);
}

// The first octet holds the TPCI in its upper six bits and the top two APCI bits below, so those
// two must survive: TPCI 0x44 on 0x03 gives 0x47. The application data must not be empty.
Bytes withTpci(Bytes application, uint8_t tpci)
{
    application.at(0) = static_cast<uint8_t>((tpci & 0xFC) | (application[0] & 0x03));
    return application;
}

} // namespace

ScriptedRemoteDevice::ScriptedRemoteDevice(TestKnxPort& port, uint16_t address) :
    _port(port),
    _address(address),
    _state(std::make_shared<State>())
{
    // A group address can have the same 16-bit value as the device, hence the check of the address
    // type.
    const Matcher toDevice = allOf({messageCodeIs(cemi::L_DATA_REQ), destinationIs(address),
        [](const Bytes& frame) { return !cemi::isGroup(frame); }});
    // The rules capture the state and not this, so a rule that outlives the object still finds
    // valid data.
    auto state = _state;
    _port.addRule(allOf({toDevice, tpciServiceIs(cemi::tConnect())}),
        [state, address](const Bytes& sent) { return onConnect(state, address, sent); });
    _port.addRule(allOf({toDevice, tpciServiceIs(cemi::tDataConnected(0))}),
        [state, address](const Bytes& sent) { return onConnectedData(state, address, sent); });
    _port.addRule(allOf({toDevice, tpciServiceIs(0x00)}),
        [state, address](const Bytes& sent) { return onIndividualData(state, address, sent); });
}

void ScriptedRemoteDevice::setAckMode(AckMode mode)
{
    std::lock_guard<std::mutex> lock(_state->mutex);
    _state->ackMode = mode;
}

void ScriptedRemoteDevice::setRefuseConnect(bool refuse)
{
    std::lock_guard<std::mutex> lock(_state->mutex);
    _state->refuseConnect = refuse;
}

void ScriptedRemoteDevice::setProperty(uint8_t objectIndex, uint8_t propertyId, const Bytes& value)
{
    std::lock_guard<std::mutex> lock(_state->mutex);
    _state->properties[{objectIndex, propertyId}] = value;
}

void ScriptedRemoteDevice::setAnswer(uint16_t requestApci, ApplicationAnswer answer)
{
    std::lock_guard<std::mutex> lock(_state->mutex);
    _state->answers[requestApci] = std::move(answer);
}

int ScriptedRemoteDevice::getConnectedDataCount() const
{
    std::lock_guard<std::mutex> lock(_state->mutex);
    return _state->connectedData;
}

std::vector<Bytes> ScriptedRemoteDevice::onConnect(const std::shared_ptr<State>& state, uint16_t self,
    const Bytes& sent)
{
    std::lock_guard<std::mutex> lock(state->mutex);
    // Numbering restarts with each T_Connect, even a refused one; the count of connected data goes
    // on.
    state->sequence = 0;
    if (state->refuseConnect)
        return {indication(self, sent, {cemi::tDisconnect()})};
    return {};
}

std::vector<Bytes> ScriptedRemoteDevice::onConnectedData(const std::shared_ptr<State>& state, uint16_t self,
    const Bytes& sent)
{
    std::lock_guard<std::mutex> lock(state->mutex);
    ++state->connectedData;
    // The sequence number is in bits 2 to 5: 0x4C gives 3.
    const uint8_t sequence = static_cast<uint8_t>((cemi::tpci(sent) >> 2) & 0x0F);
    std::vector<Bytes> replies;
    if (state->ackMode == AckMode::Ack)
        replies.push_back(indication(self, sent, {cemi::tAck(sequence)}));
    else if (state->ackMode == AckMode::Nak)
        replies.push_back(indication(self, sent, {cemi::tNak(sequence)}));
    Bytes answer;
    // Only an acknowledged telegram gets an application answer, and the acknowledgement comes
    // first in the list.
    if (state->ackMode == AckMode::Ack && applicationAnswer(*state, sent, answer))
    {
        replies.push_back(indication(self, sent, withTpci(answer, cemi::tDataConnected(state->sequence))));
        // Four bits wide: 15 is followed by 0.
        state->sequence = static_cast<uint8_t>((state->sequence + 1) & 0x0F);
    }
    return replies;
}

std::vector<Bytes> ScriptedRemoteDevice::onIndividualData(const std::shared_ptr<State>& state, uint16_t self,
    const Bytes& sent)
{
    std::lock_guard<std::mutex> lock(state->mutex);
    Bytes answer;
    if (!applicationAnswer(*state, sent, answer))
        return {};
    return {indication(self, sent, withTpci(answer, 0x00))};
}

// An answer set for the APCI goes before the stored properties, even for a property read. It runs
// with the state locked, so it must not call this device's setters or getConnectedDataCount(): the
// mutex is not recursive. An empty answer means that the device stays silent.
bool ScriptedRemoteDevice::applicationAnswer(State& state, const Bytes& sent, Bytes& answer)
{
    const uint16_t apci = cemi::apci(sent);
    auto custom = state.answers.find(apci);
    if (custom != state.answers.end())
        answer = custom->second(cemi::tpdu(sent));
    else if (apci == A_PROPERTY_VALUE_READ)
        answer = propertyResponse(cemi::tpdu(sent), state.properties);
    return !answer.empty();
}

} // namespace test
} // namespace lumora
