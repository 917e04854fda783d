#ifndef Lumora_Stack_AbstractStack_INCLUDED
#define Lumora_Stack_AbstractStack_INCLUDED

#include "connector/QueueConnector.h"
#include "stack/AbstractLayer.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace lumora {
namespace stack {

/// A queue connector that passes packets through an ordered set of layers
/// between its users and the connector below it (the port). See KnxStack.h
/// for the map of the layers.
///
/// The first layer added is the bottom (next to the port), the last the top.
/// Sending on the stack runs the top layer's send; each layer hands the
/// packet on with sendDown until the bottom one reaches the port's send.
/// The port calls receive for every packet it got; the bottom layer's
/// receive runs first and each layer hands the packet on with sendUp until
/// the top one reaches the stack's own notifyRx (scoped receive queues, then
/// signals).
///
/// The layer set is built by the constructor of a derived stack and changed
/// only by replaceLayer before traffic flows; it is not locked. No lock is
/// held while a layer runs. Log texts go to "lumora.stack.AbstractStack".
class AbstractStack : public connector::QueueConnector
{
public:
    using Ptr = std::shared_ptr<AbstractStack>;

    /// port: the connector below (not owned; it must outlive the stack).
    /// No layers; notifications switched on.
    explicit AbstractStack(connector::QueueConnector* port);
    /// Destroys the layers.
    ~AbstractStack() override;

    /// Takes ownership of layer; it becomes the new top. StackException "A
    /// layer with the same id already exist" (0x102000) when its id is taken:
    /// the layer is destroyed and the stack stays as it was.
    void addLayer(std::unique_ptr<AbstractLayer> layer);
    /// The layer with id (owned by the stack). StackException "No layer with
    /// the id exist" (0x102000) when there is none.
    AbstractLayer& getLayer(uint32_t id) const;
    /// Puts layer in the place of the layer with id (same position) and
    /// destroys the old one; when there is no such layer nothing changes and
    /// layer is destroyed.
    void replaceLayer(uint32_t id, std::unique_ptr<AbstractLayer> layer);

    /// Entry from the port, on the port's receive thread: through the layers
    /// upward (straight to notifyRx without layers). A Poco::Exception on the
    /// way is logged ("Error on receive: %s") and the packet dropped; other
    /// exceptions reach the caller.
    void receive(connector::Packet::Ptr packet);
    using connector::QueueConnector::receive;

    /// Called by the layer id: hands packet to the layer below it, or to
    /// the port's send from the bottom layer. getLayer errors; errors of the
    /// lower layers and the port pass to the caller.
    void sendDown(uint32_t id, connector::Packet::Ptr packet);
    /// Called by the layer id: hands packet to the layer above it, or to the
    /// stack's notifyRx from the top layer. getLayer errors.
    void sendUp(uint32_t id, connector::Packet::Ptr packet);

    /// The connector below (not owned).
    connector::QueueConnector* getPort() const { return _pPort; }

protected:
    /// The top layer's send (the port's send when there are no layers). A
    /// Poco::Exception on the way down is logged ("Error on send: %s") and
    /// thrown on to the sender.
    void txImpl(connector::Packet::Ptr packet) override;

private:
    /// Position of id in the order, or the order's size when it is missing.
    std::size_t positionOf(uint32_t id) const;

    connector::QueueConnector* _pPort;
    std::map<uint32_t, std::unique_ptr<AbstractLayer>> _layers;
    std::vector<uint32_t> _order;
};

} // namespace stack
} // namespace lumora

#endif
