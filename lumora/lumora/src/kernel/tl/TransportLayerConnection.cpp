/*
 * Runs one connection-oriented KNX link as a table-driven state machine. handleEvent turns a
 * telegram or timer packet into an event number, looks up the cell for that event and the current
 * state, runs its action and then stores the next state. Actions build telegrams of their own with
 * makeFollowUp, hand them down the stack or up to the user, and mark the handled packet with a
 * result code. Timer callbacks change no state: they post a packet that comes back through
 * handleEvent.
 */
#include "kernel/tl/TransportLayerConnection.h"

#include "connector/CallbackThreadManager.h"
#include "kernel/core/LayerError.h"
#include "kernel/core/ProtocolStack.h"
#include "kernel/tl/TransportLayer.h"

#include <Poco/Format.h>
#include <Poco/Logger.h>

namespace lumora {
namespace kernel {

namespace {

const uint8_t L_DATA_REQ = knx::cemi::L_Data_Req::MESSAGE_CODE;
const uint8_t L_DATA_IND = knx::cemi::L_Data_Ind::MESSAGE_CODE;
const uint8_t L_DATA_CON = knx::cemi::L_Data_Con::MESSAGE_CODE;
const uint8_t SYSTEM_PRIORITY = 0;
// Lies outside the table's rows, so handleEvent drops the packet without running an action or
// marking it.
const int NO_EVENT = -1;
// Must differ from every State value: 0 would read as CLOSED and would also take the connection
// out of the stack's set.
const int KEEP = -1;  // next state: unchanged
const int SEQUENCE_MODULO = 16;

uint8_t nextSequence(uint8_t sequence)
{
    return static_cast<uint8_t>((sequence + 1) % SEQUENCE_MODULO);
}

} // namespace

/// What the actions work on while one event is handled.
struct TransportLayerConnection::Context
{
    TransportLayer* protocolLayer_{nullptr};
    ProtocolPacket::Ptr protocolPacket_;
    // Filled for telegram events only. An action that a timer event can reach must not call
    // frame(), which throws when this is empty.
    std::unique_ptr<knx::cemi::L_Data> frame_;

