/*
 * Turns the HID driver's device list into port descriptions, optionally opening a port on each
 * device to learn what only the running interface can tell. The filter is loaded from the accepted
 * device table; a search then refreshes the driver's list, copies it and probes index by index.
 * The index ties the two sources together: a probe opens by position in the driver's list, while
 * the device keys come from the copied record at the same position.
 */
#include "access/usb/UsbPortEnumerator.h"

#include "access/core/PortFactory.h"
#include "access/hid/UsbDriverImpl.h"
#include "access/usb/KnxUsbDeviceTable.h"
#include "access/usb/UsbPort.h"
#include "utility/ExceptionText.h"

#include <Poco/Format.h>
#include <Poco/Logger.h>

namespace lumora {
namespace access {
namespace UsbPortEnumerator {

namespace {

const unsigned PROTOCOL_CEMI = 4;

void writeDeviceKeys(utility::PropertyCollection& description, const io::usb::UsbDeviceRecord& record)
{
    description.setProperty("knx.usb.vendor_id", record.vendorId);
    description.setProperty("knx.usb.product_id", record.productId);
    description.setProperty("knx.usb.manufacturer_string", record.manufacturerString);
    description.setProperty("knx.usb.product_string", record.productString);
    // With an empty serial number the key is not touched, so whatever the probe copied under it
    // stays.
    if (!record.serialNumberString.empty())
        description.setProperty("knx.usb.serial_number_string", record.serialNumberString);
}

} // namespace

void setupDeviceFilter()
{
    // This is the driver's own filter, held by reference. Clearing it first keeps a second call
    // from appending the table twice.
    io::usb::UsbDeviceFilter& filter = io::usb::UsbDriverImpl::deviceFilter();
    filter.clear();
    installDeviceTable(filter);
}

void installDeviceTable(io::usb::UsbDeviceFilter& filter)
{
    std::size_t count = 0;
    const KnxUsbDeviceId* table = acceptedKnxUsbDevices(count);
    for (std::size_t i = 0; i < count; ++i)
        filter.append(table[i].vendorId, table[i].productId);
}

int searchUsbPorts(std::vector<utility::PropertyCollection>& out, bool probePorts)
{
    return search("knx.usb", out, probePorts);
}

int search(const std::string& type, std::vector<utility::PropertyCollection>& out, bool probePorts)
{
    Poco::Logger::get("lumora.access.UsbPortEnumerator").information("Search knx usb interfaces");
    io::usb::UsbDriverImpl::enumerate();
    // One snapshot: the list may be refreshed by another scan meanwhile.
    const std::vector<io::usb::UsbDeviceRecord> records = io::usb::UsbDriverImpl::getDeviceList().records();
    for (std::size_t i = 0; i < records.size(); ++i)
    {
        utility::PropertyCollection description;
        // Without probing, the short circuit means no port is created and the description holds
        // the device keys alone.
        if (!probePorts || probe(type, static_cast<unsigned>(i), description))
        {
            // Written after the probe, because the probe assigns the whole collection and would
            // otherwise replace these keys.
            writeDeviceKeys(description, records[i]);
            out.push_back(description);
        }
    }
    // Counts listed devices, not descriptions: with three devices and one failed probe, out grows
    // by two and the result is 3.
    return static_cast<int>(records.size());
}

bool probe(const std::string& type, unsigned index, utility::PropertyCollection& description)
{
    try
    {
        // A port of another type casts to null; the throw below then ends in the outer catch like
        // a failed open, so the caller just gets false.
        auto port = std::dynamic_pointer_cast<UsbPort>(PortFactory::instance()->create(type));
        if (!port)
            throw Poco::Exception("Not a usb port type");
        port->openByIndex(static_cast<int>(index));
        // Under cEMI the mask version is not asked for here. Otherwise the inner catch keeps a
        // failed read from reaching the outer one, which would reject a device that did open.
        if (port->getProtocol() != PROTOCOL_CEMI)
        {
            try
            {
                port->getMaskVersion();
            }
            catch (...)
            {
                // optional fact
            }
        }
        try
        {
            port->getMediaTypes();
        }
        catch (...)
        {
            // optional fact
        }
        // Copies just the property part of the port, after the optional reads so that what they
        // stored is included.
        description = *port;
        return true;
    }
    catch (...)
    {
        // With the device and the type: the port's open logs its own failure
        // too, but a port that could not be made at all (an unknown type, or
        // one that is no USB port) is told of only here.
        Poco::Logger::get("lumora.access.UsbPortEnumerator")
            .information(Poco::format("Probing USB device %u as \"%s\" failed: %s", index, type,
                utility::currentExceptionText()));
        return false;
    }
}

} // namespace UsbPortEnumerator
} // namespace access
} // namespace lumora
