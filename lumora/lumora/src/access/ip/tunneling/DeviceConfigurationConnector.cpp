/*
 * Adapts the shared KNXnet/IP connector to device management: it builds the connect, request and
 * ack frames that the base class sends, and passes received configuration requests back to the
 * base class for its channel and sequence checks. It also runs an optional idle timer.
 * Transmissions set a flag, each tick clears it, and a tick that finds it already clear terminates
 * the connection. The flag is atomic because sender and timer use different threads.
 */
#include "access/ip/tunneling/DeviceConfigurationConnector.h"

#include "access/core/AccessException.h"
#include "access/ip/tunneling/details/KnxNetIpTransportLayer.h"
#include "knxnetip-formats/KnxNetIpFrames.h"
#include "utility/ExceptionText.h"
#include "utility/ValueText.h"

#include <Poco/Format.h>

namespace lumora {
namespace access {

namespace {

Poco::Logger& managementLogger()
{
    static Poco::Logger& logger = Poco::Logger::get("lumora.access.DeviceConfigurationConnector");
    return logger;
}

} // namespace

DeviceConfigurationConnector::DeviceConfigurationConnector(bool inactivityTimeout) :
    _inactivityTimer(0, 0),
    _active(false),
    _inactivityTimeout(inactivityTimeout)
{
}

DeviceConfigurationConnector::~DeviceConfigurationConnector()
{
    try
    {
        if (isOpen())
            close();
    }
    catch (...)
    {
        // Of any kind: one that left this destructor would end the program.
        utility::logCaught(managementLogger(), "Closing the device-management connection on destruction");
    }
    // Each of these may be ending the connection through this object's
    // disconnect, which uses the inactivity timer: all end before this part goes.
    _inactivityTimer.stop();
    stopCallbackThreads();
}

void DeviceConfigurationConnector::connect()
{
    try
    {
        KnxNetIpConnector::connect();
    }
    catch (const NoMoreConnectionsException& e)
    {
        // Only this exception type is translated. Any other connect failure passes through
        // unchanged, and in both cases the idle timer is not started.
        throw DeviceManagementAlreadyOpenException(e.message(), 0x1011);
    }
    if (_inactivityTimeout)
    {
        // restart(0) ends the timer thread but leaves the callback registered and the period at 0.
        // Poco's start throws until stop has cleared the callback, and the period must be set
        // again.
        _inactivityTimer.stop();
        _inactivityTimer.setStartInterval(INACTIVITY_PERIOD_MS);
        _inactivityTimer.setPeriodicInterval(INACTIVITY_PERIOD_MS);
        _active = false;
        _inactivityTimer.start(Poco::TimerCallback<DeviceConfigurationConnector>(
            *this, &DeviceConfigurationConnector::onInactivityTimer));
    }
}

void DeviceConfigurationConnector::disconnect()
{
    // May run on the timer's own thread by way of terminate, so it must not wait. On a timer that
    // was never started this has no effect.
    _inactivityTimer.restart(0);
    KnxNetIpConnector::disconnect();
}

void DeviceConfigurationConnector::txImpl(connector::Packet::Ptr packet)
{
    _active = true;
    KnxNetIpConnector::txImpl(packet);
}

void DeviceConfigurationConnector::onInactivityTimer(Poco::Timer&)
{
    // With a packet sent 3 s after the timer started, the tick at 5 s clears the flag and the tick
    // at 10 s ends the connection, after 7 s of silence.
    if (_active.exchange(false))
        return;
    // Never Timer::stop here: it waits for this very callback.
    _inactivityTimer.restart(0);
    terminate();
}

void DeviceConfigurationConnector::createConnectRequest(Bytes& out)
{
    knx::ManagementConnectRequestFrame frame;
    fillLocalHpai(frame.getBody().getControlEndpoint());
    fillLocalHpai(frame.getBody().getDataEndpoint());
    knx::writeTo(frame, out);
}

void DeviceConfigurationConnector::createDataRequest(Bytes& out, const Bytes& cemi, uint8_t channelId,
    uint8_t sequenceCounter)
{
    knx::DeviceConfigurationRequestFrame frame;
    setupDataRequestBody(frame.getBody(), cemi, channelId, sequenceCounter);
    knx::writeTo(frame, out);
}

void DeviceConfigurationConnector::createDataAck(Bytes& out, uint8_t channelId, uint8_t sequenceCounter)
{
    knx::DeviceConfigurationAckFrame frame;
    setupDataAckBody(frame.getBody(), channelId, sequenceCounter);
    knx::writeTo(frame, out);
}

void DeviceConfigurationConnector::onRcvdDeviceConfigurationRequest(const Bytes& datagram)
{
    // The body is passed as a reference into this frame, so it holds the parsed values once
    // receiveDataRequest has read the datagram.
    knx::DeviceConfigurationRequestFrame frame;
    if (!receiveDataRequest(frame, frame.getBody(), datagram))
        managementLogger().warning(Poco::format("Rcvd invalid Device Configuration Request %s", utility::toHexString(datagram)));
}

} // namespace access
} // namespace lumora
