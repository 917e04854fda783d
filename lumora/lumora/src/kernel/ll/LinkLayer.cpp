/*
 * Joins the bottom of the kernel to the stack of a KnxPort. Downward, send passes a telegram
 * straight into that stack on the calling thread. Upward, the slot connected in start runs
 * onReceive, which asks acceptReceived and posts what is left to the ProtocolStack as a
 * DIRECTION_UP packet. Layer and slot share one ReceiveState, whose mutex orders callbacks against
 * start and stop. The layer has to belong to a stack before start, which stores the result of
 * getStack for the callback.
 */
#include "kernel/ll/LinkLayer.h"

#include "access/core/KnxPort.h"
#include "frame/knx/MessageCode.h"
#include "kernel/core/ProtocolStack.h"
#include "kernel/ll/RfReceptionFilter.h"
#include "knx/cemi/Frame.h"
#include "stack/AbstractStack.h"
#include "utility/ExceptionText.h"
#include "utility/ValueText.h"

#include <Poco/Format.h>
#include <Poco/Logger.h>

namespace lumora {
namespace kernel {

namespace {

Poco::Logger& logger()
{
    static Poco::Logger& instance = Poco::Logger::get("knx.kernel.LinkLayer");
    return instance;
}

using frame::knx::mc::L_DATA_IND;
// Additional information shorter than this counts as no RF information, so such a telegram skips
// the repetition check.
const std::size_t RF_INFO_MINIMUM = 8;

// The RF additional information of a telegram; false when there is none or
// it cannot be read.
bool readRfInfo(const knx::cemi::L_Data_Ind& telegram, knx::cemi::RfAdditionalInfo& info)
{
    std::vector<uint8_t> bytes = telegram.getAdditionalInfo();
    if (bytes.size() < RF_INFO_MINIMUM)
        return false;
    try
    {
        info.readBuffer(knx::Buffer(bytes));
        return info.isValid();
    }
    catch (Poco::Exception&)
    {
        return false;
    }
}

} // namespace

LinkLayer::ReceiveState::ReceiveState(connector::Connector* port, long expiryMs) :
    pPort(port),
    cache(REPETITION_CACHE_SIZE, expiryMs)
{
}

LinkLayer::LinkLayer(const std::shared_ptr<access::KnxPort>& port, long repetitionExpiryMs) :
    ProtocolLayer("Link Layer"),
    _knxPort(port)
{
    if (!_knxPort)
        throw Poco::NullPointerException("knxPort");
    _state = std::make_shared<ReceiveState>(_knxPort.get(), repetitionExpiryMs);
}

LinkLayer::~LinkLayer()
{
    stop();
}

void LinkLayer::start()
{
    {
        // The state is made ready before the signal is connected. In the other order, a telegram
        // arriving in between would be discarded by onReceive, because pStack is still null or
        // stopped is still set from an earlier stop.
        std::lock_guard<std::mutex> lock(_state->mutex);
        _state->stopped = false;
        _state->pStack = &getStack();
    }
    std::shared_ptr<ReceiveState> state = _state;
    _receiveConnection = _knxPort->getStack()->getRxPacketSignal().connect(
        [state](connector::Packet::Ptr packet) { onReceive(state, packet); });
}

void LinkLayer::stop()
{
    // Disconnecting prevents new calls, and the stopped flag catches a call that the signal had
    // already begun but that has not yet taken the mutex. Must not be called from inside the
    // receive callback, which holds this non-recursive mutex.
    _receiveConnection.disconnect();
    // Taking the mutex waits for a callback under way.
    std::lock_guard<std::mutex> lock(_state->mutex);
    _state->stopped = true;
}

void LinkLayer::send(const ProtocolPacket::Ptr& packet)
{
    if (packet->getEventType() != ProtocolPacket::EVENT_TELEGRAM)
        return;
    _knxPort->getStack()->send(packet->getKnxPacket());
}

void LinkLayer::receive(const ProtocolPacket::Ptr&)
{
}

void LinkLayer::onReceive(const std::shared_ptr<ReceiveState>& state, const connector::Packet::Ptr& packet)
{
    // Held through filtering and posting: this makes the cache lookup and the later add one step,
    // and stop cannot return while pStack is still in use here.
    std::lock_guard<std::mutex> lock(state->mutex);
    if (state->stopped || state->pStack == nullptr)
        return;
    try
    {
        access::KnxPacket::Ptr knxPacket = connector::castPacket<access::KnxPacket>(packet, false);
        if (!knxPacket || !acceptReceived(*state, knxPacket))
            return;
        // Connection address 0 leaves the partner open; TransportLayer::receive works it out from
        // the telegram itself.
        auto protocolPacket = std::make_shared<ProtocolPacket>(
            ProtocolPacket::EVENT_TELEGRAM, 0, ProtocolPacket::DIRECTION_UP);
        protocolPacket->setKnxPacket(knxPacket);
        state->pStack->postPacket(protocolPacket);
    }
    catch (...)
    {
        // A telegram that cannot be handled must not reach the port's thread.
        poco_warning_f1(logger(), "Received telegram dropped: %s", utility::currentExceptionText());
    }
}

// Any exception, whether from an unreadable frame or from a port property of the wrong type, costs
// only the filtering: the telegram is delivered. The repetition check runs first, so a telegram
// that the RF filter then refuses has already been entered in the cache.
bool LinkLayer::acceptReceived(ReceiveState& state, const access::KnxPacket::Ptr& packet)
{
    try
    {
        if (isRepetition(state, packet))
            return false;
        return rfReceptionFilter(packet, state.pPort);
    }
    catch (...)
    {
        poco_debug_f1(logger(), "Reception filter skipped for a telegram: %s", utility::currentExceptionText());
        return true;
    }
}

// A repetition needs both a known key and equal bytes. With the default expiry of 500 ms, a
// telegram with frame number 3 arriving at 0 ms is stored and delivered, and an identical one at
// 100 ms is dropped. A hit does not renew the entry, so an identical one at 600 ms finds nothing,
// is delivered and is stored afresh.
bool LinkLayer::isRepetition(ReceiveState& state, const access::KnxPacket::Ptr& packet)
{
    knx::cemi::L_Data_Ind telegram;
    telegram.read(packet->getBuffer());
    if (!telegram.isValid() || telegram.getMessageCode() != L_DATA_IND)
        return false;
    knx::cemi::RfAdditionalInfo info;
    if (!readRfInfo(telegram, info))
        return false;
    const RepetitionKey key(info.getSerialNumber(), telegram.getSource(), info.getFrameNumber());
    Poco::SharedPtr<connector::Packet::Ptr> stored = state.cache.get(key);
    if (stored.isNull())
    {
        state.cache.add(key, packet);
        return false;
    }
    // The same key with different bytes is another telegram and is delivered; the stored entry
    // stays as it was.
    if ((*stored)->getBuffer() != packet->getBuffer())
        return false;
    logger().information(Poco::format("Drop rcvd repetition of telegram (sn/doa: %s, src:%u, lfn: %u)",
        utility::formatValue(Poco::Dynamic::Var(std::get<0>(key)), true, false),
        static_cast<unsigned>(std::get<1>(key)), static_cast<unsigned>(std::get<2>(key))));
    return true;
}

} // namespace kernel
} // namespace lumora
