#ifndef Lumora_Access_KnxNetIpLayer_INCLUDED
#define Lumora_Access_KnxNetIpLayer_INCLUDED

// The layer chain of one KNXnet/IP client connection (KnxNetIpConnector):
//
// KnxNetIpTransportLayer (Udp/Tcp)  top: exchanges with repetitions, the send
//                                   sequence counter of the data requests and,
//                                   over UDP, the wait for each one's
//                                   acknowledgement; hands every received frame
//                                   to the connector's dispatch (which checks and
//                                   acknowledges received data requests)
// KnxNetIpSecurityLayer             middle, secure connections only: the KNX IP
//                                   Secure session, wraps and unwraps frames
// KnxNetIpSocketLayer (Udp/Tcp)     bottom: the socket, datagrams or stream
//                                   framing, traffic log
//
// send goes down (each layer calls the send of the one below), receive goes
// up. The socket layer first reports every received frame to the connector's
// notifyRx, so every scoped receive queue sees it before any layer above does:
// that is how waiting exchanges find their responses.
// Threads: the connector's receive thread runs the whole upward path; sends
// come from the caller, the heartbeat and keep-alive timers and the receive
// thread (acknowledgements).
// Ownership: the connector owns every layer (shared pointers); layers know
// their neighbours weakly and the connector by a plain pointer (it outlives
// them). A frame passed towards a released layer is dropped.
// Failure: terminate on the layer that found it tells the layers above
// (onTerminate, top down) and closes the layers below.

#include "connector/Packet.h"

#include <memory>
#include <vector>

namespace lumora {
namespace access {

class KnxNetIpConnector;

class KnxNetIpLayer
{
public:
    using Ptr = std::shared_ptr<KnxNetIpLayer>;
    using Bytes = std::vector<uint8_t>;

    /// connector: not owned, outlives the layer.
    explicit KnxNetIpLayer(KnxNetIpConnector* connector);
    virtual ~KnxNetIpLayer();
    KnxNetIpLayer(const KnxNetIpLayer&) = delete;
    KnxNetIpLayer& operator=(const KnxNetIpLayer&) = delete;

    /// Nothing here.
    virtual void close();
    /// One complete KNXnet/IP frame downwards.
    virtual void send(const Bytes& bytes) = 0;
    /// One received KNXnet/IP frame upwards.
    virtual void receive(const connector::Packet::Ptr& packet) = 0;
    /// The chain below failed; nothing here.
    virtual void onTerminate();

    /// upper becomes lower's upper neighbour and lower upper's lower one.
    static void link(const Ptr& lower, const Ptr& upper);
    void forwardUp(const connector::Packet::Ptr& packet);
    void forwardDown(const Bytes& bytes);
    /// The connector's receive notification (scoped queues, signals).
    void notifyRx(const connector::Packet::Ptr& packet);
    void notifyTx(const connector::Packet::Ptr& packet);
    /// onTerminate on every layer above (top first), close on every layer below.
    void terminate();

protected:
    KnxNetIpConnector* connector() const { return _connector; }

private:
    KnxNetIpConnector* _connector;
    std::weak_ptr<KnxNetIpLayer> _upper;
    std::weak_ptr<KnxNetIpLayer> _lower;
};

} // namespace access
} // namespace lumora

#endif
