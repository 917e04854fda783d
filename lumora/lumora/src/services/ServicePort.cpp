/*
 * Carries telegram bytes out and waits for answers through one of three connectors: the kernel
 * manager, a link layer adapter for RF, or the port's own stack. A send through the kernel leaves
 * the confirmation to it and translates its exceptions; a direct send waits for the confirmation
 * itself. The waits share one loop, receiveMatching, steered by a matcher, and one cancel event
 * that sends check too. Callers open their queue on getConnector before sending, so the answer
 * arrives where they look for it.
 */
#include "services/ServicePort.h"

#include "access/core/KnxPort.h"
#include "connector/SdkKeys.h"
#include "connector/ScopedQueueConnectorRxQueue.h"
#include "kernel/core/KernelException.h"
#include "kernel/core/KernelManager.h"
#include "kernel/ll/LinkLayerAdapterConnector.h"
#include "knx/KnxTexts.h"
#include "knx/cemi/Frame.h"
#include "services/ServicesException.h"
#include "stack/AbstractStack.h"
#include "utility/ValueText.h"

#include <Poco/Exception.h>
#include <Poco/Logger.h>

namespace lumora {
namespace services {

namespace {

Poco::Logger& logger()
{
    static Poco::Logger& instance = Poco::Logger::get("lumora.services.ServicePort");
    return instance;
}

bool isConnectedData(const knx::BaseTelegramFormatter& telegram)
{
    auto* frame = dynamic_cast<const knx::AbstractFrame*>(&telegram);
    return frame && frame->getKind() == knx::KIND_T_DATA_CONNECTED;
}

} // namespace

ServicePort::ServicePort(kernel::KernelManager* kernelManager, std::shared_ptr<access::KnxPort> port)
    : _kernelManager(kernelManager), _port(std::move(port)), _cancelEvent(Poco::Event::EVENT_AUTORESET)
{
    // A kernel manager takes precedence, so the adapter is built only for a port used alone whose
    // media types pass isMediumRf.
    if (_kernelManager || !_port)
        return;
    const int mediaTypes = _port->getPropertyOrDefault(keys::KNX_MEDIA_TYPES, 0).convert<int>();
    if (knx::isMediumRf(static_cast<uint8_t>(mediaTypes)))
        _adapter = std::make_shared<kernel::LinkLayerAdapterConnector>(*_port);
}

ServicePort::~ServicePort()
{
    // The adapter was built on a reference to the port, so it is let go before the port pointer.
    _adapter.reset();
    _port.reset();
}

std::shared_ptr<access::KnxPort> ServicePort::getAccessPort() const
{
    if (!_port)
        throw AccessPortNotSetException(0x200D);
    return _port;
}

connector::QueueConnector& ServicePort::getConnector() const
{
    if (_adapter)
        return *_adapter;
    if (_kernelManager)
        return *_kernelManager;
    if (!_port)
        throw AccessPortNotSetException(0x200D);
    return *_port->getStack();
}

void ServicePort::send(knx::BaseTelegramFormatter& request, int limitMs)
{
    std::vector<uint8_t> bytes;
    request.write(bytes);
    sendBytes(bytes, limitMs);
}

void ServicePort::checkNotCancelled()
{
    // A timeout of 0 polls without blocking, and a hit consumes the cancel request.
    if (_cancelEvent.tryWait(0))
        throw OperationCancelledException(0x2003);
}

void ServicePort::sendBytes(const std::vector<uint8_t>& bytes, int limitMs)
{
    checkNotCancelled();
    if (logger().trace())
        logger().trace(std::string(_kernelManager ? "send via kernel: " : "send direct: ") + utility::toHexString(bytes));
    auto packet = std::make_shared<access::KnxPacket>(bytes);
    if (_kernelManager)
    {
        // Parsed only to learn the telegram kind, since connected data gets extra time in the
        // kernel. The direct path ignores limitMs and uses its own confirmation limit.
        knx::cemi::L_Data telegram;
        telegram.read(bytes);
        if (telegram.getKind() == knx::KIND_T_DATA_CONNECTED)
            limitMs += CONNECTED_EXTRA_TIME_MS;
        sendViaKernel(packet, limitMs);
        return;
    }
    if (!_port)
        throw AccessPortNotSetException(0x200D);
    sendDirect(packet);
}

void ServicePort::sendViaKernel(const access::KnxPacket::Ptr& packet, int limitMs)
{
    // Callers such as trySend catch the services exceptions, so these three kernel types are
    // translated here; other exceptions pass unchanged.
    try
    {
        _kernelManager->send(packet, limitMs);
    }
    catch (kernel::NegativeConfirmException& exception)
    {
        throw NegativeConfirmException(exception.displayText(), 0x2004);
    }
    catch (kernel::NoResponseFromDeviceException& exception)
    {
        throw NoResponseFromDeviceException(exception.displayText(), 0x2004);
    }
    catch (kernel::DisconnectedException& exception)
    {
        throw DisconnectedException(exception.displayText(), 0x2010);
    }
}

void ServicePort::sendDirect(const access::KnxPacket::Ptr& packet)
{
    connector::QueueConnector& connector =
        _adapter ? static_cast<connector::QueueConnector&>(*_adapter) : *_port->getStack();
    knx::cemi::L_Data sent;
    sent.read(packet->getBuffer());
    const uint16_t destination = sent.getDestination();

    // Registered before the send, so a confirmation that comes back at once is not missed.
    connector::ScopedQueueConnectorRxQueue queue(connector);
    connector.send(packet);
    // With lazy confirm the send counts as done here, and neither a refusal nor a missing
    // confirmation is reported.
    if (_port->isLazyConfirm())
        return;

    // Only the confirmation of this telegram counts: another sender's
    // L_Data.con on the same port must not confirm (or refuse) ours.
    knx::cemi::L_Data_Con confirmation;
    // The matcher parses each packet into confirmation before it calls the lambda, so the captured
    // reference sees the current fields. Without a confirmation in time this throws
    // ResponseTimeoutException, which trySend does not catch.
    waitForResponseIf(queue, confirmation, DIRECT_CONFIRM_TIMEOUT_MS,
        [&confirmation, destination] { return confirmation.getDestination() == destination; });
    if (confirmation.getConfirm() == 1)
        throw NegativeConfirmException(0x2004);
}

int ServicePort::connectedLimit(const knx::BaseTelegramFormatter& response, int limitMs) const
{
    // Only the kernel path gets the extra time; without a kernel manager the plain limit holds
    // even for connected data.
    if (_kernelManager && isConnectedData(response))
        return limitMs + CONNECTED_EXTRA_TIME_MS;
    return limitMs;
}

void ServicePort::waitForResponse(connector::ScopedQueueConnectorRxQueue& queue,
    knx::BaseTelegramFormatter& response, int limitMs, uint16_t source, uint16_t destination)
{
    const ResponseMatcher matcher(_cancelEvent, queue, response, source, destination);
    try
    {
        receiveKnxPacket(matcher, connectedLimit(response, limitMs));
    }
    catch (Poco::TimeoutException&)
    {
        throw ResponseTimeoutException(0x2004);
    }
}

void ServicePort::waitForResponseIf(connector::ScopedQueueConnectorRxQueue& queue,
    knx::BaseTelegramFormatter& response, int limitMs, const Predicate& predicate)
{
    const ResponsePredicateMatcher matcher(_cancelEvent, queue, response, predicate);
    try
    {
        receiveKnxPacket(matcher, connectedLimit(response, limitMs));
    }
    catch (Poco::TimeoutException&)
    {
        throw ResponseTimeoutException(0x2004);
    }
}

access::KnxPacket::Ptr ServicePort::receiveKnxPacket(const ResponseMatcher& matcher, int limitMs)
{
    return receiveMatching(matcher, limitMs);
}

access::KnxPacket::Ptr ServicePort::receiveKnxPacket(const ResponsePredicateMatcher& matcher, int limitMs)
{
    return receiveMatching(matcher, limitMs);
}

template <typename Matcher>
access::KnxPacket::Ptr ServicePort::receiveMatching(const Matcher& matcher, int limitMs)
{
    const Deadline deadline(limitMs);
    // The deadline is checked only between receives, so an unrelated packet at 900 ms of a 1000 ms
    // limit still leads to one more receive.
    while (!deadline.hasPassed())
    {
        // Each receive waits the full limit: the queue's timeout ends the wait.
        const connector::Packet::Ptr packet = matcher.queue.receive(limitMs);
        const bool matched = matcher.matches(packet);
        // Checked before the match is used, so a cancel wins over an answer that arrived along
        // with it.
        if (matcher.cancelEvent.tryWait(0))
            throw OperationCancelledException(0x2003);
        if (matched)
        {
            if (auto knxPacket = std::dynamic_pointer_cast<access::KnxPacket>(packet))
            {
                if (logger().trace())
                    logger().trace("response: " + utility::toHexString(knxPacket->getBuffer()));
                return knxPacket;
            }
        }
    }
    // Both waitForResponse variants turn this into ResponseTimeoutException; a direct caller of
    // receiveKnxPacket sees the Poco type.
    throw Poco::TimeoutException();
}

void ServicePort::throwIfCancelled(long ms)
{
    // Doubles as an interruptible pause: it blocks for up to ms and returns normally when no
    // cancel came.
    if (_cancelEvent.tryWait(ms))
        throw OperationCancelledException(0x2003);
}

void ServicePort::cancel()
{
    // A cancel set while nothing is waiting stays set and stops the next operation that checks it.
    // That check resets the event, so one cancel stops one operation.
    _cancelEvent.set();
}

} // namespace services
} // namespace lumora
