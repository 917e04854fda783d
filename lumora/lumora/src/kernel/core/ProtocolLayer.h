#ifndef Lumora_Kernel_ProtocolLayer_INCLUDED
#define Lumora_Kernel_ProtocolLayer_INCLUDED

#include "kernel/core/ProtocolPacket.h"

#include <memory>
#include <string>

namespace lumora {
namespace kernel {

class ProtocolStack;

/// Base of the kernel's layers (LinkLayer at the bottom, TransportLayer
/// above it). A layer owns the layer below (shared pointer) and reaches the
/// layer above through a weak pointer, so neighbours form no ownership
/// cycle; the stack owns every layer through its layer list.
///
/// send, receive, sendChain and receiveChain run on the stack's event thread
/// only; start and stop on the thread that starts or stops the stack.
class ProtocolLayer
{
public:
    using Ptr = std::shared_ptr<ProtocolLayer>;

    explicit ProtocolLayer(const std::string& name);
    virtual ~ProtocolLayer();

    ProtocolLayer(const ProtocolLayer&) = delete;
    ProtocolLayer& operator=(const ProtocolLayer&) = delete;

    virtual void start() = 0;
    virtual void stop() = 0;
    /// A packet travelling down; a Poco::Exception ends its travel.
    virtual void send(const ProtocolPacket::Ptr& packet) = 0;
    /// A packet travelling up; a Poco::Exception ends its travel.
    virtual void receive(const ProtocolPacket::Ptr& packet) = 0;

    const std::string& getName() const { return _name; }
    /// The owning stack; Poco::NullPointerException "protocolStack_" when
    /// the layer is in no stack.
    ProtocolStack& getStack() const;
    void setStack(ProtocolStack* stack);
    /// The layer below; Poco::NullPointerException "down_" when there is none.
    ProtocolLayer& getDown() const;
    void setUp(const Ptr& up);
    void setDown(const Ptr& down);

    /// While the packet is healthy: this layer's send, then down the chain
    /// to the bottom. A Poco::Exception of a send gives the packet that
    /// exception's code (0x3000 for code 0) and display text with the
    /// failing layer's name, and ends the chain.
    void sendChain(const ProtocolPacket::Ptr& packet);
    /// The mirror image upwards (receive, then the layer above); a caught
    /// exception records its code and the layer with an empty text.
    void receiveChain(const ProtocolPacket::Ptr& packet);
    /// stop, then both links released.
    void detach();

private:
    const std::string _name;
    ProtocolStack* _pStack{nullptr};  // not owned
    std::weak_ptr<ProtocolLayer> _up;
    Ptr _down;
};

} // namespace kernel
} // namespace lumora

#endif
