#ifndef Lumora_Stack_AbstractStack_INCLUDED
#define Lumora_Stack_AbstractStack_INCLUDED

#include "connector/QueueConnector.h"
#include "stack/AbstractLayer.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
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
/// The layer set is built by the constructor of a derived stack; replaceLayer
/// may exchange a layer while packets flow (a kernel binds ports that are
/// already open and receiving). The set is guarded by a mutex that is held
/// only to look a layer up, never while a layer runs: the stack shares the
/// ownership of its layers with the calls running in them, so a replaced
/// layer lives until the last send or receive inside it has returned. Log
/// texts go to "lumora.stack.AbstractStack".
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
    /// The layer with id (owned by the stack; the reference is valid until
    /// that layer is replaced). StackException "No layer with the id exist"
    /// (0x102000) when there is none.
    AbstractLayer& getLayer(uint32_t id) const;
    /// Puts layer in the place of the layer with id (same position) and lets
    /// the old one go: it is destroyed at once, or when the last send or
    /// receive running inside it returns. When there is no such layer
    /// nothing changes and layer is destroyed. Safe while packets flow.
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
    using LayerPtr = std::shared_ptr<AbstractLayer>;

    /// The following run under _layersMutex; a caller keeps the returned
    /// pointer while the layer runs, and runs it with the mutex released.
    /// The layer with id; StackException when there is none.
    LayerPtr findLayer(uint32_t id) const;
    /// Position of id in the order, or the order's size when it is missing.
    std::size_t positionOf(uint32_t id) const;

    /// The bottom (first) or top (last) layer; empty without layers.
    LayerPtr endLayer(bool top) const;
    /// The layer below or above the layer id; empty when the packet leaves
    /// the layers there. StackException when id is no layer.
    LayerPtr neighbourOf(uint32_t id, bool above) const;

    connector::QueueConnector* _pPort;
    mutable std::mutex _layersMutex;
    std::map<uint32_t, LayerPtr> _layers;
    std::vector<uint32_t> _order;
};

} // namespace stack
} // namespace lumora

#endif
