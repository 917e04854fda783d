/*
 * Links layers into a chain and carries packets along it, downwards by send and upwards by
 * receive. The packet's error state steers the travel: once a layer sets a code or throws a
 * Poco::Exception, no further layer sees the packet. Exceptions of other types leave the chain and
 * are left to the caller.
 */
#include "kernel/core/ProtocolLayer.h"

#include "kernel/core/LayerError.h"

#include <Poco/Format.h>
#include <Poco/Logger.h>

namespace lumora {
namespace kernel {

namespace {

Poco::Logger& logger()
{
    static Poco::Logger& instance = Poco::Logger::get("knx.kernel.ProtocolLayer");
    return instance;
}

// An exception without code of its own must still end the packet's travel:
// a code of 0 would read as healthy and the failure as a success.
int failureCode(const Poco::Exception& exception)
{
    return exception.code() != 0 ? exception.code() : LAYER_PROTOCOL_ERROR;
}

} // namespace

ProtocolLayer::ProtocolLayer(const std::string& name) :
    _name(name)
{
}

ProtocolLayer::~ProtocolLayer() = default;

ProtocolStack& ProtocolLayer::getStack() const
{
    if (_pStack == nullptr)
        throw Poco::NullPointerException("protocolStack_");
    return *_pStack;
}

void ProtocolLayer::setStack(ProtocolStack* stack)
{
    // Not owned: the stack must outlive the layer's use of it.
    _pStack = stack;
}

ProtocolLayer& ProtocolLayer::getDown() const
{
    if (!_down)
        throw Poco::NullPointerException("down_");
    return *_down;
}

void ProtocolLayer::setUp(const Ptr& up)
{
    _up = up;
}

void ProtocolLayer::setDown(const Ptr& down)
{
    _down = down;
}

void ProtocolLayer::sendChain(const ProtocolPacket::Ptr& packet)
{
    // A layer can also end the travel without throwing, by setting a code such as LAYER_IGNORED.
    // The raw pointer is enough here, as each layer holds the one below.
    for (ProtocolLayer* layer = this; layer != nullptr && packet->isOk(); layer = layer->_down.get())
    {
        try
        {
            layer->send(packet);
        }
        catch (Poco::Exception& e)
        {
            if (logger().debug())
                logger().debug(Poco::format("%s: send failed: %s", layer->getName(), e.displayText()));
            packet->setError(failureCode(e), e.displayText(), layer->getName());
        }
    }
}

void ProtocolLayer::receiveChain(const ProtocolPacket::Ptr& packet)
{
    Ptr keep;  // the layer above stays alive while it runs
    for (ProtocolLayer* layer = this; layer != nullptr && packet->isOk(); layer = keep.get())
    {
        try
        {
            layer->receive(packet);
        }
        catch (Poco::Exception& e)
        {
            if (logger().debug())
                logger().debug(Poco::format("%s: receive failed: %s", layer->getName(), e.displayText()));
            // No text is passed on, unlike in sendChain; the cause appears only in the debug log.
            packet->setError(failureCode(e), layer->getName());
        }
        // The layer above is locked before the assignment releases the current one. At the top the
        // lock gives null and the loop ends.
        keep = layer->_up.lock();
    }
}

void ProtocolLayer::detach()
{
    // Stopped first, while the links to both neighbours still exist; afterwards getDown throws.
    stop();
    _up.reset();
    _down.reset();
}

} // namespace kernel
} // namespace lumora
