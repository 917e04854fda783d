#ifndef Lumora_Stack_LocalTransportLayer_INCLUDED
#define Lumora_Stack_LocalTransportLayer_INCLUDED

#include "stack/KnxLayer.h"

#include <atomic>
#include <cstdint>

namespace lumora {
namespace stack {

/// Layer 1 of a KnxStack when no kernel transport layer runs: maps the
/// connection-oriented L_Data telegrams of the layers above onto the
/// interface's own transport layer (cEMI T_Data / T_Connect services).
///
/// Down (send), for an L_Data.req:
///   - a local L_Data.con (a copy with message code 0x2E) goes up at once;
///   - kind                   becomes                 then
///     T_Connect            -> T_Connect.req 0x43     connected := destination, nothing sent
///     T_Disconnect         -> T_Disconnect.req 0x44  connected := 0, nothing sent
///     T_Data_Individual    -> T_Data_Individual.req 0x4A  connected := destination, sent
///     T_Data_Connected     -> T_Data_Connected.req 0x41   sent
///     anything else        -> sent unchanged
///   converted telegrams have control fields, addresses and TPCI bits 7-2
///   cleared (the interface addresses its connection partner itself).
/// Up (receive): T_Data_Connected.ind 0x89 and T_Data_Individual.ind 0x94
/// become L_Data.ind from the connected address (numbered for 0x89).
///
/// The connected address is written on the sending side and read on the
/// receive thread (atomic). Errors of reading a telegram (Poco::Exception
/// "Invalid Buffer") pass to the stack, which logs them.
class LocalTransportLayer : public KnxLayer
{
public:
    static constexpr uint32_t ID = 1;

    explicit LocalTransportLayer(AbstractStack* stack);
    ~LocalTransportLayer() override;

    void send(connector::Packet::Ptr packet) override;
    void receive(connector::Packet::Ptr packet) override;

    /// The device the interface's transport layer is connected with, 0 for none.
    uint16_t getConnectedAddress() const { return _connectedAddress; }

private:
    std::atomic<uint16_t> _connectedAddress{0};
};

} // namespace stack
} // namespace lumora

#endif
