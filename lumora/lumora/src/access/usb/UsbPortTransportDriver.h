#ifndef Lumora_Access_Usb_UsbPortTransportDriver_INCLUDED
#define Lumora_Access_Usb_UsbPortTransportDriver_INCLUDED

#include "access/usb/UsbPortTransport.h"

#include <memory>

namespace lumora {
namespace io {
namespace usb {
class UsbDriverImpl;
}
}
namespace access {

/// The USB transport on the HID driver (io::usb::UsbDriverImpl), which it
/// owns. The receive worker calls rxImpl back to back; each call waits in
/// the driver's read for at most 200 ms. A read failure (unplugged device)
/// logs "Error in rxImpl, %s", raises event 5 (terminated) and ends the
/// worker; the transport stays until its owner closes it.
class UsbPortTransportDriver : public UsbPortTransport
{
public:
    /// Event raised when the receive worker ends on a read failure.
    static constexpr unsigned long EVENT_TERMINATED = 5;

    UsbPortTransportDriver();
    /// Stops the worker and closes the device when still open.
    ~UsbPortTransportDriver() override;

    /// Driver open (index), then the receive worker with interval 0.
    void openDevice(unsigned index) override;
    /// Stops the receive worker, then closes the driver.
    void close() override;
    unsigned getVendorId() const override;
    unsigned getProductId() const override;
    std::string getManufacturerString() const override;
    std::string getProductString() const override;
    std::string getSerialNumberString() const override;

protected:
    /// Writes a TransportPacket of at least one byte, then notifyTx; other
    /// packets are ignored. Driver failures are logged and thrown on.
    void txImpl(connector::Packet::Ptr packet) override;
    /// One driver read; a report of 2 bytes or more goes to assembly.
    void rxImpl() override;

private:
    std::shared_ptr<io::usb::UsbDriverImpl> _driver;
    unsigned char _receiveBuffer[64];
};

} // namespace access
} // namespace lumora

#endif
