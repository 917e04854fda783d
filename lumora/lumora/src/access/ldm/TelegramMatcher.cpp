/*
 * Picks an awaited answer out of the packets that reach a temporary queue. receive takes one
 * packet and offers it to the templates, waitFor repeats that until a packet of the wanted class
 * is accepted or time runs out, and the wait functions supply templates from their own stack. The
 * queue must already be collecting when the request is sent, or a quick answer is missed.
 */
#include "access/ldm/TelegramMatcher.h"

#include "frame/knx/MessageCode.h"
#include "knx/BaseTelegramFormatter.h"
#include "knx/cemi/Frame.h"

#include <Poco/Exception.h>

#include <chrono>

namespace lumora {
namespace access {

namespace {

using Clock = std::chrono::steady_clock;

template <typename P>
std::shared_ptr<P> waitFor(const TelegramMatcher& matcher, long timeoutMs)
{
    const Clock::time_point start = Clock::now();
    // The body runs at least once, even with a timeout of 0. The total wait can approach twice the
    // timeout: with 1000 ms, a foreign packet at 990 ms starts another full wait that may last
    // until 1990 ms.
    do
    {
        // The full timeout each time: a quiet queue ends the wait through
        // its own exception.
        std::shared_ptr<P> packet = std::dynamic_pointer_cast<P>(matcher.receive(static_cast<int>(timeoutMs)));
        // Empty both when no template accepted the packet and when it is of another class than P;
        // either way the loop goes on.
        if (packet)
            return packet;
    } while (Clock::now() - start <= std::chrono::milliseconds(timeoutMs));
    throw Poco::TimeoutException(0);
}

// L_Raw.con: only the message code is looked at.
class LRawCon : public knx::BaseTelegramFormatter
{
public:
    LRawCon() { add(&_payload); }
    bool isValid() const override { return getMessageCode() == frame::knx::mc::L_RAW_CON; }
};

// An L_Data.con that echoes one sent L_Data.req.
class ConfirmationOf : public knx::cemi::L_Data_Con
{
public:
    explicit ConfirmationOf(const connector::Packet::Bytes& sent) { _sent.read(sent); }

    bool isValid() const override
    {
        if (!knx::cemi::L_Data_Con::isValid())
            return false;
        // The address type counts as well, because the same 16-bit number can be a group address
        // or an individual address.
        if (getDestination() != _sent.getDestination() || getAddressType() != _sent.getAddressType())
            return false;
        if (getTpci() != _sent.getTpci() || isDataTelegram() != _sent.isDataTelegram())
            return false;
        // Without application data there is no APCI or payload to compare, so the matching TPCI
        // decides.
        if (!isDataTelegram())
            return true;
        return getApci() == _sent.getApci() && getApciData() == _sent.getApciData() && getData() == _sent.getData();
    }

private:
    knx::cemi::L_Data _sent;
};

} // namespace

TelegramMatcher::TelegramMatcher(connector::ScopedQueueConnectorRxQueue& queue,
    std::vector<knx::BaseTelegramFormatter*> templates) :
    _queue(queue),
    _templates(std::move(templates))
{
}

connector::Packet::Ptr TelegramMatcher::receive(int timeoutMs) const
{
    connector::Packet::Ptr packet = _queue.receive(timeoutMs);
    if (!packet)
        return packet;
    const connector::Packet::Bytes& bytes = packet->getBuffer();
    for (knx::BaseTelegramFormatter* candidate : _templates)
    {
        try
        {
            // Templates earlier in the list were handed these bytes too, so only the accepting
            // one's fields describe the returned packet.
            candidate->read(bytes);
            if (candidate->isValid())
                return packet;
        }
        catch (Poco::Exception&)
        {
            // Bytes that do not fit this template: try the next.
        }
    }
    return connector::Packet::Ptr();
}

KnxPacket::Ptr waitForKnxPacket(const TelegramMatcher& matcher, long timeoutMs)
{
    return waitFor<KnxPacket>(matcher, timeoutMs);
}

TransportPacket::Ptr waitForTransportPacket(const TelegramMatcher& matcher, long timeoutMs)
{
    return waitFor<TransportPacket>(matcher, timeoutMs);
}

KnxPacket::Ptr waitForAnyKnxPacket(const TelegramMatcher& matcher, long timeoutMs)
{
    return waitFor<KnxPacket>(matcher, timeoutMs);
}

void waitLDataCon(connector::ScopedQueueConnectorRxQueue& queue, long timeoutMs)
{
    knx::cemi::L_Data_Con confirmation;
    // The returned packet is not examined, so a normal return tells only that a confirmation
    // arrived.
    waitForKnxPacket(TelegramMatcher(queue, {&confirmation}), timeoutMs);
}

void waitLRawCon(connector::ScopedQueueConnectorRxQueue& queue, long timeoutMs)
{
    LRawCon confirmation;
    waitForKnxPacket(TelegramMatcher(queue, {&confirmation}), timeoutMs);
}

KnxPacket::Ptr waitLDataConOf(connector::ScopedQueueConnectorRxQueue& queue, const connector::Packet::Bytes& sent,
    long timeoutMs)
{
    ConfirmationOf confirmation(sent);
    return waitForKnxPacket(TelegramMatcher(queue, {&confirmation}), timeoutMs);
}

KnxPacket::Ptr makeKnxPacket(std::size_t size)
{
    return std::make_shared<KnxPacket>(size);
}

} // namespace access
} // namespace lumora
