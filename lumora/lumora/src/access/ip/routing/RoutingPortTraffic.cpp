// The routing port's traffic: the transmit path down to the multicast group,
// the dispatch of received datagrams, and its part in secure routing.

#include "access/ip/routing/RoutingPort.h"

#include "access/core/AccessException.h"
#include "access/core/PortKeys.h"
#include "access/ip/tunneling/KnxNetIpPacket.h"
#include "frame/knx/LPDU.h"
#include "frame/knx/MessageCode.h"
#include "frame/knx/SystemNetworkParameterFrames.h"
#include "frame/knxnetip/KnxNetIpFrame.h"
#include "frame/knxnetip/secure/SecureWrapperBody.h"
#include "frame/knxnetip/secure/TimerNotifyBody.h"
#include "knx/cemi/Frame.h"
#include "knxsecurity/IpSecurity.h"
#include "knxsecurity/TimerSyncStateMachine.h"
#include "utility/ValueText.h"

#include <Poco/Format.h>
#include <Poco/Logger.h>
#include <Poco/Thread.h>

#include <random>

namespace lumora {
namespace access {

namespace fk = frame::knxnetip;
namespace mc = frame::knx::mc;

namespace {

constexpr uint16_t ROUTING_INDICATION = 0x0530;
constexpr uint16_t ROUTING_SYSTEM_BROADCAST = 0x0533;
constexpr uint16_t APCI_SYSTEM_NETWORK_PARAMETER_READ = 0x1C8;
constexpr uint16_t APCI_DOMAIN_ADDRESS_SERIAL_NUMBER_WRITE = 0x3EE;
constexpr uint16_t APCI_SECURE_SERVICE = 0x3F1;

Poco::Logger& logger()
{
    return Poco::Logger::get("knx.access.RoutingPort");
}

// Seeds a generator of its own on each call, so the sender's thread and the timer threads can draw
// tags without sharing state or a lock. Both ends of the range, 0 and 0xFFFF, can come up.
uint16_t drawMessageTag()
{
    std::random_device device;
    std::mt19937 generator(device());
    return static_cast<uint16_t>(std::uniform_int_distribution<unsigned>(0, 0xFFFF)(generator));
}

/// Control field 1 values that pass the destination filter: not a system
/// broadcast (bit 4 set), no confirm or ack request (bits 1 and 0 clear), bit 6 clear.
bool passesControlField(uint8_t controlField)
{
    // For example 0xBC passes, 0xAC fails because bit 4 is clear, and 0xBD fails because bit 0 is
    // set.
    return (controlField & 0x10) != 0 && (controlField & 0x43) == 0;
}

/// Services that go as ROUTING_SYSTEM_BROADCAST although bit 4 is set.
bool isSystemBroadcastService(const frame::Buffer& apdu)
{
    // The service code spans two octets, so anything shorter cannot name one of these services.
    if (apdu.size() < 2)
        return false;
    // The low two bits of the first octet are the top of the ten-bit code: octets 0x03 0xEE give
    // 0x3EE. The upper bits of the first octet are masked off because they are not part of the
    // code.
    const uint16_t apci = static_cast<uint16_t>(((apdu.getByte(0) & 0x03) << 8) | apdu.getByte(1));
    if (apci == APCI_SYSTEM_NETWORK_PARAMETER_READ)
    {
        const frame::knx::SystemNetworkParameterRead read(apdu.getPointer(0), apdu.size(), true);
        const frame::Buffer testInfo = read.getTestInfo();
        // Only this one combination of object type, property and one-octet test info counts; other
        // reads of the same service stay ordinary routing indications.
        return read.getObjectType() == 0 && read.getPid() == 11 && testInfo.size() == 1 && testInfo.getByte(0) == 0x01;
    }
    if (apci == APCI_DOMAIN_ADDRESS_SERIAL_NUMBER_WRITE)
        return true;
    if (apci == APCI_SECURE_SERVICE && apdu.size() > 2)
    {
        const uint8_t scf = apdu.getByte(2);
        // All four bit conditions must hold: 0x98 and 0x9A match, while 0x9B fails on its low two
        // bits and 0x90 on the clear bit 3.
        return (scf & 0x70) == 0x10 && (scf & 0x80) != 0 && (scf & 0x08) != 0 && ((scf & 0x03) == 0 || (scf & 0x03) == 2);
    }
    return false;
}

} // namespace

// Transmit.

void RoutingPort::txImpl(connector::Packet::Ptr packet)
{
    const KnxPacket::Ptr knx = std::dynamic_pointer_cast<KnxPacket>(packet);
    if (!knx)
        return;
    try
    {
        // The property is in milliseconds and Poco time differences are in microseconds. With a
        // delay of 20 and 5000 microseconds elapsed, the thread sleeps 15 ms.
        const Poco::Timestamp::TimeDiff delayUs =
            static_cast<Poco::Timestamp::TimeDiff>(getAs<unsigned>(keys::ROUTING_DELAY_TIME)) * 1000;
        const Poco::Timestamp::TimeDiff elapsed = _lastTransmit.elapsed();
        if (elapsed < delayUs)
            Poco::Thread::sleep(static_cast<long>((delayUs - elapsed) / 1000));
        sendFrame(knx);
        // Taken after the send has returned, so the gap runs from the end of one send to the start
        // of the next. A send that throws leaves the old time in place.
        _lastTransmit.update();
    }
    catch (Poco::Exception& exception)
    {
        if (logger().information())
            logger().information(Poco::format("Error in txImpl, %s", exception.displayText()));
        setLastErrorAndRethrow(exception);
    }
}

// Adapts the frame, packs it and sends it, wrapped if secure routing is on. Observers and the
// local confirmation come last, so a send that throws produces neither.
void RoutingPort::sendFrame(const KnxPacket::Ptr& packet)
{
    const KnxPacket::Ptr adapted = getAs<bool>(keys::ROUTING_AUTO_ADAPT) ? autoAdapt(packet) : packet;
    const std::shared_ptr<KnxNetIpPacket> datagram = createRoutingFrame(adapted);
    const Bytes plain = datagram->getBuffer();
    // The service type is read back from the finished datagram, which keeps the choice between
    // indication and system broadcast in createRoutingFrame alone.
    const uint16_t serviceType = fk::KnxNetIpFrame(plain).getServiceType();
    const bool systemBroadcast = serviceType == ROUTING_SYSTEM_BROADCAST;
    // System broadcasts go out unwrapped even with secure routing on, and onRcvdPacket accepts
    // them the same way.
    if (isSecure() && !systemBroadcast)
    {
        const auto sync = timerSync();
        // Sending in the clear what the user asked to secure would leak it.
        if (!sync)
            throw PortOpenException("Secure routing was switched on after the port opened: open it again", 0x1002);
        checkBackboneKey();
        fk::SecureWrapperBody body;
        // Session 0 marks multicast traffic here; onSecureWrapper drops wrappers with any other
        // session.
        body.setSecureSessionIdentifier(0);
        body.setMessageTag(drawMessageTag());
        // The multicast timer serves as the sequence information, which receivers use to judge
        // whether the wrapper is fresh.
        body.setSequenceInformation(sync->readMcTimer());
        const std::vector<unsigned char> serial = getSerialNumber();
        body.setSerialNumber(std::vector<uint8_t>(serial.begin(), serial.end()));
        fk::KnxNetIpFrame wrapper(fk::SECURE_WRAPPER, body);
        knxsecurity::IpSecurity::encryptSecureWrapper(wrapper, frame::Buffer(plain), getBackboneKey());
        sendDatagram(wrapper.getVector(), false);
        // Reported only after the channel send returned, so a failed send is not counted as a sent
        // frame.
        sync->onFrameSent();
    }
    else
        sendDatagram(plain, systemBroadcast);
    // Observers get the packet as the caller passed it in, while the confirmation is built from
    // the adapted one that went onto the bus.
    notifyTx(packet);
    sendLocalConfirmation(adapted);
}

// Turns a request into the indication that belongs on a routing group. Other message codes and
// empty packets pass unchanged, and a frame that fails to decode is logged and sent as it came.
KnxPacket::Ptr RoutingPort::autoAdapt(const KnxPacket::Ptr& packet)
{
    try
    {
        const Bytes bytes = packet->getBuffer();
        if (bytes.empty())
            return packet;
        const uint8_t code = bytes[0];
        if (code != mc::L_DATA_REQ && code != mc::L_DATA_IND && code != mc::L_RAW_REQ)
            return packet;
        knx::cemi::L_Data frame;
        frame.read(bytes);
        frame.setMessageCode(mc::L_DATA_IND);
        frame.setRepeatFlag(1);
        // Only a missing source is filled in; a caller's own source address is kept. On a port
        // with address 1.1.5, source 0 becomes 0x1105.
        if (frame.getSource() == 0)
            frame.setSource(static_cast<uint16_t>(getIndividualAddress()));
        return std::make_shared<KnxPacket>(frame);
    }
    catch (const Poco::Exception& exception)
    {
        logger().error(exception.displayText());
        return packet;
    }
}

// Packs the cEMI bytes unchanged and picks the service type from their content: a clear bit 4 in
// the control field decides at once, otherwise the service in the APDU does.
std::shared_ptr<KnxNetIpPacket> RoutingPort::createRoutingFrame(const KnxPacket::Ptr& packet)
{
    const Bytes cemi = packet->getBuffer();
    uint16_t serviceType = ROUTING_INDICATION;
    try
    {
        frame::knx::LPDU lpdu(cemi);
        if (lpdu.isValid() && cemi.size() > 9)
        {
            // Control field 1 follows the message code, the length octet and the additional info:
            // index 2 without additional info, index 6 with four octets of it.
            const uint8_t controlField = cemi.at(2u + lpdu.getAdditionalInfoLength());
            if ((controlField & 0x10) == 0)
                serviceType = ROUTING_SYSTEM_BROADCAST;
            else if (lpdu.hasApdu() && isSystemBroadcastService(lpdu.getApdu(true)))
                serviceType = ROUTING_SYSTEM_BROADCAST;
        }
    }
    catch (...)
    {
        // Content that cannot be decoded still goes out, as an ordinary indication, so decoding
        // trouble never fails the send.
        serviceType = ROUTING_INDICATION;
    }
    return std::make_shared<KnxNetIpPacket>(fk::KnxNetIpFrame(serviceType, cemi).getVector());
}

void RoutingPort::sendDatagram(const Bytes& datagram, bool systemBroadcast)
{
    if (logger().debug())
        logger().information(Poco::format("KNXNet/IP tx: %s", utility::toHexString(datagram)));
    // The lock covers only the pointer copy. The send waits for the echo, and holding the mutex
    // that long would block other threads that need the parts.
    std::shared_ptr<KnxNetIpRoutingChannel> channel;
    {
        std::lock_guard<std::mutex> lock(_partsMutex);
        // Without a system channel, system broadcasts use the main channel, whose group is then
        // the system group itself.
        channel = systemBroadcast && _systemChannel ? _systemChannel : _mainChannel;
    }
    if (!channel)
        throw PortOpenException("The routing port is not open", 0x1002);
    channel->send(std::make_shared<KnxPacket>(datagram));
}

// Gives local listeners the confirmation that a multicast group does not send. It is handed
// straight to the base class, so the destination filter does not apply to it.
void RoutingPort::sendLocalConfirmation(const KnxPacket::Ptr& packet)
{
    try
    {
        const Bytes bytes = packet->getBuffer();
        // Only indications are confirmed, so with auto-adapt off a packet sent as a request gets
        // no local confirmation.
        if (bytes.empty() || bytes[0] != mc::L_DATA_IND)
            return;
        knx::cemi::L_Data frame;
        frame.read(bytes);
        frame.setMessageCode(mc::L_DATA_CON);
        frame.setRepeatFlag(1);
        KnxPort::notifyRx(std::make_shared<KnxPacket>(frame));
    }
    catch (const Poco::Exception& exception)
    {
        // The datagram is already out, so an error here is logged instead of being reported to the
        // sender as a failed send.
        logger().error(exception.displayText());
    }
}

// Builds, authenticates and multicasts one timer notification. Exceptions are logged and stop
// here, because the caller is a timer thread with no sender to report to.
void RoutingPort::sendTimerNotify(uint64_t timerValue, bool own, const std::vector<uint8_t>& serialNumber,
    uint16_t messageTag)
{
    try
    {
        fk::TimerNotifyBody body;
        body.setTimerValue(timerValue);
        // An own notification carries this port's serial number and a fresh tag; otherwise the
        // caller's serial number and tag are used, so the notification can be matched to the frame
        // it answers.
        if (own)
        {
            const std::vector<unsigned char> serial = getSerialNumber();
            body.setSerialNumber(std::vector<uint8_t>(serial.begin(), serial.end()));
            body.setMessageTag(drawMessageTag());
        }
        else
        {
            body.setSerialNumber(serialNumber);
            body.setMessageTag(messageTag);
        }
        fk::KnxNetIpFrame frame(fk::TIMER_NOTIFY, body);
        // The code is calculated over a frame that does not hold it yet. The body must then be set
        // on the frame again before the bytes are taken, or the datagram would go out without it.
        const Bytes mac = knxsecurity::IpSecurity::calculateTimerNotifyMac(frame, getBackboneKey());
        body.setMessageAuthenticationCode(mac);
        frame.setBody(body);
        const Bytes bytes = frame.getVector();
        sendDatagram(bytes, false);
        routeTransportPacketTx(std::make_shared<KnxNetIpPacket>(bytes));
    }
    catch (const Poco::Exception& exception)
    {
        logger().fatal(Poco::format("Error in sendTimerNotify callback, %s", exception.displayText()));
    }
    catch (...)
    {
        logger().fatal("Unknown error in sendTimerNotify callback");
    }
}

// Receive.

void RoutingPort::onRcvdPacket(connector::Packet::Ptr packet)
{
    const std::shared_ptr<KnxNetIpPacket> datagram = std::dynamic_pointer_cast<KnxNetIpPacket>(packet);
    if (!datagram)
        return;
    routeTransportPacketRx(datagram);
    const fk::KnxNetIpFrame frame(datagram->getBuffer());
    const uint16_t serviceType = frame.getServiceType();
    switch (serviceType)
    {
    case ROUTING_INDICATION:
        // Secure routing protects the group only when plain frames stay out.
        if (isSecure())
        {
            logger().warning("Dropped unsecured routing indication: routing port configured as secure");
            return;
        }
        onRoutingIndication(frame);
        break;
    case ROUTING_SYSTEM_BROADCAST:
        // System broadcasts skip the destination filter and are delivered whether or not secure
        // routing is on.
        KnxPort::notifyRx(std::make_shared<KnxPacket>(frame.getBody().getVector()));
        break;
    case fk::SECURE_WRAPPER:
        onSecureWrapper(frame);
        break;
    case fk::TIMER_NOTIFY:
        onTimerNotify(frame);
        break;
    // Device searches are multicast too and can arrive here in normal operation, so they are
    // ignored without the warning that other unknown services get.
    case fk::SEARCH_REQUEST:
    case fk::SEARCH_REQUEST_EXTENDED:
        break;
    default:
        logger().warning(Poco::format("Received unexpected frame %u", static_cast<unsigned>(serviceType)));
    }
}

// Shared by plain indications and those unwrapped by onSecureWrapper, so both meet the same
// filter.
void RoutingPort::onRoutingIndication(const fk::KnxNetIpFrame& frame)
{
    const KnxPacket::Ptr packet = std::make_shared<KnxPacket>(frame.getBody().getVector());
    if (filterDestination(packet))
        KnxPort::notifyRx(packet);
}

// Decides whether a received cEMI frame reaches the listeners. Outside the link layer everything
// passes; on it, only valid L_Data.ind frames can, and a frame that fails to decode is dropped.
bool RoutingPort::filterDestination(const KnxPacket::Ptr& packet)
{
    try
    {
        if (getLayer() != LAYER_LINK)
            return true;
        const Bytes bytes = packet->getBuffer();
        if (bytes.size() < 3 || bytes[0] != mc::L_DATA_IND)
            return false;
        knx::cemi::L_Data frame;
        frame.read(bytes);
        if (!frame.isValid())
            return false;
        // With the filter on, a port with address 1.1.5 takes group telegrams and those sent to
        // 1.1.5, but not one to 1.1.6. Turning the filter off lifts only this test; the control
        // field is still checked.
        const bool destinationPasses = !getAs<bool>(keys::ROUTING_FILTER_DESTINATION) || frame.isGroupAddressed()
            || frame.getDestination() == getIndividualAddress();
        return destinationPasses && passesControlField(bytes[2]);
    }
    catch (const Poco::Exception& exception)
    {
        logger().error(exception.displayText());
        return false;
    }
}

// Unwraps a secured datagram and delivers the routing indication inside. The checks run from cheap
// to costly: configuration, timer synchronisation, body, session, and only then decryption.
void RoutingPort::onSecureWrapper(const fk::KnxNetIpFrame& frame)
{
    if (!isSecure())
    {
        logger().warning("Received secure wrapper frame but routing port configured as unsecured");
        return;
    }
    const auto sync = timerSync();
    if (!sync)
    {
        // Opened without secure routing: freshness cannot be checked.
        logger().warning("Received secure wrapper frame but secure routing was not on at open");
        return;
    }
    try
    {
        const std::shared_ptr<fk::SecureWrapperBody> body =
            std::dynamic_pointer_cast<fk::SecureWrapperBody>(frame.createBody());
        if (!body || !body->isValid())
        {
            logger().warning("Received invalid secure wrapper frame");
            return;
        }
        if (body->getSecureSessionIdentifier() != 0)
            return;
        const Bytes plain = knxsecurity::IpSecurity::decryptSecureWrapper(frame, getBackboneKey());
        if (logger().debug())
            logger().information(Poco::format("KNXNet/IP rx (decrypted): %s", utility::toHexString(plain)));
        const auto decrypted = std::make_shared<KnxNetIpPacket>(plain);
        // The label lets raw listeners tell this decrypted copy from the wrapper that onRcvdPacket
        // has already shown them.
        decrypted->setConnectorDescription("SecurityLayer");
        routeTransportPacketRx(decrypted);
        // Outdated wrappers are replays in every layer, the raw one included.
        if (!sync->onSecureFrameReceived(body->getSequenceInformation()))
        {
            logger().warning("Ignore outdated secure wrapper frame");
            return;
        }
        const fk::KnxNetIpFrame inner(plain);
        // The inner frame goes directly to the indication handler, since onRcvdPacket would drop
        // it as unsecured. Any other inner service is ignored.
        if (inner.getServiceType() == ROUTING_INDICATION)
            onRoutingIndication(inner);
    }
    catch (const Poco::Exception& exception)
    {
        logger().warning(Poco::format("Received invalid secure wrapper frame: %s", exception.displayText()));
    }
}

// Checks a timer notification from the group and passes its timer value on to the timer
// synchronisation, which needs both secure routing and a synchronisation created at open.
void RoutingPort::onTimerNotify(const fk::KnxNetIpFrame& frame)
{
    if (!isSecure())
    {
        logger().warning("Received secure timer notify but routing port configured as unsecured");
        return;
    }
    const auto sync = timerSync();
    if (!sync)
    {
        logger().warning("Received secure timer notify but secure routing was not on at open");
        return;
    }
    try
    {
        const std::shared_ptr<fk::TimerNotifyBody> body = std::dynamic_pointer_cast<fk::TimerNotifyBody>(frame.createBody());
        if (!body || !body->isValid())
        {
            logger().warning("Received invalid timer notify frame");
            return;
        }
        // The code is recalculated with the port's own backbone key, so a notification made with
        // another key fails the comparison and cannot influence the timer.
        const Bytes expected = knxsecurity::IpSecurity::calculateTimerNotifyMac(frame, getBackboneKey());
        if (expected != body->getMessageAuthenticationCode())
        {
            logger().warning("Received timer notify frame with unexpected authentication code");
            return;
        }
        // The serial number and tag go along with the value because an answer sent through
        // sendTimerNotify may have to carry them back.
        sync->onTimerNotifyReceived(body->getTimerValue(), body->getSerialNumber(), body->getMessageTag());
    }
    catch (const Poco::Exception& exception)
    {
        logger().warning(Poco::format("Received invalid timer notify frame: %s", exception.displayText()));
    }
}

} // namespace access
} // namespace lumora
