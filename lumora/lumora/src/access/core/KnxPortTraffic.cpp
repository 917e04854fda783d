/*
 * Waits for confirmations of sent telegrams, filters and announces received packets, converts
 * between EMI1 or EMI2 and cEMI, and restarts the port after a device reset. notifyRx delivers a
 * packet through the base class and then turns reset, connect and disconnect indications into
 * events. onEvent reacts to the reset event by starting a thread, because the receive path should
 * not wait for the interface to be set up again. _reinitMutex and the shared done flag keep it to
 * one such run at a time.
 */
#include "access/core/KnxPort.h"

#include "access/core/AccessException.h"
#include "access/core/KnxPacket.h"
#include "access/core/PortKeys.h"
#include "access/core/details/EmiConversion.h"
#include "access/core/details/RfDomainAddressFilter.h"
#include "access/ldm/TelegramMatcher.h"
#include "connector/ScopedQueueConnectorRxQueue.h"
#include "frame/knx/MessageCode.h"
#include "knx/BaseTelegramFormatter.h"
#include "knx/cemi/Frame.h"

#include <Poco/Format.h>
#include <Poco/Logger.h>

#include <typeinfo>

// The running side of the KNX port: confirmation wait, receive path, KNX bus
// state, events and the re-initialisation after a reset.

