#ifndef Lumora_Access_TunnelingPort_INCLUDED
#define Lumora_Access_TunnelingPort_INCLUDED

// The KNX port of type "knx.ip.tunneling": a KNXnet/IP server reached through
// a tunnelling connection (the bus telegrams) and a device-management
// connection (the server's own data, opened on the first local device
// management or local transport telegram).
//
// open  -> both connections closed -> description of the server copied into the
//          properties -> security settings -> tunnel connected -> KNX port open tail
//          -> feature info on (tunnelling version 2)
// send  -> txImpl: management and local transport message codes to the management
//          connection, the rest to the tunnel; then the confirmation wait
// receive -> the connections' packet signals -> onConnectionPacket -> notifyRx
//          (event 9 etc.); feature info frames update bus state and tunnel address
//
// Threads: open/close on the caller's thread under the connector mutex; txImpl on
// the sender's thread; the signal handlers (onConnectionPacket, the event handlers)
// on the connections' notification workers, which raise what the connections'
// receive and timer threads report. No lock of its own: the state lives in the
// property collection.
// Destruction: close; then the slot guard ends the handlers (a running one is
// waited for, none starts after), since they reach this port and through it
// the connections; then the subscriptions end and the connections go, each
// stopping its own heartbeat and receive thread before its own part and its
// notification worker in its connector base.

#include "access/core/KnxPacket.h"
#include "access/core/KnxPort.h"
#include "access/ip/tunneling/DeviceConfigurationConnector.h"
#include "access/ip/tunneling/TunnelingConnector.h"
#include "connector/SlotGuard.h"

#include <boost/signals2/connection.hpp>

#include <memory>
#include <string>
#include <vector>

namespace lumora {
namespace access {

class TunnelingPort : public KnxPort
{
public:
    using Ptr = std::shared_ptr<TunnelingPort>;

    TunnelingPort();
    /// Closes the port, waits for a connection handler that runs, then ends
    /// the signal connections. Never throws.
    ~TunnelingPort() override;

    std::string getIpAddress() const;
    void setIpAddress(const std::string& address);
    uint16_t getServerPort() const;
    void setServerPort(uint16_t port);
    uint8_t getUserId() const;
    void setUserId(uint8_t userId);
    void setAuthenticationCode(const std::string& code);
    void setPassword(const std::string& password);
    bool isTunnelingSecure() const;
    /// Read through local device management while the key is empty.
    std::vector<uint16_t> getAdditionalIndividualAddresses();
    /// Read through local device management while the key is empty.
    std::string getDeviceName();

    std::string getDescription() const override;
    void setPropertyChecked(const std::string& key, const Poco::Dynamic::Var& value) override;
    void getConfigurationKeys(std::set<std::string>& keys) const override;
    void resetProperties() override;
    /// A device search: one tunnelling port description per device offering tunnelling.
    void enumerate(std::vector<utility::PropertyCollection>& interfaces) override;

    void clearKeyringId() override;
    void applyKeyring(const std::string& keyringId) override;
    void writeIndividualAddress(unsigned address) override;
    unsigned readIndividualAddress() override;
    void writeManufacturerId(unsigned id) override;
    uint16_t readManufacturerId() override;
    void writeProgrammingMode(bool on) override;
    bool readProgrammingMode() override;

    /// False closes the management connection; true waits for the first telegram.
    void setTllEnabled(bool on) override;

protected:
    void openImpl() override;
    void closeImpl() override;
    bool isOpenImpl() override;
    void txImpl(connector::Packet::Ptr packet) override;

    uint32_t readSupportedProtocolsImpl() override;
    void writeProtocolImpl(uint32_t protocol) override;
    uint32_t readProtocolImpl() override;
    uint32_t readSupportedLayersImpl() override;
    uint32_t writeLayerImpl(uint32_t layer) override;
    uint32_t readLayerImpl() override;

private:
    void readDescription();
    void configureSecurity(bool tunnelingSecure, bool managementSecure);
    void sendToConnection(const std::shared_ptr<KnxPacket>& packet);
    void closeConnections();
    void onConnectionPacket(connector::Packet::Ptr packet, int direction);
    void onTunnelEvent(unsigned long event);
    void onManagementEvent(unsigned long event);
    void onConnectionEvent(unsigned long event, bool fromTunnel);
    void selectTunnelAddress(uint16_t address);
    void writeAdditionalIndividualAddresses(const std::vector<uint16_t>& addresses);
    bool isManagementSecure() const;
    unsigned tunnelingVersion() const;

    TunnelingConnector _tunnel;
    DeviceConfigurationConnector _management;
    boost::signals2::scoped_connection _tunnelPacketConnection;
    boost::signals2::scoped_connection _managementPacketConnection;
    boost::signals2::scoped_connection _tunnelEventConnection;
    boost::signals2::scoped_connection _managementEventConnection;
    // The four handlers above run on the connections' notification workers;
    // the destructor waits for a running one before the connections go.
    connector::SlotGuard _slotGuard;
};

} // namespace access
} // namespace lumora

#endif
