/*
 * Passes frames between neighbouring layers by locking a weak pointer for each hop, so the
 * neighbour stays alive for the length of the call and a missing one quietly ends the hop.
 */
#include "access/ip/tunneling/details/KnxNetIpLayer.h"

#include "access/ip/tunneling/KnxNetIpConnector.h"

namespace lumora {
namespace access {

KnxNetIpLayer::KnxNetIpLayer(KnxNetIpConnector* connector) :
    _connector(connector)
{
}

KnxNetIpLayer::~KnxNetIpLayer() = default;

void KnxNetIpLayer::close()
{
}

void KnxNetIpLayer::onTerminate()
{
}

void KnxNetIpLayer::link(const Ptr& lower, const Ptr& upper)
{
    lower->_upper = upper;
    upper->_lower = lower;
}

void KnxNetIpLayer::forwardUp(const connector::Packet::Ptr& packet)
{
    if (Ptr upper = _upper.lock())
        upper->receive(packet);
}

void KnxNetIpLayer::forwardDown(const Bytes& bytes)
{
    if (Ptr lower = _lower.lock())
        lower->send(bytes);
}

void KnxNetIpLayer::notifyRx(const connector::Packet::Ptr& packet)
{
    _connector->notifyRx(packet);
}

void KnxNetIpLayer::notifyTx(const connector::Packet::Ptr& packet)
{
    _connector->notifyTx(packet);
}

void KnxNetIpLayer::terminate()
{
    // The weak links lead only from here towards the top, so the layers are collected first and
    // then visited in reverse; the strong pointers keep them alive until the loop is done.
    std::vector<Ptr> above;
    for (Ptr layer = _upper.lock(); layer; layer = layer->_upper.lock())
        above.push_back(layer);
    for (auto it = above.rbegin(); it != above.rend(); ++it)
        (*it)->onTerminate();
    for (Ptr layer = _lower.lock(); layer; layer = layer->_lower.lock())
        layer->close();
}

} // namespace access
} // namespace lumora