namespace lumora {
namespace access {

namespace {

Poco::Logger& logger()
{
    static Poco::Logger& instance = Poco::Logger::get("knx.access.KnxPort");
    return instance;
}

namespace mc = frame::knx::mc;

// A telegram that cannot be parsed counts as having another message code, so waitConfirm does not
// wait for it. The text in what serves only the log line.
bool hasMessageCode(const connector::Packet::Ptr& packet, uint8_t code, const char* what)
{
    try
    {
        knx::BaseTelegramFormatter telegram;
        telegram.read(packet->getBuffer());
        return telegram.getMessageCode() == code;
    }
    catch (Poco::Exception& e)
    {
        logger().warning(Poco::format("Error in %s %s", std::string(what), e.displayText()));
        return false;
    }
}

// Answers false for anything that is not a KnxPacket or has no bytes, without logging, as notifyRx
// asks this for every packet. With alone set, the code must be the whole frame: a longer frame
// that merely starts with the same byte does not match.
bool firstByteIs(const connector::Packet::Ptr& packet, uint8_t code, bool alone)
{
    try
    {
        const KnxPacket::Ptr knx = connector::castPacket<KnxPacket>(packet, false);
        if (!knx)
            return false;
        const connector::Packet::Bytes& bytes = knx->getBuffer();
        if (bytes.empty() || (alone && bytes.size() != 1))
            return false;
        return bytes[0] == code;
    }
    catch (...)
    {
        return false;
    }
}

// The confirm flag (control field 1, bit 0) of an L_Data.con: 1 = not sent.
bool isNegativeConfirmation(const KnxPacket::Ptr& confirmation)
{
    knx::cemi::L_Data_Con telegram;
    telegram.read(confirmation->getBuffer());
    return telegram.getConfirm() == 1;
}

} // namespace

// The queue is handed in so that it can already collect while the packet goes out; a confirmation
// that arrives before the queue exists would be missed. Returning normally means confirmed,
// nothing to wait for, or a timeout tolerated by lazy confirm.
void KnxPort::waitConfirm(connector::ScopedQueueConnectorRxQueue& queue, const connector::Packet::Ptr& packet)
{
    const unsigned timeoutMs = getAs<unsigned>(keys::KNX_L_DATA_CONFIRM_TIMEOUT);
    if (timeoutMs == 0)
        return;
    const bool lData = isLDataReq(packet);
    if (!lData && !isLRawReq(packet))
        return;
    try
    {
        if (lData)
        {
            // Only the confirmation of this telegram counts; another sender's
            // L_Data.con on the same port neither confirms nor refuses ours.
            const KnxPacket::Ptr confirmation = waitLDataConOf(queue, packet->getBuffer(), timeoutMs);
            if (isNegativeConfirmation(confirmation))
            {
                // The handler below takes only Poco::TimeoutException, and lazy confirm is
                // consulted only there.
                AccessPortException negative("Negative L_Data.con: the interface could not send the telegram", 0x1000);
                setLastErrorAndRethrow(negative);
            }
        }
        else
        {
            waitLRawCon(queue, timeoutMs);
        }
    }
    catch (Poco::TimeoutException& e)
    {
        // Sent before the lazy check, so listeners learn of the timeout even when the caller does
        // not.
        notifyEvent(EVENT_CONFIRMATION_TIMEOUT);
        logger().warning(Poco::format("waitConfirm: %s", e.displayText()));
        if (isLazyConfirm())
            return;
        // fail has to leave by an exception: if it returned, an L_Data timeout would run on into
        // the L_Raw error and then into the arrived event.
        if (lData)
            fail<LDataConfirmTimeoutException>("", 0x100A);
        fail<LRawConfirmTimeoutException>("", 0x10F0);
    }
    notifyEvent(EVENT_CONFIRMATION_ARRIVED);
}

bool KnxPort::isLDataReq(const connector::Packet::Ptr& packet)
{
    return hasMessageCode(packet, mc::L_DATA_REQ, "isLDataReq");
}

bool KnxPort::isLRawReq(const connector::Packet::Ptr& packet)
{
    return hasMessageCode(packet, mc::L_RAW_REQ, "isLRawReq");
}

bool KnxPort::isResetInd(const connector::Packet::Ptr& packet)
{
    return firstByteIs(packet, mc::M_RESET_IND, true);
}

bool KnxPort::isConnectInd(const connector::Packet::Ptr& packet)
{
    return firstByteIs(packet, mc::CONNECT_IND, false);
}

bool KnxPort::isDisconnectInd(const connector::Packet::Ptr& packet)
{
    return firstByteIs(packet, mc::DISCONNECT_IND, false);
}

void KnxPort::notifyRx(connector::Packet::Ptr packet)
{
    const KnxPacket::Ptr knx = connector::castPacket<KnxPacket>(packet, false);
    // Without a known medium the value is 0, the RF bit is clear and nothing is filtered.
    const bool rf = (getPropertyOrDefault(keys::KNX_MEDIA_TYPES, 0u).convert<unsigned>() & MEDIUM_RF) != 0;
    bool pass = true;
    if (knx && rf && getPropertyOrDefault(keys::KNX_FILTER_RF_DOMAIN_ADDRESS, true).convert<bool>())
    {
        // No domain address known: the filter gets an empty one.
        std::vector<uint8_t> domain;
        const Poco::Dynamic::Var stored = getPropertyOrDefault(keys::KNX_RF_DOMAIN_ADDRESS, Poco::Dynamic::Var());
        if (!stored.isEmpty())
        {
            try
            {
                domain = stored.extract<std::vector<uint8_t>>();
            }
            catch (const Poco::Exception& e)
            {
                logger().warning("RF domain address unreadable, filtering with an empty one: " + e.displayText());
            }
        }
        pass = RfDomainAddressFilter::accept(knx, domain);
    }
    if (pass)
    {
        AccessPort::notifyRx(packet);
        if (knx)
            notifyEvent(EVENT_PACKET_RECEIVED);
    }
    // Checked outside the pass block, so an indication raises its event even if the filter held
    // the packet back.
    if (isResetInd(packet))
    {
        logger().warning("Received a Reset.ind");
        notifyEvent(EVENT_LOCAL_DEVICE_RESET);
    }
    else if (isConnectInd(packet))
    {
        logger().warning("Received a Connect.ind");
        notifyEvent(EVENT_CONNECT_IND);
    }
    else if (isDisconnectInd(packet))
    {
        logger().warning("Received a Disconnect.ind");
        notifyEvent(EVENT_DISCONNECT_IND);
    }
}

void KnxPort::routeTransportPacketRx(const connector::Packet::Ptr& packet)
{
    // The queue connector's own delivery: queues and signals only. A raw
    // transport frame is no telegram, so the stack never sees it.
    if (getPropertyOrDefault(keys::KNX_ROUTE_TRANSPORT_PACKET, false).convert<bool>())
        connector::QueueConnector::notifyRx(packet);
}

void KnxPort::routeTransportPacketTx(const connector::Packet::Ptr& packet)
{
    if (getPropertyOrDefault(keys::KNX_ROUTE_TRANSPORT_PACKET, false).convert<bool>())
        notifyTx(packet);
}

// Returns the same packet when the protocol is neither EMI1 nor EMI2, and also when reading the
// protocol or converting throws, so callers cannot take the result to be cEMI. A converted packet
// is a new KnxPacket made from the bytes alone.
connector::Packet::Ptr KnxPort::convertToCemi(const connector::Packet::Ptr& packet)
{
    try
    {
        const uint32_t protocol = getProtocol();
        if (protocol != PROTOCOL_EMI1 && protocol != PROTOCOL_EMI2)
            return packet;
        std::vector<uint8_t> out;
        if (protocol == PROTOCOL_EMI1)
            convertEmi1ToEmiC(packet->getBuffer(), out, getLayer());
        else
            convertEmi2ToEmiC(packet->getBuffer(), out);
        return std::make_shared<KnxPacket>(out);
    }
    catch (Poco::Exception& e)
    {
        logger().error(Poco::format("convertToCemi: %s", e.displayText()));
    }
    catch (std::exception& e)
    {
        logger().error(Poco::format("convertToCemi: %s", std::string(e.what())));
    }
    return packet;
}

// The way back from convertToCemi, with the same fallback: after an error the cEMI packet is
// returned unconverted.
connector::Packet::Ptr KnxPort::convertFromCemi(const connector::Packet::Ptr& packet)
{
    try
    {
        const uint32_t protocol = getProtocol();
        if (protocol != PROTOCOL_EMI1 && protocol != PROTOCOL_EMI2)
            return packet;
        std::vector<uint8_t> out;
        if (protocol == PROTOCOL_EMI1)
            convertEmiCToEmi1(packet->getBuffer(), out);
        else
            convertEmiCToEmi2(packet->getBuffer(), out);
        return std::make_shared<KnxPacket>(out);
    }
    catch (Poco::Exception& e)
    {
        logger().error(Poco::format("convertFromCemi: %s", e.displayText()));
    }
    catch (std::exception& e)
    {
        logger().error(Poco::format("convertFromCemi: %s", std::string(e.what())));
    }
    return packet;
}

// Comparing and storing under one lock lets two threads that report the same state raise a single
// event. The event goes out with _mutex still held; the mutex is recursive, so a listener called
// on this thread may enter the port again. States other than Connected and Disconnected are stored
// without an event.
void KnxPort::setKnxBusState(KnxBusStates::State state)
{
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    const unsigned current = getPropertyOrDefault(keys::KNX_KNX_BUS_STATE, 0u).convert<unsigned>();
    if (static_cast<unsigned>(state) == current)
        return;
    setProperty(keys::KNX_KNX_BUS_STATE, static_cast<unsigned>(state));
    if (state == KnxBusStates::Connected)
        notifyEvent(EVENT_KNX_BUS_CONNECTED);
    else if (state == KnxBusStates::Disconnected)
        notifyEvent(EVENT_KNX_BUS_DISCONNECTED);
}

void KnxPort::onEvent(unsigned long event)
{
    if (event != EVENT_LOCAL_DEVICE_RESET)
        return;
    if (!getPropertyOrDefault(keys::KNX_AUTO_REINITIALIZE_AFTER_RESET, true).convert<bool>())
        return;
    std::lock_guard<std::mutex> lock(_reinitMutex);
    if (_reinitClosed)
    {
        if (logger().debug())
            logger().debug("Reset.ind while the port is destroyed: no re-initialisation");
        return;
    }
    if (!_reinitDone->load())
    {
        logger().warning("KnxPort::onEvent(): Skip additional LocalDeviceReset event");
        return;
    }
    // The previous run has ended (its flag is set as its last action).
    if (_reinitThread.joinable())
        _reinitThread.join();
    // Must happen before the thread starts: a quick run could otherwise set the flag to true
    // first, and this line would then leave it false, so that later resets are skipped.
    _reinitDone->store(false);
    std::shared_ptr<std::atomic<bool>> done = _reinitDone;
    // Assigning to a std::thread that is still joinable ends the program, which the join above
    // prevents. The thread holds its own reference to the flag.
    _reinitThread = std::thread([this, done] { runReinitialization(done); });
}

// An exception leaving a thread function ends the program, so errors are logged here and the flag
// is still set afterwards. Poco::Exception derives from std::exception and must be caught first
// for its fuller text.
void KnxPort::runReinitialization(std::shared_ptr<std::atomic<bool>> done)
{
    try
    {
        reinitializeAfterReset();
    }
    catch (Poco::Exception& e)
    {
        logger().error(
            Poco::format("KnxPort::onEvent(): reinitial lambda %s: %s", std::string(typeid(e).name()), e.displayText()));
    }
    catch (std::exception& e)
    {
        logger().error(
            Poco::format("KnxPort::onEvent(): reinitial lambda %s: %s", std::string(typeid(e).name()), std::string(e.what())));
    }
    done->store(true);
}

// Changes no setting: the layer that is read is handed back to setLayer. Exceptions go to the
// caller.
void KnxPort::reinitialize()
{
    logger().information("Try to reinitialize layer after reset");
    setLayer(getLayer());
}

} // namespace access
} // namespace lumora
