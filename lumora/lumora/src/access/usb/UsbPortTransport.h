#ifndef Lumora_Access_Usb_UsbPortTransport_INCLUDED
#define Lumora_Access_Usb_UsbPortTransport_INCLUDED

#include "access/usb/UsbReportAssembler.h"
#include "connector/QueueConnector.h"

#include <string>

namespace lumora {
namespace access {

/// The connector under a KNX USB port: reads reports on its receive worker,
/// joins them into transfers and reports what it received with notifyRx: the
/// raw reports as UsbPacket, in order, then one KnxPacket for a completed KNX
/// tunnel transfer (the joined EMI frame) or one DeviceFeaturePacket for a
/// completed feature transfer. Sending is the connector's send on the
/// caller's thread (the transmit worker is never started).
///
/// It is never opened through Connector::open: openDevice opens the device
/// and starts the receive worker, close stops both. The owning UsbPort gives
/// it a synchronous notification handler, so its signals fire on the thread
/// that produced them. Log texts go to "lumora.access.UsbPort".
class UsbPortTransport : public connector::QueueConnector
{
public:
    using Ptr = std::shared_ptr<UsbPortTransport>;

    UsbPortTransport();
    ~UsbPortTransport() override;

    /// Nothing here; the driver transport stops its worker and device.
    void close() override;
    /// The empty text.
    std::string getDescription() const override;

    /// Opens the device at index of the device list and starts receiving.
    /// Poco::IOException when the device cannot be opened.
    virtual void openDevice(unsigned index) = 0;
    virtual unsigned getVendorId() const = 0;
    virtual unsigned getProductId() const = 0;
    virtual std::string getManufacturerString() const = 0;
    virtual std::string getProductString() const = 0;
    virtual std::string getSerialNumberString() const = 0;

protected:
    void openImpl() override;
    /// Assembly of one received report of count bytes (receive worker only):
    /// reports a completed transfer as described above.
    void receiveReport(const uint8_t* data, std::size_t count);

private:
    UsbReportAssembler _assembler;
};

} // namespace access
} // namespace lumora

#endif
