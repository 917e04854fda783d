/*
 * Runs the kernel's layers on a single event thread fed by a queue. A sender posts its packet and
 * blocks until the event thread has carried it through the layers and signalled it done; received
 * packets and timer events use the same queue, but travel by their direction. Three mutexes guard
 * separate things: the running flag together with posting, the layer list during a pass, and the
 * set of connections. The central rule is that a posted packet gets signalled, by a pass or by
 * stop, since the sender waits without time limit.
 */
#include "kernel/core/ProtocolStack.h"

#include "access/core/KnxPacket.h"
#include "access/core/KnxPort.h"
#include "kernel/core/KernelException.h"
#include "kernel/core/LayerError.h"
#include "kernel/ll/LinkLayer.h"
#include "kernel/tl/TransportLayer.h"
#include "stack/KnxStack.h"
#include "utility/ValueText.h"

#include <Poco/Format.h>
#include <Poco/Logger.h>

namespace lumora {
namespace kernel {

namespace {

Poco::Logger& logger()
{
    static Poco::Logger& instance = Poco::Logger::get("knx.kernel.ProtocolStack");
    return instance;
}

const char* const STACK_NAME = "ProtocolStack";
// Limits one wait on the empty queue, so that the thread function returns regularly and a stop
// request can take effect.
const int EVENT_WAIT_MS = 100;

// Records a failure on a packet that no layer failed yet, so that its sender
// learns of it instead of taking it for a success.
void recordFailure(const ProtocolPacket::Ptr& packet, int code, const std::string& text)
{
    if (packet->isOk())
        packet->setError(code != 0 ? code : LAYER_PROTOCOL_ERROR, text, STACK_NAME);
}

// Trace stage of the kernel's boundary: direction and the telegram in hex.
void traceTelegram(const char* direction, const ProtocolPacket::Ptr& packet)
{
    if (logger().trace() && packet->getEventType() == ProtocolPacket::EVENT_TELEGRAM)
        logger().trace(Poco::format("%s %s", std::string(direction), utility::toHexString(packet->getKnxPacketBytes())));
}

} // namespace

ProtocolStack::ProtocolStack() :
    _eventThread([this](connector::ActiveFunction&) { eventQueueThread(); }, 0, "Protocol Stack Event Queue", true)
{
}

ProtocolStack::~ProtocolStack()
{
    try
    {
        stop();
    }
    catch (...)
    {
        logger().error("Stopping the protocol stack in its destructor failed");
    }
}

// Layers are added from the bottom up: the front of the list is the lowest layer, the back the
// highest. Sending starts at the back and receiving at the front.
void ProtocolStack::addLayer(const ProtocolLayer::Ptr& layer)
{
    if (!layer)
        throw Poco::NullPointerException("protocolLayer");
    layer->setStack(this);
    if (!_layers.empty())
    {
        _layers.back()->setUp(layer);
        layer->setDown(_layers.back());
    }
    _layers.push_back(layer);
}

void ProtocolStack::setKnxPort(const std::shared_ptr<access::KnxPort>& port, bool withTransportLayer,
    const TransportTimeouts& timeouts)
{
    // Both checks come before the first addLayer, so a failure leaves the layer list unchanged.
    if (!port)
        throw Poco::NullPointerException("knxPort");
    std::shared_ptr<stack::KnxStack> portStack = port->getKnxStack();
    if (!portStack)
        throw Poco::NullPointerException("knxStack");
    addLayer(std::make_shared<LinkLayer>(port));
    if (withTransportLayer)
        addLayer(std::make_shared<TransportLayer>(timeouts));
    // The port's stack gets the opposite setting, so that the transport layer is handled either
    // here or there, not in both.
    portStack->setLocalTransportLayer(!withTransportLayer);
    _withTransportLayer = withTransportLayer;
}

void ProtocolStack::start()
{
    enableNotification(true);
    if (_layers.empty())
    {
        logger().error("There are no layers defined. Unable to start the protocol stack");
        throw NoLayersDefinedException();
    }
    {
        std::lock_guard<std::mutex> lock(_runMutex);
        _running = true;
    }
    try
    {
        _eventThread.start();
    }
    catch (...)
    {
        // Taken back so that later sends are refused instead of waiting for a thread that does not
        // run.
        std::lock_guard<std::mutex> lock(_runMutex);
        _running = false;
        throw;
    }
    // The layers start after the event thread, from the lowest up.
    for (const ProtocolLayer::Ptr& layer : _layers)
        layer->start();
}

// The layer list is empty afterwards, so a new start needs setKnxPort or addLayer first and
// otherwise throws NoLayersDefinedException.
void ProtocolStack::stop()
{
    {
        // Comes first: once the flag is down, txImpl posts nothing more, and the queue can be
        // emptied for good of waiting senders below.
        std::lock_guard<std::mutex> lock(_runMutex);
        _running = false;
    }
    _eventThread.stop();
    {
        // A pass that outlived the thread's stop wait ends before the layers go.
        std::lock_guard<std::mutex> lock(_dispatchMutex);
        for (const ProtocolLayer::Ptr& layer : _layers)
            layer->detach();
        _layers.clear();
    }
    {
        std::lock_guard<std::mutex> lock(_connectionMutex);
        _connections.clear();
    }
    // Packets that were posted but not run still have senders waiting on them.
    releaseQueuedPackets();
    disableNotification();
}

bool ProtocolStack::isStarted() const
{
    return _eventThread.isStarted();
}

void ProtocolStack::postPacket(const ProtocolPacket::Ptr& packet)
{
    // Does not check whether the stack runs; txImpl does that itself under the run mutex.
    _eventQueue.push(std::make_shared<connector::PacketNotification>(packet, packet->getDirection()));
}

void ProtocolStack::addConnection(unsigned address)
{
    std::lock_guard<std::mutex> lock(_connectionMutex);
    _connections.insert(address);
}

bool ProtocolStack::hasConnection(unsigned address) const
{
    std::lock_guard<std::mutex> lock(_connectionMutex);
    return _connections.count(address) != 0;
}

void ProtocolStack::removeConnection(unsigned address)
{
    std::lock_guard<std::mutex> lock(_connectionMutex);
    _connections.erase(address);
}

std::string ProtocolStack::getDescription() const
{
    return STACK_NAME;
}

// Blocks until the packet is done. It must not be called on the event thread, which would then
// wait for a pass that only it can run.
void ProtocolStack::txImpl(connector::Packet::Ptr packet)
{
    access::KnxPacket::Ptr knxPacket = connector::castPacket<access::KnxPacket>(packet, false);
    if (!knxPacket)
    {
        logger().warning("Dropping packet, state machine only accepts KnxPacket");
        throw PacketException();
    }
    auto protocolPacket = std::make_shared<ProtocolPacket>(
        ProtocolPacket::EVENT_TELEGRAM, 0, ProtocolPacket::DIRECTION_DOWN);
    protocolPacket->setKnxPacket(knxPacket);
    {
        // Without a running event thread nobody would ever signal the packet done.
        std::lock_guard<std::mutex> lock(_runMutex);
        // Check and post share one lock with stop, so no packet can slip into the queue after stop
        // has emptied it.
        if (!_running)
            throw KernelException("Protocol stack is not started", LAYER_PROTOCOL_ERROR);
        postPacket(protocolPacket);
    }
    // Waits outside the lock; otherwise stop could not clear the running flag while a send is
    // under way.
    const int code = protocolPacket->waitDone();
    // LAYER_IGNORED means that a layer consumed the packet, which counts as success for the
    // sender.
    if (code != 0 && code != LAYER_IGNORED)
        throwLayerError(code, protocolPacket->getErrorText(), protocolPacket->getLayerName());
}

// Handles at most one packet for each call. Exceptions are logged and go no further, so one bad
// packet does not end the event processing.
void ProtocolStack::eventQueueThread()
{
    try
    {
        connector::Packet::Ptr packet = popPacket(_eventQueue, EVENT_WAIT_MS, false);
        ProtocolPacket::Ptr protocolPacket = connector::castPacket<ProtocolPacket>(packet, false);
        if (protocolPacket)
            runPass(protocolPacket);
    }
    catch (Poco::Exception& e)
    {
        logger().error(Poco::format("eventQueue (thread) failed: %s", e.displayText()));
    }
    catch (std::exception& e)
    {
        logger().error(Poco::format("eventQueue (thread) failed: %s", std::string(e.what())));
    }
    catch (...)
    {
        logger().error("eventQueue (thread) failed with an unknown exception");
    }
}

void ProtocolStack::runPass(const ProtocolPacket::Ptr& packet)
{
    // Whatever happens in the layers, the sender must be released: an
    // exception that escaped here would leave it blocked for ever.
    try
    {
        std::lock_guard<std::mutex> lock(_dispatchMutex);
        // A packet taken from the queue just before stop cleared the layers arrives here; front()
        // and back() must not be used on an empty list.
        if (_layers.empty())
            recordFailure(packet, LAYER_NO_LAYERS_DEFINED, std::string());
        else
            dispatch(packet);
    }
    catch (...)
    {
        recordFailure(packet, LAYER_PROTOCOL_ERROR, "Dispatch failed");
    }
    // Signalled after the error is recorded and the dispatch lock released, so the sender wakes to
    // a final result.
    packet->signalDone();
}

// The chains already catch Poco exceptions of the layers. What arrives here comes from tracing,
// from notification or from a layer throwing another type. Example: if notifyTx throws a
// Poco::Exception with code 0, the packet gets 0x3000 and its sender sees an error, although the
// layers had accepted the telegram.
void ProtocolStack::dispatch(const ProtocolPacket::Ptr& packet)
{
    try
    {
        if (packet->getDirection() == ProtocolPacket::DIRECTION_DOWN)
            sendDown(packet);
        else
            receiveUp(packet);
    }
    catch (Poco::Exception& e)
    {
        logger().error(Poco::format("Dispatch of a packet failed: %s", e.displayText()));
        recordFailure(packet, e.code(), e.displayText());
    }
    catch (std::exception& e)
    {
        logger().error(Poco::format("Dispatch of a packet failed with std::exception: %s", std::string(e.what())));
        recordFailure(packet, LAYER_PROTOCOL_ERROR, e.what());
    }
    catch (...)
    {
        logger().error("Dispatch of a packet failed with an unknown exception");
        recordFailure(packet, LAYER_PROTOCOL_ERROR, "Unknown exception");
    }
}

void ProtocolStack::sendDown(const ProtocolPacket::Ptr& packet)
{
    traceTelegram("down", packet);
    _layers.back()->sendChain(packet);
    // Observers see only telegrams that passed all layers; one marked LAYER_IGNORED is not
    // reported. Timer events are left out, as getKnxPacket throws when no telegram is set.
    if (packet->isOk() && packet->getEventType() == ProtocolPacket::EVENT_TELEGRAM)
        notifyTx(packet->getKnxPacket());
}

void ProtocolStack::receiveUp(const ProtocolPacket::Ptr& packet)
{
    traceTelegram("up", packet);
    _layers.front()->receiveChain(packet);
    if (packet->isOk() && packet->getEventType() == ProtocolPacket::EVENT_TELEGRAM)
        notifyRx(packet->getKnxPacket());
}

// Empties the queue without waiting. A blocked sender then gets code 0x3004 and throws "Layer:
// ProtocolStack Error: Disconnected".
void ProtocolStack::releaseQueuedPackets()
{
    for (;;)
    {
        connector::PacketNotification::Ptr item = _eventQueue.waitAndPop(0);
        if (!item)
            break;
        ProtocolPacket::Ptr packet = connector::castPacket<ProtocolPacket>(item->getPacket(), false);
        if (!packet)
            continue;
        // Must precede the signal, or the sender would read code 0 and take the dropped packet for
        // sent.
        recordFailure(packet, LAYER_DISCONNECTED, "Protocol stack stopped");
        packet->signalDone();
    }
}

} // namespace kernel
} // namespace lumora
