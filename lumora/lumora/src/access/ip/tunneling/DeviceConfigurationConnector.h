#ifndef Lumora_Access_DeviceConfigurationConnector_INCLUDED
#define Lumora_Access_DeviceConfigurationConnector_INCLUDED

#include "access/ip/tunneling/KnxNetIpConnector.h"

namespace lumora {
namespace access {

/// A KNXnet/IP device-management connection (DEVICE_MGMT_CONNECTION) for the
/// local device management of the interface. With the inactivity timeout it
/// ends itself (events 3, 5, 4) at the first 5000 ms tick that finds no
/// transmission since the previous one; received requests do not count.
/// The inactivity timer runs on its own thread and is stopped from there by
/// restarting it with period 0. Logger
/// "lumora.access.DeviceConfigurationConnector".
class DeviceConfigurationConnector : public KnxNetIpConnector
{
public:
    static constexpr int INACTIVITY_PERIOD_MS = 5000;

    explicit DeviceConfigurationConnector(bool inactivityTimeout);
    /// Closes when open (a failure of any kind is logged, never thrown),
    /// then stops the inactivity timer, the heartbeat and the receive
    /// thread, waiting for each.
    ~DeviceConfigurationConnector() override;

    /// KnxNetIpConnector::connect, with E_NO_MORE_CONNECTIONS reported as
    /// DeviceManagementAlreadyOpenException (0x1011); then the inactivity
    /// timer (re)starts.
    void connect() override;
    /// Stops the inactivity timer, then KnxNetIpConnector::disconnect.
    void disconnect() override;

protected:
    void txImpl(connector::Packet::Ptr packet) override;
    void createConnectRequest(Bytes& out) override;
    void createDataRequest(Bytes& out, const Bytes& cemi, uint8_t channelId, uint8_t sequenceCounter) override;
    void createDataAck(Bytes& out, uint8_t channelId, uint8_t sequenceCounter) override;
    void onRcvdDeviceConfigurationRequest(const Bytes& datagram) override;

private:
    void onInactivityTimer(Poco::Timer& timer);

    Poco::Timer _inactivityTimer;
    std::atomic<bool> _active;
    const bool _inactivityTimeout;
};

} // namespace access
} // namespace lumora

#endif
