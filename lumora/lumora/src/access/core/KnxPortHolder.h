#ifndef Lumora_Access_KnxPortHolder_INCLUDED
#define Lumora_Access_KnxPortHolder_INCLUDED

#include "connector/Connector.h"
#include "knxnetip-formats/KnxNetIpDeviceRecord.h"
#include "utility/PropertyCollection.h"

#include <boost/signals2/connection.hpp>
#include <boost/signals2/signal.hpp>

#include <functional>
#include <vector>

namespace lumora {
namespace access {

/// The port descriptions a scan finds, grouped by kind, and a slot for the
/// port in use with its packet and event signals. The user interface's
/// single-port manager derives from it.
///
/// No lock: callers serialise access (the scan fills the lists on its pool
/// thread and reads them back there after its jobs have finished).
class KnxPortHolder
{
public:
    using Descriptions = std::vector<utility::PropertyCollection>;
    using PacketSignal = boost::signals2::signal<void(connector::Packet::Ptr, int)>;
    using EventSignal = boost::signals2::signal<void(unsigned long)>;
    using CloseHandler = std::function<bool()>;

    /// Installs the accepted KNX USB interfaces into the HID driver's device
    /// filter, so USB interfaces are found only once a holder exists.
    KnxPortHolder();
    /// Drops the connections and releases (does not close) the port in use.
    virtual ~KnxPortHolder();

    void clearUsbPorts();
    void clearManagementPorts();
    void clearRoutingPorts();
    void clearTunnelingPorts();
    /// Replaces the USB descriptions by those of a search with probing: one
    /// per accepted KNX USB interface that opened (blocks for the probes).
    void updateUsbPorts();
    /// Replaces the routing descriptions by those built from the records of a
    /// KNXnet/IP search: one per multicast group and interface.
    void setRoutingPorts(const std::vector<KnxNetIpDeviceRecord>& records);
    /// Replaces the tunnelling descriptions: one per record offering tunnelling.
    void setTunnelingPorts(const std::vector<KnxNetIpDeviceRecord>& records);
    /// Does nothing: management descriptions do not come from a search.
    void setManagementPorts(const std::vector<KnxNetIpDeviceRecord>& records);

    /// Copies of all descriptions: USB, management, tunnelling, routing.
    Descriptions getPortDescriptions() const;

    PacketSignal& packetSignal() { return _packetSignal; }
    EventSignal& eventSignal() { return _eventSignal; }
    void setCloseHandler(const CloseHandler& handler) { _closeHandler = handler; }

    /// When a port is in use and the close handler (if any) agrees: closes
    /// it, drops the connections to it and releases it.
    void releasePort();
    /// Makes port (open or not; empty for none) the port in use: the
    /// connections to the previous one are dropped, that port is released
    /// without being closed, and port's packets and events reach the
    /// holder's signals from now on (on port's delivery thread).
    void setPort(const connector::Connector::Ptr& port);
    /// The port in use; empty when there is none.
    connector::Connector::Ptr getPort() const { return _port; }

protected:
    connector::Connector::Ptr _port;
    Descriptions _usbPorts;
    Descriptions _managementPorts;
    Descriptions _routingPorts;
    Descriptions _tunnelingPorts;

private:
    PacketSignal _packetSignal;
    EventSignal _eventSignal;
    CloseHandler _closeHandler;
    boost::signals2::scoped_connection _packetConnection;
    boost::signals2::scoped_connection _eventConnection;
};

} // namespace access
} // namespace lumora

#endif
