#ifndef Lumora_Access_Usb_UsbPort_INCLUDED
#define Lumora_Access_Usb_UsbPort_INCLUDED

#include "access/core/KnxPort.h"
#include "access/usb/UsbPortTransport.h"

#include <boost/signals2/connection.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace lumora {
namespace access {

/// The KNX port for a KNX USB interface (see UsbTransfer.h for the layer
/// map). It opens the device at "knx.usb.index.internal" of the HID driver's
/// device list through its own UsbPortTransport, reads the interface facts
/// with the device feature service (falling back to local device
/// management), and converts between the interface's EMI and cEMI, so that
/// the stack above always sees cEMI. EMI2 is never used over USB. A failed
/// open leaves nothing open, also when the negotiation after the device
/// came up failed: the next open starts from the beginning.
///
/// Threads: open, close and the feature requests run on the caller's
/// thread; txImpl on the sender's thread (it waits for the device write and
/// the confirmation); onTransportRx on the transport's receive worker. The
/// port owns its transport; the transport reaches the port only through its
/// signals. Log texts go to "lumora.access.UsbPort".
class UsbPort : public KnxPort
{
public:
    using Ptr = std::shared_ptr<UsbPort>;
    using Bytes = std::vector<uint8_t>;

    /// Feature answers are awaited this long (the slow interface model: twice).
    static constexpr int FEATURE_TIMEOUT_MS = 1000;
    static constexpr int SLOW_FEATURE_TIMEOUT_MS = 2000;

    /// Closed; writes the USB property table.
    UsbPort();
    /// Closes the port, then releases the transport.
    ~UsbPort() override;

    /// "USB<n>" or "USB<n> (<media>) <individual address>", n = index + 1.
    std::string getDescription() const override;
    /// The KNX port's table, then the USB table.
    void resetProperties() override;
    /// Appends one description per accepted KNX USB interface that opens.
    void enumerate(std::vector<utility::PropertyCollection>& interfaces) override;

    /// Sets "knx.usb.index.internal" to index and opens the port.
    void openByIndex(int index);
    /// Device Feature Get of the bus connection status; a failure is logged
    /// and leaves the state unchanged.
    void readBusState();
    /// The Get exchange: value receives the feature value. Throws
    /// Poco::NullPointerException without transport, Poco::TimeoutException
    /// without answer, AccessPortException "Unexpected Feature Response"
    /// (0x1000, recorded as last error) for another feature's answer.
    void sendDeviceFeatureGet(uint8_t featureId, Bytes& value);
    /// Sends Device Feature Get of featureId; awaits nothing.
    void sendDeviceFeatureGetRequest(uint8_t featureId);
    /// Sends one KNX packet in the interface's EMI, then notifyTx.
    void sendKnxToBus(connector::Packet::Ptr packet);

    /// Appends the reports (TransportPackets) of one transfer.
    static void splitIntoReports(std::vector<connector::Packet::Ptr>& out, const Bytes& body, uint8_t protocolId,
                                 uint8_t emiId);
    /// The EMI id of a protocol: EMI1 0x01, cEMI 0x03, none 0x00; any other
    /// throws UnsupportedProtocolException (0x1004, recorded as last error).
    uint8_t toEmiId(uint32_t protocol);
    /// Under EMI1 the Device Feature Get of the manufacturer code, falling
    /// back to local device management; otherwise local device management.
    uint16_t readManufacturerId() override;

protected:
    void openImpl() override;
    void closeImpl() override;
    bool isOpenImpl() override;
    void txImpl(connector::Packet::Ptr packet) override;

    uint32_t readSupportedProtocolsImpl() override;
    void writeProtocolImpl(uint32_t protocol) override;
    uint32_t readProtocolImpl() override;
    uint32_t readSupportedLayersImpl() override;
    unsigned readMaskVersionImpl() override;

private:
    void onTransportRx(connector::Packet::Ptr packet);
    void onTransportTx(connector::Packet::Ptr packet);
    void createTransport();
    void releaseTransport();
    /// Closes whatever a failed open left open; its own errors are logged,
    /// never thrown, and the transport is gone afterwards.
    void closeAfterFailedOpen();
    void sendReports(const Bytes& body, uint8_t protocolId, uint8_t emiId);
    void setBusStateFromValue(uint8_t value);
    int featureTimeoutMs();
    void initUsbProperties();

    boost::signals2::connection _rxConnection;
    boost::signals2::connection _txConnection;
    boost::signals2::connection _eventConnection;
    UsbPortTransport::Ptr _transport;
};

} // namespace access
} // namespace lumora

#endif
