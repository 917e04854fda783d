#ifndef Lumora_Kernel_TransportLayerConnection_INCLUDED
#define Lumora_Kernel_TransportLayerConnection_INCLUDED

#include "kernel/core/ProtocolPacket.h"
#include "kernel/tl/TransportTimeouts.h"
#include "knx/cemi/Frame.h"

#include <Poco/Timer.h>

#include <cstdint>
#include <memory>

namespace lumora {
namespace kernel {

class ProtocolStack;
class TransportLayer;

/// One transport connection to a partner: the four states and the events
/// E0 to E26 of the KNX transport layer, driven by a table of actions and
/// next states (see TransportLayerConnection.cpp), with a connection timer
/// (no traffic: abort) and an acknowledgement timer (repeat the pending
/// T_Data_Connected up to 3 times, then abort).
///
/// handleEvent and the actions run on the stack's event thread only. The
/// timer callbacks run on the shared pool; they read the constant address
/// and stack pointer and post a timer event, nothing else. Destroying the
/// connection stops both timers (waiting for a running callback).
class TransportLayerConnection
{
public:
    enum State
    {
        CLOSED = 0,
        OPEN_IDLE = 1,
        OPEN_WAIT = 2,
        CONNECTING = 3
    };

    static constexpr uint8_t MAX_REPETITIONS = 3;
    /// The byte of a timer event's KNX packet.
    static constexpr uint8_t TIMER_CONNECTION = 0;
    static constexpr uint8_t TIMER_ACKNOWLEDGE = 1;

    /// Closed, sequence numbers and repetitions 0, timers not running.
    /// stack (not owned) receives the timer events.
    TransportLayerConnection(unsigned address, ProtocolStack* stack, const TransportTimeouts& timeouts);
    ~TransportLayerConnection();

    TransportLayerConnection(const TransportLayerConnection&) = delete;
    TransportLayerConnection& operator=(const TransportLayerConnection&) = delete;

    /// Reads the telegram (not for timer events), computes its event, runs
    /// the table's action and moves to the table's next state.
    void handleEvent(TransportLayer& layer, const ProtocolPacket::Ptr& packet);
    /// Stops the timers, sends a T_Disconnect to the partner, delivers a
    /// T_Disconnect L_Data.ind up and marks packet "Disconnected" (0x3004).
    void abort(TransportLayer& layer, const ProtocolPacket::Ptr& packet);

    int getState() const { return _state; }
    unsigned getAddress() const { return _address; }
    uint8_t getSendSequenceNumber() const { return _sendSequence; }
    uint8_t getReceiveSequenceNumber() const { return _receiveSequence; }
    uint8_t getRepetitionCount() const { return _repetitions; }

private:
    struct Context;
    using Action = void (TransportLayerConnection::*)(Context&);
    struct Transition
    {
        Action action;
        int next;
    };
    static const Transition TRANSITIONS[27][4];

    int eventOf(const Context& context) const;
    int telegramEventOf(const knx::cemi::L_Data& frame) const;

    void none(Context& context);
    void ignore(Context& context);
    void reject(Context& context);
    void connectOut(Context& context);
    void disconnectByUser(Context& context);
    void disconnectClosed(Context& context);
    void acceptData(Context& context);
    void ackRepeated(Context& context);
    void nakData(Context& context);
    void closedByPartner(Context& context);
    void connectFailed(Context& context);
    void abortAction(Context& context);
    void sendData(Context& context);
    void confirmData(Context& context);
    void repeatData(Context& context);

    void disconnectUp(Context& context, uint8_t confirm);
    /// Formatter defaults, then message code, TPCI, system priority, the partner as destination.
    void buildControlTelegram(knx::cemi::L_Data& telegram, uint8_t messageCode,
        void (*setTpci)(knx::AbstractFrame&)) const;
    ProtocolPacket::Ptr makeFollowUp(Context& context, knx::cemi::L_Data& frame) const;
    void sendBelow(Context& context, const ProtocolPacket::Ptr& packet) const;
    void deliverUp(Context& context, const ProtocolPacket::Ptr& packet) const;
    void sendAckOrNak(Context& context, void (*setTpci)(knx::AbstractFrame&), uint8_t sequence);

    /// Removes the address from the stack's connection set.
    void forgetConnection();
    void stopTimers();
    void restartConnectionTimer();
    void restartAcknowledgeTimer();
    void onConnectionTimeout(Poco::Timer& timer);
    void onAcknowledgeTimeout(Poco::Timer& timer);
    void postTimerEvent(uint8_t which);

    int _state{CLOSED};
    uint8_t _sendSequence{0};
    uint8_t _receiveSequence{0};
    uint8_t _repetitions{0};
    const unsigned _address;
    ProtocolPacket::Ptr _storedRequest;
    ProtocolStack* const _pStack;  // not owned
    Poco::Timer _connectionTimer;
    Poco::Timer _acknowledgeTimer;
};

} // namespace kernel
} // namespace lumora

#endif
