/*
 * Runs a KNX port over a USB interface, from opening the device to exchanging telegrams and device
 * features. Outgoing cEMI packets are converted to the active protocol, split into reports and
 * handed to _transport; what the transport receives comes back by signal to onTransportRx, which
 * turns telegrams into cEMI for the port's listeners. Feature requests listen on a queue of the
 * transport itself, because the port does not pass feature answers on. Opening follows a fixed
 * order: device, bus state, protocol negotiation in KnxPort, individual address. Closing sends its
 * last message before the transport is released.
 */
#include "access/usb/UsbPort.h"

#include "access/core/AccessException.h"
#include "access/core/KnxPacket.h"
#include "access/core/PortKeys.h"
#include "access/core/TransportPacket.h"
#include "access/usb/DeviceFeaturePacket.h"
#include "access/usb/KnxUsbDeviceTable.h"
#include "access/usb/UsbPortEnumerator.h"
#include "access/usb/UsbPortTransportDriver.h"
#include "access/usb/UsbTransfer.h"
#include "connector/ConnectorNotificationHandler.h"
#include "connector/ScopedQueueConnectorRxQueue.h"
#include "utility/ExceptionText.h"
#include "utility/PropertyAttributes.h"
#include "utility/ValueText.h"

#include <Poco/Format.h>
#include <Poco/Logger.h>
#include <Poco/Timestamp.h>