    TransportLayer& layer() const
    {
        if (protocolLayer_ == nullptr)
            throw Poco::NullPointerException("protocolLayer_");
        return *protocolLayer_;
    }
    ProtocolPacket& packet() const
    {
        if (!protocolPacket_)
            throw Poco::NullPointerException("protocolPacket_");
        return *protocolPacket_;
    }
    knx::cemi::L_Data& frame() const
    {
        if (!frame_)
            throw Poco::NullPointerException("frame_");
        return *frame_;
    }
    void mark(int code) const { packet().setError(code, layer().getName()); }
};

using C = TransportLayerConnection;

// Action and next state per event (row, E0 to E26) and state (column:
// Closed, Open idle, Open wait, Connecting). Cells the Closed column never
// sees (telegrams from the partner or the port reach only existing
// connections) ignore and stay Closed; events that cannot arise for a
// connection bound to one partner (E1, E3, E7, E10, E14) do nothing.
const C::Transition C::TRANSITIONS[27][4] = {
    /* E0  T_Connect from partner */ {{&C::ignore, CLOSED}, {&C::ignore, OPEN_IDLE}, {&C::ignore, OPEN_WAIT}, {&C::ignore, CONNECTING}},
    /* E1 */ {{&C::none, KEEP}, {&C::none, KEEP}, {&C::none, KEEP}, {&C::none, KEEP}},
    /* E2  T_Disconnect from partner */ {{&C::ignore, CLOSED}, {&C::closedByPartner, CLOSED}, {&C::closedByPartner, CLOSED}, {&C::closedByPartner, CLOSED}},
    /* E3 */ {{&C::none, KEEP}, {&C::none, KEEP}, {&C::none, KEEP}, {&C::none, KEEP}},
    /* E4  expected data */ {{&C::ignore, CLOSED}, {&C::acceptData, OPEN_IDLE}, {&C::acceptData, OPEN_WAIT}, {&C::abortAction, CLOSED}},
    /* E5  repeated data */ {{&C::ignore, CLOSED}, {&C::ackRepeated, OPEN_IDLE}, {&C::ackRepeated, OPEN_WAIT}, {&C::ackRepeated, CONNECTING}},
    /* E6  data out of sequence */ {{&C::ignore, CLOSED}, {&C::nakData, OPEN_IDLE}, {&C::nakData, OPEN_WAIT}, {&C::abortAction, CLOSED}},
    /* E7 */ {{&C::none, KEEP}, {&C::none, KEEP}, {&C::none, KEEP}, {&C::none, KEEP}},
    /* E8  T_ACK matching */ {{&C::ignore, CLOSED}, {&C::ignore, OPEN_IDLE}, {&C::confirmData, OPEN_IDLE}, {&C::abortAction, CLOSED}},
    /* E9  T_ACK other number */ {{&C::ignore, CLOSED}, {&C::ignore, OPEN_IDLE}, {&C::abortAction, CLOSED}, {&C::abortAction, CLOSED}},
    /* E10 */ {{&C::none, KEEP}, {&C::none, KEEP}, {&C::none, KEEP}, {&C::none, KEEP}},
    /* E11 T_NAK other number */ {{&C::ignore, CLOSED}, {&C::ignore, OPEN_IDLE}, {&C::ignore, OPEN_WAIT}, {&C::abortAction, CLOSED}},
    /* E12 T_NAK, repetitions left */ {{&C::ignore, CLOSED}, {&C::abortAction, CLOSED}, {&C::repeatData, OPEN_WAIT}, {&C::abortAction, CLOSED}},
    /* E13 T_NAK, none left */ {{&C::ignore, CLOSED}, {&C::abortAction, CLOSED}, {&C::abortAction, CLOSED}, {&C::abortAction, CLOSED}},
    /* E14 */ {{&C::none, KEEP}, {&C::none, KEEP}, {&C::none, KEEP}, {&C::none, KEEP}},
    /* E15 data request from user */ {{&C::ignore, CLOSED}, {&C::sendData, OPEN_WAIT}, {&C::reject, OPEN_WAIT}, {&C::reject, CONNECTING}},
    /* E16 connection timeout */ {{&C::ignore, CLOSED}, {&C::abortAction, CLOSED}, {&C::abortAction, CLOSED}, {&C::abortAction, CLOSED}},
    /* E17 ack timeout, repetitions left */ {{&C::ignore, CLOSED}, {&C::ignore, OPEN_IDLE}, {&C::repeatData, OPEN_WAIT}, {&C::ignore, CONNECTING}},
    /* E18 ack timeout, none left */ {{&C::ignore, CLOSED}, {&C::ignore, OPEN_IDLE}, {&C::abortAction, CLOSED}, {&C::ignore, CONNECTING}},
    /* E19 positive con of T_Connect */ {{&C::ignore, CLOSED}, {&C::ignore, OPEN_IDLE}, {&C::ignore, OPEN_WAIT}, {&C::none, OPEN_IDLE}},
    /* E20 negative con of T_Connect */ {{&C::ignore, CLOSED}, {&C::ignore, OPEN_IDLE}, {&C::ignore, OPEN_WAIT}, {&C::connectFailed, CLOSED}},
    /* E21 con of T_Disconnect */ {{&C::ignore, CLOSED}, {&C::ignore, KEEP}, {&C::ignore, KEEP}, {&C::ignore, KEEP}},
    /* E22 con of T_Data_Connected */ {{&C::ignore, CLOSED}, {&C::ignore, KEEP}, {&C::ignore, KEEP}, {&C::ignore, KEEP}},
    /* E23 con of T_ACK */ {{&C::ignore, CLOSED}, {&C::ignore, KEEP}, {&C::ignore, KEEP}, {&C::ignore, KEEP}},
    /* E24 con of T_NAK */ {{&C::ignore, CLOSED}, {&C::ignore, KEEP}, {&C::ignore, KEEP}, {&C::ignore, KEEP}},
    /* E25 T_Connect from user */ {{&C::connectOut, CONNECTING}, {&C::abortAction, CLOSED}, {&C::abortAction, CLOSED}, {&C::abortAction, CLOSED}},
    /* E26 T_Disconnect from user */ {{&C::disconnectClosed, CLOSED}, {&C::disconnectByUser, CLOSED}, {&C::disconnectByUser, CLOSED}, {&C::disconnectByUser, CLOSED}},
};

// The second timer argument is the periodic interval; 0 makes a timer fire once per start, so each
// further timeout needs an explicit restart.
TransportLayerConnection::TransportLayerConnection(unsigned address, ProtocolStack* stack,
    const TransportTimeouts& timeouts) :
    _address(address),
    _pStack(stack),
    _connectionTimer(timeouts.connectionMs, 0),
    _acknowledgeTimer(timeouts.acknowledgeMs, 0)
{
}

TransportLayerConnection::~TransportLayerConnection()
{
    stopTimers();
}

// The action runs while _state still holds the old state; the new one is stored only after it
// returns. A matching T_ACK in OPEN_WAIT, for example, gives event 8, runs confirmData and ends in
// OPEN_IDLE.
void TransportLayerConnection::handleEvent(TransportLayer& layer, const ProtocolPacket::Ptr& packet)
{
    Context context;
    context.protocolLayer_ = &layer;
    context.protocolPacket_ = packet;
    if (packet->getEventType() == ProtocolPacket::EVENT_TELEGRAM)
    {
        context.frame_.reset(new knx::cemi::L_Data);
        context.frame_->read(packet->getKnxPacketBytes());
    }
    const int event = eventOf(context);
    if (event < 0 || event > 26)
        return;
    const Transition& transition = TRANSITIONS[event][_state];
    if (TransportLayer::logger().debug())
        TransportLayer::logger().debug(Poco::format("Connection %04x: E%d in state %d", _address, event, _state));
    // A waiter woken by the T_Disconnect that the action delivers must
    // already find the connection gone from the stack's set.
    if (transition.next == CLOSED)
        forgetConnection();
    (this->*transition.action)(context);
    if (transition.next != KEEP)
        _state = transition.next;
}

int TransportLayerConnection::eventOf(const Context& context) const
{
    if (context.packet().getEventType() == ProtocolPacket::EVENT_TELEGRAM)
        return telegramEventOf(context.frame());
    const ProtocolPacket::Bytes& bytes = context.packet().getKnxPacketBytes();
    if (bytes.empty())
        return NO_EVENT;
    if (bytes[0] == TIMER_CONNECTION)
        return 16;
    // The count is that of repeats already sent: 0, 1 and 2 allow another one (E17), 3 does not
    // (E18), so a request goes out at most four times including the first.
    if (bytes[0] == TIMER_ACKNOWLEDGE)
        return _repetitions < MAX_REPETITIONS ? 17 : 18;
    return NO_EVENT;
}

//  message code   kind               condition                                  event
//  L_Data.req     T_Data_Connected                                              E15
//                 T_Connect / T_Disconnect                                      E25 / E26
//  L_Data.ind     T_Connect / T_Disconnect                                      E0 / E2
//                 T_Data_Connected   seq = expected / expected - 1 / other      E4 / E5 / E6
//                 T_ACK              seq = send seq / other                     E8 / E9
//                 T_NAK              seq != send seq / = with reps left / none  E11 / E12 / E13
//  L_Data.con     T_Connect          positive / negative                        E19 / E20
//                 T_Disconnect, T_Data_Connected, T_ACK, T_NAK                  E21 to E24
int TransportLayerConnection::telegramEventOf(const knx::cemi::L_Data& frame) const
{
    const int kind = frame.getKind();
    const uint8_t sequence = frame.getSequenceNumber();
    switch (frame.getMessageCode())
    {
    case L_DATA_REQ:
        if (kind == knx::KIND_T_DATA_CONNECTED)
            return 15;
        if (kind == knx::KIND_T_CONNECT)
            return 25;
        return kind == knx::KIND_T_DISCONNECT ? 26 : NO_EVENT;
    case L_DATA_IND:
        switch (kind)
        {
        case knx::KIND_T_CONNECT:
            return 0;
        case knx::KIND_T_DISCONNECT:
            return 2;
        case knx::KIND_T_DATA_CONNECTED:
            if (sequence == _receiveSequence)
                return 4;
            // Adding 16 before subtracting 1 keeps the operand from going negative. With 0
            // expected, 15 % 16 is 15, so 15 counts as a repeat and 1 to 14 as out of sequence.
            return sequence == (_receiveSequence + SEQUENCE_MODULO - 1) % SEQUENCE_MODULO ? 5 : 6;
        case knx::KIND_T_ACK:
            return sequence == _sendSequence ? 8 : 9;
        case knx::KIND_T_NAK:
            if (sequence != _sendSequence)
                return 11;
            // A T_NAK and an acknowledgement timeout draw on the same three repetitions, since
            // repeatData counts both.
            return _repetitions < MAX_REPETITIONS ? 12 : 13;
        default:
            return NO_EVENT;
        }
    case L_DATA_CON:
        switch (kind)
        {
        case knx::KIND_T_CONNECT:
            return frame.getConfirm() == 0 ? 19 : 20;
        case knx::KIND_T_DISCONNECT:
            return 21;
        case knx::KIND_T_DATA_CONNECTED:
            return 22;
        case knx::KIND_T_ACK:
            return 23;
        case knx::KIND_T_NAK:
            return 24;
        default:
            return NO_EVENT;
        }
    default:
        return NO_EVENT;
    }
}

void TransportLayerConnection::none(Context&)
{
}

void TransportLayerConnection::ignore(Context& context)
{
    context.mark(LAYER_IGNORED);
}

void TransportLayerConnection::reject(Context& context)
{
    context.mark(LAYER_REJECTED);
}

// Only prepares the bookkeeping; the T_Connect itself is not sent from here. Both directions start
// at 0, so the first request carries 0 and the partner's first telegram is expected to carry 0.
// Data requests are rejected until the positive confirmation moves the state to OPEN_IDLE.
void TransportLayerConnection::connectOut(Context&)
{
    // The connection is keyed by the T_Connect's destination, so the address stays.
    _sendSequence = 0;
    _receiveSequence = 0;
    restartConnectionTimer();
}

// Confirms the user's T_Disconnect at once with an L_Data.con made here, without waiting for the
// partner. The request packet is left unmarked.
void TransportLayerConnection::disconnectByUser(Context& context)
{
    stopTimers();
    knx::cemi::L_Data confirmation;
    buildControlTelegram(confirmation, L_DATA_CON, &knx::setTpciDisconnect);
    deliverUp(context, makeFollowUp(context, confirmation));
}

// The user still gets a confirmation when there was nothing to close; the mark is what sets this
// case apart from disconnectByUser.
void TransportLayerConnection::disconnectClosed(Context& context)
{
    disconnectByUser(context);
    context.mark(LAYER_IGNORED);
}

// The T_ACK must be built before the number advances: with 15 expected, it acknowledges 15 and
// then expects 0. The packet stays unmarked, unlike in ackRepeated and nakData.
void TransportLayerConnection::acceptData(Context& context)
{
    sendAckOrNak(context, &knx::setTpciAck, _receiveSequence);
    _receiveSequence = nextSequence(_receiveSequence);
    restartConnectionTimer();
}

// Acknowledges the telegram's own number, one behind _receiveSequence, which does not move. With 5
// expected, a second 4 is answered by a T_ACK for 4, and 5 stays expected.
void TransportLayerConnection::ackRepeated(Context& context)
{
    sendAckOrNak(context, &knx::setTpciAck, context.frame().getSequenceNumber());
    restartConnectionTimer();
    context.mark(LAYER_REPEATED);
}

// The T_NAK carries the number received, not the one expected. _receiveSequence stays as it is, so
// the expected telegram can still be accepted afterwards.
void TransportLayerConnection::nakData(Context& context)
{
    sendAckOrNak(context, &knx::setTpciNak, context.frame().getSequenceNumber());
    restartConnectionTimer();
    context.mark(LAYER_SEQUENCE_NUMBER_ERROR);
}

void TransportLayerConnection::closedByPartner(Context& context)
{
    disconnectUp(context, 0);
}

void TransportLayerConnection::connectFailed(Context& context)
{
    disconnectUp(context, 1);
}

// Both sides learn of the end: the partner by a request sent down, the user by an indication sent
// up. The timers stop first, so neither posts another event during the teardown.
void TransportLayerConnection::abortAction(Context& context)
{
    stopTimers();
    knx::cemi::L_Data request;
    buildControlTelegram(request, L_DATA_REQ, &knx::setTpciDisconnect);
    sendBelow(context, makeFollowUp(context, request));
    knx::cemi::L_Data indication;
    buildControlTelegram(indication, L_DATA_IND, &knx::setTpciDisconnect);
    deliverUp(context, makeFollowUp(context, indication));
    context.mark(LAYER_DISCONNECTED);
}

// Bypasses the table and so has to do handleEvent's closing steps itself, in the same order: leave
// the stack's set, run the action, store CLOSED.
void TransportLayerConnection::abort(TransportLayer& layer, const ProtocolPacket::Ptr& packet)
{
    Context context;
    context.protocolLayer_ = &layer;
    context.protocolPacket_ = packet;
    forgetConnection();
    abortAction(context);
    _state = CLOSED;
}

void TransportLayerConnection::forgetConnection()
{
    if (_pStack != nullptr)
        _pStack->removeConnection(_address);
}

// Does not send the request; it writes the sequence number into the packet's own bytes.
// _storedRequest points to that same packet, so repeats and the later confirmation carry the
// number as well.
void TransportLayerConnection::sendData(Context& context)
{
    _storedRequest = context.protocolPacket_;
    knx::cemi::L_Data& frame = context.frame();
    frame.setSequenceNumber(_sendSequence);
    frame.write(context.packet().getKnxPacketBytes());
    _repetitions = 0;
    restartAcknowledgeTimer();
    restartConnectionTimer();
}

// The number advances only on the matching T_ACK, so repeats keep the old one until then. The
// user's positive L_Data.con is made here from the stored request, which means it reports the
// partner's acknowledgement; the confirmation coming from below (E22) is ignored.
void TransportLayerConnection::confirmData(Context& context)
{
    _acknowledgeTimer.stop();
    restartConnectionTimer();
    _sendSequence = nextSequence(_sendSequence);
    if (_storedRequest)
    {
        knx::cemi::L_Data confirmation;
        confirmation.read(_storedRequest->getKnxPacketBytes());
        confirmation.setMessageCode(L_DATA_CON);
        confirmation.setConfirm(0);
        deliverUp(context, makeFollowUp(context, confirmation));
    }
    context.mark(LAYER_IGNORED);
}

// Sends the same packet with its number unchanged, which lets the partner recognise a repeat.
// Restarting the connection timer too keeps it from expiring first: with the defaults of 3000 and
// 6000 ms, an unanswered request is repeated after about 3, 6 and 9 seconds and the connection
// aborted after 12.
void TransportLayerConnection::repeatData(Context& context)
{
    if (_storedRequest)
        sendBelow(context, _storedRequest);
    ++_repetitions;
    restartAcknowledgeTimer();
    restartConnectionTimer();
}

// Ends the connection toward the user only; nothing goes down to the partner. confirm is 0 when
// the partner disconnected and 1 when the T_Connect was confirmed negatively.
void TransportLayerConnection::disconnectUp(Context& context, uint8_t confirm)
{
    stopTimers();
    knx::cemi::L_Data indication;
    buildControlTelegram(indication, L_DATA_IND, &knx::setTpciDisconnect);
    indication.setConfirm(confirm);
    deliverUp(context, makeFollowUp(context, indication));
    context.mark(LAYER_IGNORED);
}

void TransportLayerConnection::sendAckOrNak(Context& context, void (*setTpci)(knx::AbstractFrame&), uint8_t sequence)
{
    knx::cemi::L_Data telegram;
    buildControlTelegram(telegram, L_DATA_REQ, setTpci);
    // Replaces just the four sequence bits of the TPCI that setTpci wrote; the flags and service
    // code remain.
    telegram.setSequenceNumber(sequence);
    sendBelow(context, makeFollowUp(context, telegram));
}

void TransportLayerConnection::buildControlTelegram(knx::cemi::L_Data& telegram, uint8_t messageCode,
    void (*setTpci)(knx::AbstractFrame&)) const
{
    telegram.setMessageCode(messageCode);
    setTpci(telegram);
    telegram.setPriority(SYSTEM_PRIORITY);
    telegram.setDestination(static_cast<uint16_t>(_address));
}

// The new packet takes over the connection address of the handled one. Its direction is DOWN even
// for telegrams going up, which has no effect there because deliverUp passes on just the KNX
// packet.
ProtocolPacket::Ptr TransportLayerConnection::makeFollowUp(Context& context, knx::cemi::L_Data& frame) const
{
    auto followUp = std::make_shared<ProtocolPacket>(
        ProtocolPacket::EVENT_TELEGRAM, context.packet().getConnectionAddress(), ProtocolPacket::DIRECTION_DOWN);
    connector::Packet::Bytes bytes;
    frame.write(bytes);
    followUp->setKnxPacket(std::make_shared<access::KnxPacket>(bytes));
    return followUp;
}

void TransportLayerConnection::sendBelow(Context& context, const ProtocolPacket::Ptr& packet) const
{
    context.layer().getDown().sendChain(packet);
}

void TransportLayerConnection::deliverUp(Context& context, const ProtocolPacket::Ptr& packet) const
{
    context.layer().getStack().notifyRx(packet->getKnxPacket());
}

// Stopping a Poco timer waits for its running callback, so this must not be called from a timer
// callback, which would wait for itself.
void TransportLayerConnection::stopTimers()
{
    _connectionTimer.stop();
    _acknowledgeTimer.stop();
}

// A Poco timer has to be stopped before it can be started again, even when it has already fired.
// Each restart begins the full interval anew.
void TransportLayerConnection::restartConnectionTimer()
{
    _connectionTimer.stop();
    Poco::TimerCallback<TransportLayerConnection> callback(*this, &TransportLayerConnection::onConnectionTimeout);
    connector::CallbackThreadManager::startTimer(_connectionTimer, callback);
}

void TransportLayerConnection::restartAcknowledgeTimer()
{
    _acknowledgeTimer.stop();
    Poco::TimerCallback<TransportLayerConnection> callback(*this, &TransportLayerConnection::onAcknowledgeTimeout);
    connector::CallbackThreadManager::startTimer(_acknowledgeTimer, callback);
}

void TransportLayerConnection::onConnectionTimeout(Poco::Timer&)
{
    postTimerEvent(TIMER_CONNECTION);
}

void TransportLayerConnection::onAcknowledgeTimeout(Poco::Timer&)
{
    postTimerEvent(TIMER_ACKNOWLEDGE);
}

// Runs on the timer's thread. The address leads the event back to this connection, and the single
// byte tells eventOf which timer expired. An acknowledgement timeout still queued when the T_ACK
// is handled finds OPEN_IDLE and is ignored.
void TransportLayerConnection::postTimerEvent(uint8_t which)
{
    if (_pStack == nullptr)
        throw Poco::NullPointerException("protocolStack_");
    auto event = std::make_shared<ProtocolPacket>(
        ProtocolPacket::EVENT_TIMER, static_cast<int>(_address), ProtocolPacket::DIRECTION_DOWN);
    event->setKnxPacket(std::make_shared<access::KnxPacket>(connector::Packet::Bytes{which}));
    _pStack->postPacket(event);
}

} // namespace kernel
} // namespace lumora
