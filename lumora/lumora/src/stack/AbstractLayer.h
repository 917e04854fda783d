#ifndef Lumora_Stack_AbstractLayer_INCLUDED
#define Lumora_Stack_AbstractLayer_INCLUDED

#include "connector/Packet.h"

#include <cstdint>

namespace lumora {
namespace stack {

class AbstractStack;

/// One layer of an AbstractStack, identified by a number (ids start at 1).
/// The base is a pass-through: send hands the packet to the stack's
/// sendDown, receive to its sendUp, both with the layer's id.
///
/// The stack owns its layers (in ownership shared with the calls running in
/// them, so a replaced layer finishes its call); a layer reaches the stack
/// through a pointer that it does not own. send runs on the stack's transmit path, receive on
/// the port's receive thread; both may run at the same time.
class AbstractLayer
{
public:
    /// id of the layer within stack (not owned; the stack outlives its layers).
    AbstractLayer(uint32_t id, AbstractStack* stack);
    virtual ~AbstractLayer();
    AbstractLayer(const AbstractLayer&) = delete;
    AbstractLayer& operator=(const AbstractLayer&) = delete;

    /// A packet travelling down; the base passes it to the layer below.
    virtual void send(connector::Packet::Ptr packet);
    /// A packet travelling up; the base passes it to the layer above.
    virtual void receive(connector::Packet::Ptr packet);

    uint32_t getId() const { return _id; }
    AbstractStack* getStack() const { return _pStack; }

private:
    const uint32_t _id;
    AbstractStack* _pStack;
};

} // namespace stack
} // namespace lumora

#endif