namespace lumora {
namespace access {

namespace {

Poco::Logger& logger()
{
    return Poco::Logger::get("lumora.access.UsbPort");
}

const uint32_t LAYERS_EMI1 = KnxPort::LAYER_LINK | KnxPort::LAYER_BUSMONITOR;
const uint32_t LAYERS_STANDARD = KnxPort::LAYER_LINK | KnxPort::LAYER_BUSMONITOR | KnxPort::LAYER_RAW;
const unsigned MAX_SUPPORTED_PROTOCOL_READS = 4;

const char* const INDEX_KEY = "knx.usb.index.internal";

/// The USB keys: (key, description); all read-only.
const struct
{
    const char* key;
    const char* description;
} USB_DEVICE_KEYS[] = {
    {"knx.usb.vendor_id", "USB Vendor Id"},
    {"knx.usb.product_id", "USB Product Id"},
    {"knx.usb.manufacturer_string", "USB Manufacturer"},
    {"knx.usb.product_string", "USB Product"},
    {"knx.usb.serial_number_string", "USB Serial Number"},
};

/// The assumed mask version of a cEMI interface by medium when nothing else
/// tells it: (media types, mask version).
const std::pair<unsigned, unsigned> ASSUMED_MASK_VERSIONS[] = {{0x02, 0x0310}, {0x04, 0x1310}, {0x10, 0x2310}};

} // namespace

UsbPort::UsbPort()
{
    initUsbProperties();
}

UsbPort::~UsbPort()
{
    try
    {
        // Closing has to happen in this destructor: once it has ended, the base classes can no
        // longer reach this class's closeImpl or its transport.
        Connector::close();
    }
    catch (...)
    {
        // close logged and recorded it; a destructor must not throw
    }
    // Repeated in case close failed before it released the transport; with none left it changes
    // nothing.
    releaseTransport();
}

void UsbPort::initUsbProperties()
{
    // Serves both the constructor and resetProperties, so the values here are the state of a port
    // that has not been opened. The index returns to 0 as well.
    setProperty("port.type", std::string("knx.usb"));
    setProperty("knx.protocol", 0u);
    setProperty("knx.layer", 0u);
    setProperty(INDEX_KEY, 0);
    utility::setPropertyDescription(*this, INDEX_KEY, "USB Index (internal)");
    utility::setPropertyReadOnly(*this, INDEX_KEY, true);
    for (const auto& key : USB_DEVICE_KEYS)
    {
        utility::setPropertyDescription(*this, key.key, key.description);
        utility::setPropertyReadOnly(*this, key.key, true);
    }
    utility::setPropertyReadOnly(*this, "knx.serial_number", false);
    utility::setPropertyWriteableMode(*this, "knx.serial_number", 2);
}

void UsbPort::resetProperties()
{
    // The base class goes first so that the USB keys and their attributes are set on top of
    // whatever it leaves behind.
    KnxPort::resetProperties();
    initUsbProperties();
}

std::string UsbPort::getDescription() const
{
    // The stored index counts from 0 and the shown one from 1, so index 0 reads "USB1".
    const unsigned n = getAs<unsigned>(INDEX_KEY) + 1;
    if (!hasProperty("knx.individual_address") || !hasProperty("knx.media_types"))
        return Poco::format("USB%u", n);
    std::string address;
    try
    {
        // The getters are not const, hence the cast. A failed read is only logged and leaves the
        // address text empty, so a description is still returned.
        address = utility::formatIndividualAddress(
            static_cast<uint16_t>(const_cast<UsbPort*>(this)->getIndividualAddress()));
    }
    catch (Poco::Exception& e)
    {
        logger().warning("Error while reading the individual address: " + e.displayText());
    }
    return Poco::format("USB%u (%s) %s", n, const_cast<UsbPort*>(this)->getMediaTypesText(), address);
}

void UsbPort::enumerate(std::vector<utility::PropertyCollection>& interfaces)
{
    UsbPortEnumerator::searchUsbPorts(interfaces, true);
}

void UsbPort::openByIndex(int index)
{
    // Must be set before open, because openImpl reads the index from this property.
    setProperty(INDEX_KEY, index);
    Connector::open();
}

void UsbPort::createTransport()
{
    auto transport = std::make_shared<UsbPortTransportDriver>();
    // The transport owns the handler, while the handler refers back to the transport by plain
    // reference; a shared pointer there would keep both alive for ever.
    transport->setNotificationHandler(
        std::unique_ptr<connector::ConnectorNotificationHandler>(new connector::ConnectorNotificationHandler(*transport)));
    _transport = transport;
    _rxConnection = _transport->getRxPacketSignal().connect([this](connector::Packet::Ptr p) { onTransportRx(p); });
    _txConnection = _transport->getTxPacketSignal().connect([this](connector::Packet::Ptr p) { onTransportTx(p); });
    _eventConnection = _transport->getEventSignal().connect([this](unsigned long event) { notifyEvent(event); });
    // Comes last so that the first notification already finds all three signals connected.
    _transport->enableNotification(true);
}

void UsbPort::releaseTransport()
{
    // Disconnecting comes before close because the handlers capture this as a raw pointer; events
    // raised while the transport closes should no longer reach the port.
    _rxConnection.disconnect();
    _txConnection.disconnect();
    _eventConnection.disconnect();
    if (_transport)
        _transport->close();
    _transport.reset();
}

// Opens in three stages with different failure rules: an error while opening the device or
// negotiating undoes the open and is passed on, while a failed address read at the end only logs a
// warning and leaves the port open.
void UsbPort::openImpl()
{
    try
    {
        if (!_transport)
            createTransport();
        _transport->openDevice(static_cast<unsigned>(getAs<unsigned>(INDEX_KEY)));
    }
    catch (Poco::Exception& e)
    {
        // Tidies up before reporting; closeAfterFailedOpen swallows its own errors, so e is still
        // what the caller gets.
        closeAfterFailedOpen();
        logger().error(Poco::format("Error in openImpl(): %s", e.displayText()));
        setLastErrorAndRethrow(e);
    }
    catch (...)
    {
        closeAfterFailedOpen();
        logger().error("Error in openImpl(): " + utility::currentExceptionText());
        throw;
    }

    // From here on the device is open: a failure of any kind must close it
    // again, or the port would count as open without a negotiated protocol.
    try
    {
        // The bus state and address may stem from an earlier open, perhaps of another device, so
        // both are cleared before anything is read.
        setProperty("knx.knx_bus_state", 0u);
        removeProperty("knx.individual_address");
        readBusState();
        KnxPort::openImpl();
    }
    catch (...)
    {
        logger().error("Negotiation after opening the device failed: " + utility::currentExceptionText());
        closeAfterFailedOpen();
        // What the failed negotiation read (from a device that may answer
        // otherwise by the next open, or be another one) must not decide the
        // next open: it asks the interface again.
        removeProperty(keys::KNX_SUPPORTED_PROTOCOLS);
        // Removed together with the protocols, since the layers were read for a protocol that was
        // not successfully negotiated.
        removeProperty(keys::KNX_SUPPORTED_LAYERS);
        throw;
    }
    try
    {
        getIndividualAddress();
    }
    catch (Poco::Exception& e)
    {
        logger().warning("Error while reading the individual address: " + e.displayText());
    }
}

void UsbPort::closeAfterFailedOpen()
{
    // The open's own error is the one the caller must see: tidying up may
    // fail as well (no transport, device gone) and must not replace it.
    try
    {
        closeImpl();
    }
    catch (...)
    {
        logger().warning("Closing after a failed open failed too: " + utility::currentExceptionText());
        // closeImpl may have thrown before its own release, so the transport is released here once
        // more.
        releaseTransport();
    }
}

void UsbPort::closeImpl()
{
    try
    {
        // The farewell message depends on the protocol: cEMI is told to leave its layer through a
        // property write, anything else gets a device feature that sets the active EMI type to
        // none. Both need the transport, so they come before its release.
        if (getProtocol() == KnxPort::PROTOCOL_CEMI)
        {
            try
            {
                getLocalDeviceManager().writeLayer(KnxPort::LAYER_NONE);
            }
            catch (WriteLocalDeviceMgmtException&)
            {
                // the interface leaves the layer as it is on close
            }
        }
        else
            writeProtocolImpl(KnxPort::PROTOCOL_NONE);
    }
    catch (...)
    {
        // Of any kind: the transport is released below all the same.
        logger().warning("Warning ignore error while closing, " + utility::currentExceptionText());
    }
    // Tested only after the farewell attempt, whose errors are swallowed. Closing without a
    // transport therefore ends in this exception, which closeAfterFailedOpen catches.
    if (!_transport)
        throw Poco::NullPointerException("transport_");
    releaseTransport();
}

bool UsbPort::isOpenImpl()
{
    // Open means that a transport object exists, so this is already true during openImpl, before
    // negotiation has finished.
    return _transport != nullptr;
}

void UsbPort::txImpl(connector::Packet::Ptr packet)
{
    try
    {
        // Packets of other classes are ignored without an error.
        auto knx = connector::castPacket<KnxPacket>(packet, false);
        if (!knx)
            return;
        // The queue must exist before sending, or a confirmation that arrives quickly would be
        // lost. It listens on the port, where received telegrams appear as cEMI.
        connector::ScopedQueueConnectorRxQueue queue(*this);
        sendKnxToBus(knx);
        waitConfirm(queue, knx);
    }
    catch (Poco::Exception& e)
    {
        logger().error(Poco::format("Error in txImpl, %s", e.displayText()));
        setLastErrorAndRethrow(e);
    }
}

void UsbPort::sendKnxToBus(connector::Packet::Ptr packet)
{
    connector::Packet::Ptr converted = convertFromCemi(packet);
    // A packet with no form in the active protocol is not sent, and listeners get no transmit
    // notification for it.
    if (!converted || converted->size() == 0)
        return;
    const uint8_t emiId = toEmiId(getProtocol());
    sendReports(converted->getBuffer(), UsbTransfer::PROTOCOL_KNX_TUNNEL, emiId);
    // Listeners get the original cEMI packet, not the converted bytes, so they need not know the
    // active protocol.
    notifyTx(packet);
}

void UsbPort::sendReports(const Bytes& body, uint8_t protocolId, uint8_t emiId)
{
    std::vector<connector::Packet::Ptr> reports;
    splitIntoReports(reports, body, protocolId, emiId);
    for (const connector::Packet::Ptr& report : reports)
    {
        // A share is taken anew for each report. It holds the transport for the length of one
        // send; once the port has released it, the remaining reports are dropped with a warning
        // instead of an exception.
        UsbPortTransport::Ptr transport = _transport;
        if (transport)
            transport->send(report);
        else
            logger().warning("sendKnxToBus but transport is not open. Ignore it");
    }
}

void UsbPort::splitIntoReports(std::vector<connector::Packet::Ptr>& out, const Bytes& body, uint8_t protocolId,
                               uint8_t emiId)
{
    for (const Bytes& report : UsbTransfer::splitIntoReports(body, protocolId, emiId))
        out.push_back(std::make_shared<TransportPacket>(report));
}

// Maps the port's protocol value to the id byte used in USB transfers; readProtocolImpl maps it
// back. Protocols without a case here, EMI2 among them, end in an exception.
uint8_t UsbPort::toEmiId(uint32_t protocol)
{
    switch (protocol)
    {
    case KnxPort::PROTOCOL_EMI1:
        return UsbTransfer::EMI_ID_EMI1;
    case KnxPort::PROTOCOL_CEMI:
        return UsbTransfer::EMI_ID_CEMI;
    case KnxPort::PROTOCOL_NONE:
        return UsbTransfer::EMI_ID_NONE;
    default:
    {
        UnsupportedProtocolException e("");
        // Must leave by exception, since the function has no value to return on this path.
        setLastErrorAndRethrow(e);
    }
    }
}

// Sorts received packets by class. DeviceFeaturePacket derives from TransportPacket, so it has to
// be tested first, or feature packets would be routed as plain transport packets.
void UsbPort::onTransportRx(connector::Packet::Ptr packet)
{
    if (auto knx = connector::castPacket<KnxPacket>(packet, false))
    {
        connector::Packet::Ptr cemi = convertToCemi(knx);
        // A telegram that converts to nothing is dropped without notifying listeners.
        if (cemi && cemi->size() > 0)
            notifyRx(cemi);
        return;
    }
    if (auto feature = connector::castPacket<DeviceFeaturePacket>(packet, false))
    {
        // Only unasked reports from the interface are handled here; sendDeviceFeatureGet takes
        // responses from its own queue.
        if (feature->getServiceIdentifier() != UsbTransfer::FEATURE_INFO)
            return;
        const Bytes& body = feature->getBuffer();
        const uint8_t featureId = getByteAt(body, 0);
        // Byte 0 is the feature id and byte 1 the value, so at least two bytes are needed. A value
        // of 1 gives Connected, 0 Disconnected and others Unknown.
        if (featureId == UsbTransfer::FEATURE_BUS_STATUS && body.size() > 1)
            setBusStateFromValue(body[1]);
        return;
    }
    if (connector::castPacket<TransportPacket>(packet, false))
        routeTransportPacketRx(packet);
}

void UsbPort::onTransportTx(connector::Packet::Ptr packet)
{
    if (connector::castPacket<TransportPacket>(packet, false))
        routeTransportPacketTx(packet);
}

void UsbPort::setBusStateFromValue(uint8_t value)
{
    switch (value)
    {
    case 1:
        setKnxBusState(KnxBusStates::Connected);
        break;
    case 0:
        setKnxBusState(KnxBusStates::Disconnected);
        break;
    default:
        setKnxBusState(KnxBusStates::Unknown);
        break;
    }
}

// The bus state is not essential for opening: a failed or empty answer leaves it as it was, which
// during openImpl is the 0 set just before.
void UsbPort::readBusState()
{
    try
    {
        Bytes value;
        sendDeviceFeatureGet(UsbTransfer::FEATURE_BUS_STATUS, value);
        if (!value.empty())
            setBusStateFromValue(value[0]);
    }
    catch (Poco::Exception& e)
    {
        logger().warning(Poco::format("Warning! Ignore error in read bus state: %s", e.displayText()));
    }
}

void UsbPort::sendDeviceFeatureGetRequest(uint8_t featureId)
{
    // In a feature transfer the EMI id position carries the service, so FEATURE_GET goes there and
    // the body is just the feature id.
    sendReports(Bytes{featureId}, UsbTransfer::PROTOCOL_FEATURE_SERVICE, UsbTransfer::FEATURE_GET);
}

int UsbPort::featureTimeoutMs()
{
    // The ids are taken from the transport only while their properties are empty, and the product
    // id only when the vendor matches. Vendor 0x0908 with product 0x02DC gets the slow timeout;
    // the same vendor with another product gets the normal one.
    if (isPropertyEmpty("knx.usb.vendor_id"))
        setProperty("knx.usb.vendor_id", _transport->getVendorId());
    if (getAs<unsigned>("knx.usb.vendor_id") != SLOW_FEATURE_INTERFACE.vendorId)
        return FEATURE_TIMEOUT_MS;
    if (isPropertyEmpty("knx.usb.product_id"))
        setProperty("knx.usb.product_id", _transport->getProductId());
    return getAs<unsigned>("knx.usb.product_id") == SLOW_FEATURE_INTERFACE.productId ? SLOW_FEATURE_TIMEOUT_MS
                                                                                     : FEATURE_TIMEOUT_MS;
}

void UsbPort::sendDeviceFeatureGet(uint8_t featureId, Bytes& value)
{
    UsbPortTransport::Ptr transport = _transport;
    if (!transport)
        throw Poco::NullPointerException("transport_");
    // Attached to the transport and created before the request, so that even an immediate answer
    // is caught.
    connector::ScopedQueueConnectorRxQueue queue(*transport);
    sendDeviceFeatureGetRequest(featureId);
    const int timeoutMs = featureTimeoutMs();

    const Poco::Timestamp start;
    DeviceFeaturePacket::Ptr answer;
    while (!answer)
    {
        // elapsed() counts microseconds, so the limit is scaled: 1000 ms becomes 1000000. The test
        // runs between receives that may each wait the full timeout, so the call can last nearly
        // twice as long.
        if (start.elapsed() > static_cast<Poco::Timestamp::TimeDiff>(timeoutMs) * 1000)
            throw Poco::TimeoutException();
        try
        {
            auto feature = connector::castPacket<DeviceFeaturePacket>(queue.receive(timeoutMs), false);
            if (feature && feature->getServiceIdentifier() == UsbTransfer::FEATURE_RESPONSE)
                answer = feature;
        }
        catch (Poco::Exception&)
        {
            // the deadline above decides
        }
    }
    const Bytes& body = answer->getBuffer();
    // The first response ends the wait whatever its feature id. One for another feature fails the
    // call instead of being skipped.
    if (getByteAt(body, 0) != featureId)
    {
        AccessPortException e("Unexpected Feature Response");
        setLastErrorAndRethrow(e);
    }
    // Strips the feature id: a body of id, 0x07, 0xB0 yields the value 0x07, 0xB0. A body with the
    // id alone yields an empty value.
    value.assign(body.begin() + 1, body.end());
}

void UsbPort::writeProtocolImpl(uint32_t protocol)
{
    // Sends two bytes, the feature id and the EMI id, and does not wait for an answer. An
    // unsupported protocol throws in toEmiId before anything is sent.
    sendReports(Bytes{UsbTransfer::FEATURE_ACTIVE_EMI_TYPE, toEmiId(protocol)}, UsbTransfer::PROTOCOL_FEATURE_SERVICE,
                UsbTransfer::FEATURE_SET);
}

uint32_t UsbPort::readProtocolImpl()
{
    Bytes value;
    sendDeviceFeatureGet(UsbTransfer::FEATURE_ACTIVE_EMI_TYPE, value);
    switch (getByteAt(value, 0))
    {
    case UsbTransfer::EMI_ID_NONE:
        return KnxPort::PROTOCOL_NONE;
    case UsbTransfer::EMI_ID_EMI1:
        return KnxPort::PROTOCOL_EMI1;
    case UsbTransfer::EMI_ID_CEMI:
        return KnxPort::PROTOCOL_CEMI;
    default:
    {
        UnsupportedProtocolException e("");
        setLastErrorAndRethrow(e);
    }
    }
}

uint32_t UsbPort::readSupportedProtocolsImpl()
{
    logger().information("readSupportedProtocolsImpl");
    unsigned word = 0;
    // An answer of 0 counts as "not ready yet" and is asked again, up to four reads in all. A
    // timeout or a wrong response is not retried: its exception leaves the loop at once.
    for (unsigned attempt = 1; attempt <= MAX_SUPPORTED_PROTOCOL_READS; ++attempt)
    {
        Bytes value;
        sendDeviceFeatureGet(UsbTransfer::FEATURE_SUPPORTED_EMI_TYPES, value);
        word = getWordAt(value, 0);
        if (word != 0)
            break;
        if (attempt < MAX_SUPPORTED_PROTOCOL_READS)
            logger().warning("Warning! Rcvd supported protocols is 0. Try it again.(Reason: No bus connection or "
                             "device error)");
        else
            logger().error("rcvd supported protocols is 0");
    }
    // bit 0 EMI1 and bit 2 cEMI equal the port's protocol values; EMI2 (bit 1) is never used over USB
    uint32_t protocols = word & (KnxPort::PROTOCOL_EMI1 | KnxPort::PROTOCOL_CEMI);
    // For example, a word of 0x0007 is cut to 0x0005, and because EMI1 is in it, PROTOCOL_NONE is
    // added. If the word stayed 0, the result is 0.
    if (protocols & KnxPort::PROTOCOL_EMI1)
        protocols |= KnxPort::PROTOCOL_NONE;
    return protocols;
}

// EMI1 has a fixed set without the raw layer. cEMI is asked through the local device manager, and
// if that fails the standard set is assumed, so the failure does not reach the caller. Other
// protocols yield 0.
uint32_t UsbPort::readSupportedLayersImpl()
{
    switch (getProtocol())
    {
    case KnxPort::PROTOCOL_EMI1:
        return LAYERS_EMI1;
    case KnxPort::PROTOCOL_CEMI:
        try
        {
            return getLocalDeviceManager().readSupportedLayers() | KnxPort::LAYER_NONE;
        }
        catch (Poco::Exception&)
        {
            return LAYERS_STANDARD | KnxPort::LAYER_NONE;
        }
    default:
        return 0;
    }
}

uint16_t UsbPort::readManufacturerId()
{
    // With EMI1 the USB device feature is tried first; if it fails, or with another protocol, the
    // base class does the read.
    if (getProtocol() == KnxPort::PROTOCOL_EMI1)
    {
        try
        {
            Bytes value;
            sendDeviceFeatureGet(UsbTransfer::FEATURE_MANUFACTURER_CODE, value);
            return getWordAt(value, 0);
        }
        catch (Poco::Exception& e)
        {
            logger().information("Read manufacturer id via 'Device Feature Get' failed: " + e.displayText() +
                                 "; -> Try via LocalDeviceManager");
        }
    }
    return KnxPort::readManufacturerId();
}

// Tries three sources in turn: the USB device feature, the local device manager and, for cEMI
// only, an assumption based on the medium.
unsigned UsbPort::readMaskVersionImpl()
{
    logger().information("UsbPort::readMaskVersionImpl(.)");
    try
    {
        Bytes value;
        sendDeviceFeatureGet(UsbTransfer::FEATURE_MASK_VERSION, value);
        return getWordAt(value, 0);
    }
    catch (Poco::Exception& e)
    {
        logger().warning("Read mask version via 'Device Feature Get' failed: " + e.displayText() +
                         "; -> Workaround, try via LocalDeviceManager");
    }
    try
    {
        return getLocalDeviceManager().readMaskVersion();
    }
    catch (Poco::Exception& e)
    {
        logger().warning("Read mask version via 'LocalDeviceManager' failed: " + e.displayText());
        if (getProtocol() == KnxPort::PROTOCOL_CEMI)
        {
            const unsigned media = getPropertyOrDefault("knx.media_types", 0u).convert<unsigned>();
            for (const auto& assumed : ASSUMED_MASK_VERSIONS)
            {
                // The media types must equal the entry exactly: 0x04 gives 0x1310, but 0x06, two
                // media at once, matches nothing and the error is passed on.
                if (assumed.first == media)
                {
                    logger().warning(Poco::format("Workaround, assume it's 0x%04X", assumed.second));
                    return assumed.second;
                }
            }
        }
        // Rethrows the local device manager's error; the earlier feature error is found only in
        // the log.
        throw;
    }
}

} // namespace access
} // namespace lumora
