/*
 * Adds confirmed sending to the protocol stack. A send first opens a transport connection if the
 * telegram needs one, then registers a receive queue, hands the telegram to the stack and waits on
 * that queue for the answer from its destination. The static predicates sort received bytes into
 * confirmations and disconnects, and waitConfirm turns the unfavourable ones into exceptions,
 * which connect translates into connection failures.
 */
#include "kernel/core/KernelManager.h"

#include "frame/knx/MessageCode.h"
#include "kernel/core/KernelException.h"
#include "knx/cemi/Frame.h"
#include "utility/ExceptionText.h"
#include "utility/ReceivePacketIf.h"

#include <Poco/Exception.h>
#include <Poco/Logger.h>

namespace lumora {
namespace kernel {

namespace {

Poco::Logger& logger()
{
    static Poco::Logger& instance = Poco::Logger::get("knx.kernel.KernelManager");
    return instance;
}

using frame::knx::mc::L_DATA_REQ;
using frame::knx::mc::L_DATA_CON;

// The telegram read from bytes; false when it cannot be read or is invalid.
bool readTelegram(const connector::Packet::Bytes& bytes, knx::cemi::L_Data& telegram)
{
    try
    {
        telegram.read(bytes);
        return telegram.isValid();
    }
    catch (Poco::Exception&)
    {
        return false;
    }
}

// Unreadable bytes count as no match, so a damaged telegram is skipped and does not end the wait.
// With negativeOnly the confirm flag must be 1 as well.
bool isConfirm(const connector::Packet::Bytes& bytes, unsigned address, bool negativeOnly)
{
    knx::cemi::L_Data telegram;
    if (!readTelegram(bytes, telegram))
        return false;
    return telegram.getMessageCode() == L_DATA_CON && telegram.getDestination() == address
        && (!negativeOnly || telegram.getConfirm() == 1);
}

// The message code is not checked, so both a disconnect received from the bus and the confirmation
// of one match.
bool isDisconnect(const connector::Packet::Bytes& bytes, unsigned address, bool negativeOnly)
{
    knx::cemi::L_Data telegram;
    if (!readTelegram(bytes, telegram))
        return false;
    return telegram.getKind() == knx::KIND_T_DISCONNECT && telegram.getDestination() == address
        && (!negativeOnly || telegram.getConfirm() == 1);
}

} // namespace

KernelManager::KernelManager() = default;

KernelManager::~KernelManager()
{
    // An exception leaving a destructor would end the program, so it is only logged.
    try
    {
        stop();
    }
    catch (...)
    {
        poco_warning_f1(logger(), "Stop on destruction failed: %s", utility::currentExceptionText());
    }
}

void KernelManager::send(const access::KnxPacket::Ptr& knxPacket, long timeoutMs)
{
    if (!knxPacket)
        throw Poco::NullPointerException("knxPacket");
    knx::cemi::L_Data telegram;
    telegram.read(knxPacket->getBuffer());
    // Must come before the queue below is created, so that the confirmation of the T_Connect is
    // not taken for that of the data telegram.
    if (telegram.getKind() == knx::KIND_T_DATA_CONNECTED)
        connect(telegram);
    // Registered before the send: the confirmation may arrive before the send returns.
    connector::ScopedQueueConnectorRxQueue queue(*this);
    ProtocolStack::send(knxPacket);
    // timeoutMs covers only this wait, neither the connection set-up nor the time spent in the
    // stack's send.
    waitConfirm(queue, telegram.getDestination(), timeoutMs);
}

void KernelManager::connect(const knx::AbstractFrame& telegram)
{
    const unsigned destination = telegram.getDestination();
    if (hasConnection(destination))
        return;
    knx::cemi::L_Data_Req request;
    knx::setTpciConnect(request);
    request.setDestination(static_cast<uint16_t>(destination));
    connector::Packet::Bytes bytes;
    request.write(bytes);
    auto packet = std::make_shared<access::KnxPacket>(bytes);

    connector::ScopedQueueConnectorRxQueue queue(*this);
    ProtocolStack::send(packet);
    // A timeout is not translated and reaches the caller as ConfirmTimeoutException.
    try
    {
        waitConfirm(queue, destination, CONNECT_TIMEOUT_MS);
    }
    catch (DisconnectedException&)
    {
        throw ConnectionFailedRejectedException();
    }
    catch (NegativeConfirmException&)
    {
        throw ConnectionFailedNoResponseException();
    }
    // Reached only after a positive confirmation. The record lets the next connected telegram to
    // this destination skip the handshake.
    if (isWithoutTransportLayer())
        addConnection(destination);
}

void KernelManager::waitConfirm(connector::ScopedQueueConnectorRxQueue& queue, unsigned address, long timeoutMs)
{
    connector::Packet::Bytes kept;
    try
    {
        // The filter accepts both outcomes, disconnect and confirmation; which one it was is
        // decided from the kept bytes afterwards.
        kept = utility::receivePacketIf(queue, timeoutMs, [address](const connector::Packet::Ptr& packet) {
            access::KnxPacket::Ptr knxPacket = connector::castPacket<access::KnxPacket>(packet, false);
            return knxPacket && (isDisconnectFor(knxPacket->getBuffer(), address)
                || isConfirmFor(knxPacket->getBuffer(), address));
        })->getBuffer();
    }
    catch (Poco::TimeoutException&)
    {
        throw ConfirmTimeoutException();
    }
    // The narrow test has to come before the general one, because a negative disconnect also
    // satisfies isDisconnectFor. In the other order connect would report a rejected connection
    // instead of a missing response. A positive confirmation passes all three tests and returns
    // normally.
    if (isNegativeDisconnectFor(kept, address))
        throw NegativeConfirmException();
    if (isDisconnectFor(kept, address))
        throw DisconnectedException();
    if (isNegativeConfirmFor(kept, address))
        throw NegativeConfirmException();
}

bool KernelManager::isConfirmFor(const connector::Packet::Bytes& bytes, unsigned address)
{
    return isConfirm(bytes, address, false);
}

bool KernelManager::isNegativeConfirmFor(const connector::Packet::Bytes& bytes, unsigned address)
{
    return isConfirm(bytes, address, true);
}

bool KernelManager::isDisconnectFor(const connector::Packet::Bytes& bytes, unsigned address)
{
    return isDisconnect(bytes, address, false);
}

bool KernelManager::isNegativeDisconnectFor(const connector::Packet::Bytes& bytes, unsigned address)
{
    return isDisconnect(bytes, address, true);
}

} // namespace kernel
} // namespace lumora
