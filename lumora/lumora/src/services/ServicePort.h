#ifndef Lumora_Services_ServicePort_INCLUDED
#define Lumora_Services_ServicePort_INCLUDED

#include "access/core/KnxPacket.h"
#include "services/ResponseMatcher.h"

#include <Poco/Event.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace lumora {
namespace access {
class KnxPort;
}
namespace connector {
class QueueConnector;
}
namespace kernel {
class KernelManager;
class LinkLayerAdapterConnector;
}
namespace services {

/// What every service sends through and waits on: one KNX port and,
/// optionally, the kernel manager that runs the kernel with its
/// connection-oriented transport layer.
///
/// Send paths: with a kernel manager, KernelManager::send (transport
/// connection opened first for connected data, confirmation awaited within
/// the limit, 9000 ms more for connected data); without one, straight into
/// the port's layered stack (or the RF link-layer adapter), then a wait of
/// 100 ms for the L_Data.con of the sent telegram unless the port confirms
/// lazily.
///
/// Answers are caught by a scoped receive queue registered on getConnector
/// before the request is sent. Several services may share a service port,
/// each with its own queues; the cancel event (auto-reset) may be set from
/// any thread and aborts the one check that sees it. Held by shared pointer.
/// Sent and matched telegrams are traced in hex to "lumora.services.ServicePort".
class ServicePort
{
public:
    using Ptr = std::shared_ptr<ServicePort>;
    using Predicate = std::function<bool()>;

    /// The send time limit the services pass with every send.
    static constexpr int CONFIRM_TIMEOUT_MS = 1000;
    /// The wait for the L_Data.con on the direct path.
    static constexpr int DIRECT_CONFIRM_TIMEOUT_MS = 100;
    /// Added to limits of connected data through the kernel manager.
    static constexpr int CONNECTED_EXTRA_TIME_MS = 9000;

    /// kernelManager: not owned, may be null (it must outlive this object);
    /// port: shared, may be empty. Without kernel manager an RF port
    /// ("knx.media_types" bit 4) gets a link-layer adapter in front.
    ServicePort(kernel::KernelManager* kernelManager, std::shared_ptr<access::KnxPort> port);
    ~ServicePort();

    ServicePort(const ServicePort&) = delete;
    ServicePort& operator=(const ServicePort&) = delete;

    /// The port; AccessPortNotSetException (0x200D) when empty.
    std::shared_ptr<access::KnxPort> getAccessPort() const;
    /// Where answers arrive: the adapter, else the kernel manager, else the
    /// port's stack. AccessPortNotSetException (0x200D) without kernel
    /// manager and port.
    connector::QueueConnector& getConnector() const;
    kernel::KernelManager* getKernelManager() const { return _kernelManager; }

    /// Serialises request and sends it with sendBytes.
    void send(knx::BaseTelegramFormatter& request, int limitMs);
    /// OperationCancelledException (0x2003) when the cancel event is set;
    /// else through the kernel manager or directly (see the class comment).
    /// Kernel errors become NegativeConfirmException,
    /// NoResponseFromDeviceException (0x2004) or DisconnectedException
    /// (0x2010); other errors pass unchanged.
    void sendBytes(const std::vector<uint8_t>& bytes, int limitMs);

    /// Waits on queue for a valid response from source to destination
    /// (0 = any); on return response holds it. ResponseTimeoutException
    /// (0x2004) when none came; OperationCancelledException.
    void waitForResponse(connector::ScopedQueueConnectorRxQueue& queue, knx::BaseTelegramFormatter& response,
        int limitMs, uint16_t source, uint16_t destination);
    /// The same with a predicate deciding the match.
    void waitForResponseIf(connector::ScopedQueueConnectorRxQueue& queue, knx::BaseTelegramFormatter& response,
        int limitMs, const Predicate& predicate);

    /// The wait loop: the first matching KNX packet; Poco::TimeoutException
    /// when a receive of limitMs brings nothing or the deadline passed.
    access::KnxPacket::Ptr receiveKnxPacket(const ResponseMatcher& matcher, int limitMs);
    access::KnxPacket::Ptr receiveKnxPacket(const ResponsePredicateMatcher& matcher, int limitMs);

    /// Waits up to ms for the cancel event: OperationCancelledException
    /// (0x2003) when it is set, else returns.
    void throwIfCancelled(long ms);
    /// Sets the cancel event (any thread): the next check aborts its service.
    void cancel();

private:
    void sendViaKernel(const access::KnxPacket::Ptr& packet, int limitMs);
    void sendDirect(const access::KnxPacket::Ptr& packet);
    void checkNotCancelled();
    int connectedLimit(const knx::BaseTelegramFormatter& response, int limitMs) const;
    template <typename Matcher>
    access::KnxPacket::Ptr receiveMatching(const Matcher& matcher, int limitMs);

    kernel::KernelManager* _kernelManager; // not owned
    std::shared_ptr<access::KnxPort> _port;
    Poco::Event _cancelEvent;
    std::shared_ptr<kernel::LinkLayerAdapterConnector> _adapter;
};

} // namespace services
} // namespace lumora

#endif
