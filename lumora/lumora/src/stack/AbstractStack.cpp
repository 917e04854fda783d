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
    // Declared before the lock: a refused layer is destroyed with the mutex released.
    LayerPtr added(std::move(layer));
    std::lock_guard<std::mutex> lock(_layersMutex);
    const uint32_t id = added->getId();
    if (_layers.count(id) != 0)
        throw StackException("A layer with the same id already exist");
    _layers.emplace(id, added);
    _order.push_back(id);
}

AbstractLayer& AbstractStack::getLayer(uint32_t id) const
{
    std::lock_guard<std::mutex> lock(_layersMutex);
    return *findLayer(id);
}

void AbstractStack::replaceLayer(uint32_t id, std::unique_ptr<AbstractLayer> layer)
{
    // After the swap this holds the old layer; it lets go once the mutex is
    // released, and a receive running inside the old layer keeps it alive.
    LayerPtr replaced(std::move(layer));
    std::lock_guard<std::mutex> lock(_layersMutex);
    auto it = _layers.find(id);
    if (it != _layers.end())
        it->second.swap(replaced);
}

AbstractStack::LayerPtr AbstractStack::findLayer(uint32_t id) const
{
    auto it = _layers.find(id);
    if (it == _layers.end())
        throw StackException("No layer with the id exist");
    return it->second;
}

std::size_t AbstractStack::positionOf(uint32_t id) const
{
    return static_cast<std::size_t>(std::find(_order.begin(), _order.end(), id) - _order.begin());
}

AbstractStack::LayerPtr AbstractStack::endLayer(bool top) const
{
    std::lock_guard<std::mutex> lock(_layersMutex);
    if (_order.empty())
        return nullptr;
    return findLayer(top ? _order.back() : _order.front());
}

AbstractStack::LayerPtr AbstractStack::neighbourOf(uint32_t id, bool above) const
{
    std::lock_guard<std::mutex> lock(_layersMutex);
    findLayer(id);
    const std::size_t position = positionOf(id);
    if (above ? position + 1 >= _order.size() : (position == 0 || position >= _order.size()))
        return nullptr;
    const uint32_t neighbour = _order[above ? position + 1 : position - 1];
    if (neighbour == NO_LAYER)
        return nullptr;
    return findLayer(neighbour);
}

void AbstractStack::receive(connector::Packet::Ptr packet)
{
    trace("stack up from port:", packet);
    try
    {
        if (LayerPtr bottom = endLayer(false))
            bottom->receive(packet);
        else
            notifyRx(packet);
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
        if (LayerPtr top = endLayer(true))
            top->send(packet);
        else
            _pPort->send(packet);
    }
    catch (Poco::Exception& e)
    {
        logger().warning(Poco::format("Error on send: %s", e.displayText()));
        throw;
    }
}

void AbstractStack::sendDown(uint32_t id, connector::Packet::Ptr packet)
{
    if (LayerPtr below = neighbourOf(id, false))
        below->send(packet);
    else
        _pPort->send(packet);
}

void AbstractStack::sendUp(uint32_t id, connector::Packet::Ptr packet)
{
    if (LayerPtr above = neighbourOf(id, true))
        above->receive(packet);
    else
        notifyRx(packet);
}

} // namespace stack
} // namespace lumora
