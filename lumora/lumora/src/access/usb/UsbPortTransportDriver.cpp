/*
 * Connects the transport's receive and transmit sides to one HID driver object. Opening starts a
 * worker that reads report after report and passes each to the base class for assembly, so receive
 * signals fire on that worker, while writes run on the sender's thread. The worker uses the driver
 * and the receive buffer, so it starts after the device is open and stops before the device is
 * closed.
 */
#include "access/usb/UsbPortTransportDriver.h"

#include "access/core/TransportPacket.h"
#include "access/hid/UsbDriverImpl.h"

#include <Poco/Format.h>
#include <Poco/Logger.h>

namespace lumora {
namespace access {

namespace {

Poco::Logger& logger()
{
    return Poco::Logger::get("lumora.access.UsbPort");
}

} // namespace

UsbPortTransportDriver::UsbPortTransportDriver() :
    _driver(std::make_shared<io::usb::UsbDriverImpl>()),
    _receiveBuffer{}
{
}

UsbPortTransportDriver::~UsbPortTransportDriver()
{
    // The worker calls rxImpl of this object: stop it before the object goes.
    stopRxThread();
    _driver->close();
}

void UsbPortTransportDriver::openDevice(unsigned index)
{
    // When this throws, the worker is not started, so no read runs on a device that failed to
    // open.
    _driver->open(index);
    startRxThread(0);
}

void UsbPortTransportDriver::close()
{
    stopRxThread();
    _driver->close();
}

unsigned UsbPortTransportDriver::getVendorId() const
{
    return _driver->getVendorId();
}

unsigned UsbPortTransportDriver::getProductId() const
{
    return _driver->getProductId();
}

std::string UsbPortTransportDriver::getManufacturerString() const
{
    return _driver->getManufacturerString();
}

std::string UsbPortTransportDriver::getProductString() const
{
    return _driver->getProductString();
}

std::string UsbPortTransportDriver::getSerialNumberString() const
{
    return _driver->getSerialNumberString();
}

void UsbPortTransportDriver::txImpl(connector::Packet::Ptr packet)
{
    auto report = connector::castPacket<TransportPacket>(packet, false);
    if (!report || report->size() == 0)
        return;
    try
    {
        const connector::Packet::Bytes& bytes = report->getBuffer();
        _driver->write(bytes.data(), static_cast<int>(bytes.size()));
        // Reached only when the write did not throw, so a report that failed to go out is not
        // signalled as sent.
        notifyTx(packet);
    }
    catch (Poco::Exception& e)
    {
        logger().warning(Poco::format("USB transport write failed: %s", e.displayText()));
        throw;
    }
}

void UsbPortTransportDriver::rxImpl()
{
    try
    {
        const int count = _driver->read(_receiveBuffer, static_cast<int>(sizeof(_receiveBuffer)));
        // A count of 0 or 1 leaves nothing to assemble. Returning normally ends this call alone;
        // the worker comes back for the next read.
        if (count <= 1)
            return;
        // A longer report was cut to the buffer; its count keeps it out of assembly.
        receiveReport(_receiveBuffer, static_cast<std::size_t>(count));
    }
    catch (Poco::Exception& e)
    {
        logger().error(Poco::format("Error in rxImpl, %s", e.displayText()));
        // Raised before the rethrow, because the exception ends the worker and nothing after it
        // would run here.
        notifyEvent(EVENT_TERMINATED);
        throw;
    }
}

} // namespace access
} // namespace lumora
