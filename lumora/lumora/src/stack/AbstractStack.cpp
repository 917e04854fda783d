#include "stack/AbstractStack.h"

#include "stack/StackException.h"
#include "utility/ValueText.h"

#include <Poco/Format.h>
#include <Poco/Logger.h>

#include <algorithm>

namespace lumora {
namespace stack {

namespace {

Poco::Logger& logger()
{
    static Poco::Logger& instance = Poco::Logger::get("lumora.stack.AbstractStack");
    return instance;
}

// An order entry of 0 stands for "no neighbour on that side".
const uint32_t NO_LAYER = 0;

// One trace line per boundary crossing, so that a log shows a telegram's road.
void trace(const char* direction, const connector::Packet::Ptr& packet)
{
    if (logger().trace() && packet)
        logger().trace(Poco::format("%s %s", std::string(direction), utility::toHexString(packet->getBuffer())));
}

} // namespace

AbstractStack::AbstractStack(connector::QueueConnector* port) :
    _pPort(port)
{
    enableNotification(true);
}

AbstractStack::~AbstractStack()
{
    // Layers refer back to the stack; they go before the connector bases.
    _layers.clear();
}

void AbstractStack::addLayer(std::unique_ptr<AbstractLayer> layer)
{
    const uint32_t id = layer->getId();
    if (_layers.count(id) != 0)
        throw StackException("A layer with the same id already exist");
    _layers.emplace(id, std::move(layer));
    _order.push_back(id);
}

AbstractLayer& AbstractStack::getLayer(uint32_t id) const
{
    auto it = _layers.find(id);
    if (it == _layers.end())
        throw StackException("No layer with the id exist");
    return *it->second;
}

void AbstractStack::replaceLayer(uint32_t id, std::unique_ptr<AbstractLayer> layer)
{
    auto it = _layers.find(id);
    if (it != _layers.end())
        it->second = std::move(layer);
}

std::size_t AbstractStack::positionOf(uint32_t id) const
{
    return static_cast<std::size_t>(std::find(_order.begin(), _order.end(), id) - _order.begin());
}

void AbstractStack::receive(connector::Packet::Ptr packet)
{
    trace("stack up from port:", packet);
    try
    {
        if (_order.empty())
            notifyRx(packet);
        else
            getLayer(_order.front()).receive(packet);
    }
    catch (Poco::Exception& e)
    {
        logger().warning(Poco::format("Error on receive: %s", e.displayText()));
    }
}

void AbstractStack::txImpl(connector::Packet::Ptr packet)
{
    trace("stack down from user:", packet);
    // A failed send is the sender's business: it is logged here and thrown
    // on, never dropped silently.
    try
    {
        if (_order.empty())
            _pPort->send(packet);
        else
            getLayer(_order.back()).send(packet);
    }
    catch (Poco::Exception& e)
    {
        logger().warning(Poco::format("Error on send: %s", e.displayText()));
        throw;
    }
}

void AbstractStack::sendDown(uint32_t id, connector::Packet::Ptr packet)
{
    getLayer(id);
    const std::size_t position = positionOf(id);
    if (position != 0 && position < _order.size() && _order[position - 1] != NO_LAYER)
        getLayer(_order[position - 1]).send(packet);
    else
        _pPort->send(packet);
}

void AbstractStack::sendUp(uint32_t id, connector::Packet::Ptr packet)
{
    getLayer(id);
    const std::size_t position = positionOf(id);
    if (position + 1 < _order.size() && _order[position + 1] != NO_LAYER)
        getLayer(_order[position + 1]).receive(packet);
    else
        notifyRx(packet);
}

} // namespace stack
} // namespace lumora
