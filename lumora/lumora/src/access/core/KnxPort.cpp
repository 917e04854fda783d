/*
 * Negotiates protocol and layer with a KNX interface and keeps what it learns about it in the
 * port's properties. A getter whose key is empty reads through a virtual Impl method or the local
 * device manager, and later calls are served from the stored value. The open settles the protocol
 * first, because media types, layer and the BCU writes all depend on it. Writes reach the
 * interface before the property, so a failed write is not recorded as done. The constructor
 * connects the event slot that starts re-initialisation, and the destructor closes that path
 * before the members go.
 */
#include "access/core/KnxPort.h"

#include "access/core/AccessException.h"
#include "access/core/PortKeys.h"
#include "knx/KnxTexts.h"
#include "knx/MaskVersion.h"
#include "stack/KnxStack.h"
#include "utility/PropertyAttributes.h"

#include <Poco/Format.h>
#include <Poco/Logger.h>

namespace lumora {
namespace access {

namespace {

Poco::Logger& logger()
{
    static Poco::Logger& instance = Poco::Logger::get("knx.access.KnxPort");
    return instance;
}

// The stack only keeps the pointer while the port's bases are built; it
// first uses it when a packet travels.
std::shared_ptr<stack::AbstractStack> createStack(KnxPort* port)
{
    return std::make_shared<stack::KnxStack>(port);
}

// Serves both as the fallback when the interface gives no usable length and as the smallest length
// accepted from it.
const unsigned STANDARD_MAX_APDU_LENGTH = 15;

} // namespace

// The stack and the local device manager receive a bare pointer to a port still under
// construction. _reinitDone starts as true because no run is in progress yet.
KnxPort::KnxPort() :
    AccessPort(createStack(this)),
    _localDeviceManager(this),
    _reinitDone(std::make_shared<std::atomic<bool>>(true))
{
    initProperties();
    // The lambda holds a bare this, so the slot must not outlive the port; connecting through
    // _slotGuard lets the destructor wait for a running call. It is connected last, once the
    // property table exists.
    _eventConnection = _slotGuard.connect(getEventSignal(), [this](unsigned long event) { onEvent(event); });
}

KnxPort::~KnxPort()
{
    try
    {
        // First: a reset handler running now (or on this very thread, when
        // the last owner let the port go inside the event slot) decides under
        // this mutex, and from here on starts no run. The subclass is gone
        // already; a run would work on what is left of the port.
        {
            std::lock_guard<std::mutex> lock(_reinitMutex);
            _reinitClosed = true;
        }
        if (logger().debug())
            logger().debug("Port destruction begun: re-initialisation closed");
        // A handler already running on the event thread reads this port's
        // members: it ends before they go, and none is called after.
        _slotGuard.close();
        _eventConnection.disconnect();
        // Comes after closing the guard and setting _reinitClosed, so no new run can replace the
        // one that is waited for here.
        joinReinitThread();
        if (logger().debug())
            logger().debug("Port destroyed: its re-initialisation has ended");
    }
    catch (...)
    {
        // A destructor must not throw; nothing useful is left to do here.
    }
}

void KnxPort::joinReinitThread()
{
    std::thread thread;
    {
        // The lock covers only the swap. Joining while holding _reinitMutex could block an event
        // handler that needs it, and after the swap a second call finds nothing to join.
        std::lock_guard<std::mutex> lock(_reinitMutex);
        thread.swap(_reinitThread);
    }
    // False when no run was ever started. A run that has finished but was not joined is still
    // joinable, and destroying such a std::thread would terminate the process.
    if (!thread.joinable())
        return;
    // The last owner may let the port go on the re-initialisation thread
    // itself; joining it there would throw. The run touches only its shared
    // flag after that, so it may end on its own.
    if (thread.get_id() == std::this_thread::get_id())
        thread.detach();
    else
        thread.join();
}

std::shared_ptr<stack::KnxStack> KnxPort::getKnxStack() const
{
    return std::dynamic_pointer_cast<stack::KnxStack>(getStack());
}

uint32_t KnxPort::getSupportedProtocols()
{
    // The read is evaluated before setProperty is called, so if it throws the key stays empty and
    // the next call asks the interface again.
    if (isPropertyEmpty(keys::KNX_SUPPORTED_PROTOCOLS))
        setProperty(keys::KNX_SUPPORTED_PROTOCOLS, readSupportedProtocolsImpl());
    return getAs<uint32_t>(keys::KNX_SUPPORTED_PROTOCOLS);
}

uint32_t KnxPort::getSupportedLayers()
{
    if (isPropertyEmpty(keys::KNX_SUPPORTED_LAYERS))
        setProperty(keys::KNX_SUPPORTED_LAYERS, readSupportedLayersImpl());
    return getAs<uint32_t>(keys::KNX_SUPPORTED_LAYERS);
}

uint32_t KnxPort::getProtocol()
{
    if (isPropertyEmpty(keys::KNX_PROTOCOL))
    {
        const uint32_t protocol = readProtocolImpl();
        // The local device manager needs the protocol to talk to the interface, so it is told
        // before the value is cached; a cached value is not handed over again.
        _localDeviceManager.setProtocol(protocol);
        setProperty(keys::KNX_PROTOCOL, protocol);
    }
    return getAs<uint32_t>(keys::KNX_PROTOCOL);
}

uint32_t KnxPort::getLayer()
{
    if (isPropertyEmpty(keys::KNX_LAYER))
    {
        // This 0 is returned without being stored, so the key stays empty and a later call under
        // cEMI still reads the layer.
        if (getProtocol() != PROTOCOL_CEMI)
            return 0;
        setProperty(keys::KNX_LAYER, readLayerImpl());
    }
    return getAs<uint32_t>(keys::KNX_LAYER);
}

unsigned KnxPort::getMaskVersion()
{
    // The result is ignored because readMaskVersion stores the property itself. An override must
    // store it too, or the conversion below finds an empty key; the same holds for the address,
    // manufacturer, RF domain and serial number getters.
    if (isPropertyEmpty(keys::KNX_MASK_VERSION))
        readMaskVersion();
    return getAs<unsigned>(keys::KNX_MASK_VERSION);
}

uint16_t KnxPort::getMediaTypes()
{
    if (isPropertyEmpty(keys::KNX_MEDIA_TYPES))
    {
        uint16_t value = 0;
        if (getProtocol() == PROTOCOL_CEMI)
        {
            // Not every cEMI interface has to answer this read, so a Poco exception leads to the
            // mask version instead. That fallback may read the interface as well, and if it
            // throws, nothing is stored.
            try
            {
                value = readMediaTypes();
            }
            catch (Poco::Exception&)
            {
                logger().warning("getMediaTypes failed, getting media types from the mask version");
                value = getMediaTypesFromMaskVersion();
            }
        }
        else
        {
            value = getMediaTypesFromMaskVersion();
        }
        setProperty(keys::KNX_MEDIA_TYPES, value);
    }
    return getAs<uint16_t>(keys::KNX_MEDIA_TYPES);
}

uint16_t KnxPort::getMediaTypesFromMaskVersion()
{
    // Bits 15-12 of the mask version name the medium.
    switch ((getMaskVersion() >> 12) & 0x0F)
    {
    // For example, mask version 0x5705 shifted right by 12 gives 5 and so MEDIUM_IP, while 0x0705
    // gives 0 and so MEDIUM_TP1. A nibble not listed yields 0, an empty media set.
    case 0:
        return MEDIUM_TP1;
    case 1:
        return MEDIUM_PL110;
    case 2:
        return MEDIUM_RF;
    case 5:
        return MEDIUM_IP;
    default:
        return 0;
    }
}

unsigned KnxPort::getIndividualAddress()
{
    if (isPropertyEmpty(keys::KNX_INDIVIDUAL_ADDRESS))
        readIndividualAddress();
    return getAs<unsigned>(keys::KNX_INDIVIDUAL_ADDRESS);
}

unsigned KnxPort::getManufacturerId()
{
    if (isPropertyEmpty(keys::KNX_MANUFACTURER_ID))
        readManufacturerId();
    return getAs<unsigned>(keys::KNX_MANUFACTURER_ID);
}

std::vector<unsigned char> KnxPort::getRfDomainAddress()
{
    if (isPropertyEmpty(keys::KNX_RF_DOMAIN_ADDRESS))
    {
        std::vector<unsigned char> address;
        readRfDomainAddress(address);
    }
    // Poco's extract does not convert: it throws unless the property holds exactly a
    // std::vector<unsigned char>, so every writer of this key must store that type.
    return getProperty(keys::KNX_RF_DOMAIN_ADDRESS).extract<std::vector<unsigned char>>();
}

std::vector<unsigned char> KnxPort::getSerialNumber()
{
    if (isPropertyEmpty(keys::KNX_SERIAL_NUMBER))
    {
        std::vector<unsigned char> serialNumber;
        readSerialNumber(serialNumber);
    }
    return getProperty(keys::KNX_SERIAL_NUMBER).extract<std::vector<unsigned char>>();
}

unsigned KnxPort::getMaxApduLength()
{
    if (isPropertyEmpty(keys::KNX_MAX_APDU_LENGTH))
    {
        // Only an already open device management arrives in the handler below. readMaxApduLength
        // turns other Poco exceptions into 15 itself, and that 15 is then cached like a real
        // answer.
        try
        {
            setProperty(keys::KNX_MAX_APDU_LENGTH, readMaxApduLength());
        }
        catch (DeviceManagementAlreadyOpenException& e)
        {
            // Not stored: the next call asks the interface again.
            logger().warning(
                Poco::format("Reading max APDU length failed (%s), use standard value (15)", e.displayText()));
            return STANDARD_MAX_APDU_LENGTH;
        }
    }
    return getAs<unsigned>(keys::KNX_MAX_APDU_LENGTH);
}

bool KnxPort::getTllSupported()
{
    if (isPropertyEmpty(keys::KNX_IS_TLL_SUPPORTED))
        setProperty(keys::KNX_IS_TLL_SUPPORTED, isTllSupported());
    return getAs<bool>(keys::KNX_IS_TLL_SUPPORTED);
}

// The order matters: choosing the protocol also sets it in the local device manager, through which
// the default layer write goes. The two BCU steps test the protocol chosen here and log Poco
// exceptions instead of ending the negotiation.
void KnxPort::negotiateProtocolAndLayer()
{
    selectPreferredProtocol();
    selectPreferredLayer();
    writeBcuErrorFlags();
    writeBcuAddressTableLength();
}

void KnxPort::selectPreferredProtocol()
{
    const uint32_t supported = getSupportedProtocols();
    // With supported = 3 (EMI1 and EMI2) the choice is EMI1. A set with none of the three bits,
    // such as PROTOCOL_NONE alone, ends in fail, which does not return, so setProtocol is not
    // reached with 0.
    uint32_t choice = 0;
    if (supported & PROTOCOL_CEMI)
        choice = PROTOCOL_CEMI;
    else if (supported & PROTOCOL_EMI1)
        choice = PROTOCOL_EMI1;
    else if (supported & PROTOCOL_EMI2)
        choice = PROTOCOL_EMI2;
    else
        fail<NoPreferredProtocolFoundException>(Poco::format("supported protocols %u", supported), 0x1023);
    setProtocol(choice);
}

void KnxPort::setProtocol(uint32_t protocol)
{
    const uint32_t supported = getSupportedProtocols();
    // Masking with ~supported leaves the bits the interface lacks. With supported = 5 (EMI1 and
    // cEMI), asking for EMI2 gives 2 & ~5 = 2 and is refused, while cEMI gives 4 & ~5 = 0 and
    // passes.
    if (protocol == 0 || (protocol & ~supported) != 0)
        fail<UnsupportedProtocolException>(Poco::format("%u", protocol), 0x1004);
    _localDeviceManager.setProtocol(protocol);
    writeProtocolImpl(protocol);
    // Calls the Impl method directly, because getProtocol could answer from the property and would
    // then prove nothing about the write. The property changes only after the interface confirms
    // the value.
    const uint32_t active = readProtocolImpl();
    if (active != protocol)
        fail<ProtocolWriteValidationException>(Poco::format("write %u, read %u", protocol, active), 0x1006);
    setProperty(keys::KNX_PROTOCOL, protocol);
}

void KnxPort::selectPreferredLayer()
{
    const uint32_t supported = getSupportedLayers();
    // With supported = 0x06 the choice is the bus monitor, 0x02. An interface offering only other
    // layers, such as LAYER_TRANSPORT_LOCAL alone, is refused although setLayer itself would
    // accept that layer.
    uint32_t choice = 0;
    if (supported & LAYER_LINK)
        choice = LAYER_LINK;
    else if (supported & LAYER_BUSMONITOR)
        choice = LAYER_BUSMONITOR;
    else if (supported & LAYER_RAW)
        choice = LAYER_RAW;
    else
        fail<NoPreferredLayerFoundException>(Poco::format("supported layers %u", supported), 0x1024);
    setLayer(choice);
}

void KnxPort::setLayer(uint32_t layer)
{
    const uint32_t supported = getSupportedLayers();
    if (layer == 0 || (layer & ~supported) != 0)
        fail<UnsupportedLayerException>(Poco::format("%u", layer), 0x1005);
    // The emptiness test keeps getLayer from reading the interface just to remember a former
    // value; 0 stands for no layer known.
    const uint32_t previous = isPropertyEmpty(keys::KNX_LAYER) ? 0 : getLayer();
    try
    {
        // Stores what writeLayerImpl returns, which need not be the requested layer.
        setProperty(keys::KNX_LAYER, writeLayerImpl(layer));
    }
    catch (Poco::Exception& e)
    {
        // Must precede the next call, which throws and would skip the restore.
        setProperty(keys::KNX_LAYER, previous);
        setLastErrorAndRethrow(e);
    }
}

void KnxPort::writeBcuErrorFlags()
{
    try
    {
        // The protocol is tested first, so under cEMI or EMI2 the mask version is not read for
        // this step.
        if (getProtocol() == PROTOCOL_EMI1 && knx::isBcuMaskVersion(static_cast<uint16_t>(getMaskVersion())))
            _localDeviceManager.writeErrorFlags(0xFF);
    }
    catch (Poco::Exception& e)
    {
        logger().warning(Poco::format("writeBcuErrorFlags: %s", e.displayText()));
    }
}

void KnxPort::writeBcuAddressTableLength()
{
    try
    {
        if (getProtocol() == PROTOCOL_EMI1 && knx::isBcuMaskVersion(static_cast<uint16_t>(getMaskVersion())))
            _localDeviceManager.writeAddressTableLength(0);
    }
    catch (Poco::Exception& e)
    {
        logger().warning(Poco::format("writeBcuAddressTableLength: %s", e.displayText()));
    }
}

void KnxPort::openImpl()
{
    // Has to come first: the reads below go through the local device manager or depend on the
    // protocol. An exception from here leaves the cached facts untouched.
    negotiateProtocolAndLayer();
    // The RF domain address is read again by every open; the other facts stay cached.
    removeProperty(keys::KNX_RF_DOMAIN_ADDRESS);
    const bool rf = knx::isMediumRf(static_cast<uint8_t>(getMediaTypes()));
    if (rf)
    {
        // Called for their side effect of filling the properties. The domain address key was just
        // removed, so it is read anew, while the serial number is read only if it is not cached. A
        // failure of either ends the open.
        getRfDomainAddress();
        getSerialNumber();
    }
    getMaxApduLength();
    getTllSupported();
    utility::setPropertyVisible(*this, keys::KNX_FILTER_RF_DOMAIN_ADDRESS, rf);
    updateProtocolEnum();
    updateLayerEnum();
}

bool KnxPort::isTllSupported()
{
    return (getSupportedLayers() & LAYER_TRANSPORT_LOCAL) != 0;
}

void KnxPort::setTllEnabled(bool on)
{
    // The current layer is saved before setLayer overwrites the property. Switching off relies on
    // an earlier switch on: _savedLayer starts at 0, which setLayer refuses with
    // UnsupportedLayerException.
    if (on)
    {
        _savedLayer = getLayer();
        setLayer(LAYER_TRANSPORT_LOCAL);
    }
    else
    {
        setLayer(_savedLayer);
    }
}

void KnxPort::applyKeyringId()
{
    // Only "no keyring chosen" is nothing to do. A failure of the keyring
    // goes to the caller: dropped, it left the previous keys in place, and
    // the open failed later for a reason that named none of this.
    if (isPropertyEmpty(keys::KNX_KEYRING_ID))
        return;
    applyKeyring(getAs<std::string>(keys::KNX_KEYRING_ID));
}

void KnxPort::clearKeyringId()
{
    setProperty(keys::KNX_KEYRING_ID, std::string());
}

void KnxPort::applyKeyring(const std::string&)
{
}

unsigned KnxPort::readMaskVersion()
{
    // The read methods from here on store their value only after the interface has answered, so a
    // failed read leaves the former property in place. Unlike the getters, they ask the interface
    // on each call.
    const unsigned value = readMaskVersionImpl();
    setProperty(keys::KNX_MASK_VERSION, value);
    return value;
}

uint16_t KnxPort::readMediaTypes()
{
    const uint16_t value = readMediaTypesImpl();
    setProperty(keys::KNX_MEDIA_TYPES, value);
    return value;
}

void KnxPort::writeIndividualAddress(unsigned address)
{
    // The interface is written first; if that throws, the property keeps the former address. The
    // other write methods follow the same order.
    _localDeviceManager.writeIndividualAddress(static_cast<uint16_t>(address));
    setProperty(keys::KNX_INDIVIDUAL_ADDRESS, address);
}

unsigned KnxPort::readIndividualAddress()
{
    const unsigned value = _localDeviceManager.readIndividualAddress();
    setProperty(keys::KNX_INDIVIDUAL_ADDRESS, value);
    return value;
}

void KnxPort::writePlDomainAddress(unsigned address)
{
    _localDeviceManager.writePlDomainAddress(static_cast<uint16_t>(address));
    setProperty(keys::KNX_PL_DOMAIN_ADDRESS, address);
}

unsigned KnxPort::readPlDomainAddress()
{
    const unsigned value = _localDeviceManager.readPlDomainAddress();
    setProperty(keys::KNX_PL_DOMAIN_ADDRESS, value);
    return value;
}

void KnxPort::writeRfDomainAddress(const Poco::Dynamic::Var& address)
{
    // The Var must hold a std::vector<unsigned char>; with another type extract throws before the
    // interface or the property is touched.
    _localDeviceManager.writeRfDomainAddress(address.extract<std::vector<unsigned char>>());
    setProperty(keys::KNX_RF_DOMAIN_ADDRESS, address);
}

void KnxPort::readRfDomainAddress(std::vector<unsigned char>& address)
{
    _localDeviceManager.readRfDomainAddress(address);
    setProperty(keys::KNX_RF_DOMAIN_ADDRESS, address);
}

void KnxPort::writeSerialNumber(const Poco::Dynamic::Var& serialNumber)
{
    _localDeviceManager.writeSerialNumber(serialNumber.extract<std::vector<unsigned char>>());
    setProperty(keys::KNX_SERIAL_NUMBER, serialNumber);
}

void KnxPort::readSerialNumber(std::vector<unsigned char>& serialNumber)
{
    _localDeviceManager.readSerialNumber(serialNumber);
    setProperty(keys::KNX_SERIAL_NUMBER, serialNumber);
}

void KnxPort::writeManufacturerId(unsigned id)
{
    _localDeviceManager.writeManufacturerId(static_cast<uint16_t>(id));
    setProperty(keys::KNX_MANUFACTURER_ID, id);
}

uint16_t KnxPort::readManufacturerId()
{
    const uint16_t value = _localDeviceManager.readManufacturerId();
    // Widened so that the key holds the same type that writeManufacturerId stores and
    // getManufacturerId asks for.
    setProperty(keys::KNX_MANUFACTURER_ID, static_cast<unsigned>(value));
    return value;
}

void KnxPort::writeProgrammingMode(bool on)
{
    _localDeviceManager.writeProgrammingMode(on);
    setProperty(keys::KNX_PROGRAMMING_MODE, on);
}

bool KnxPort::readProgrammingMode()
{
    const bool value = _localDeviceManager.readProgrammingMode();
    setProperty(keys::KNX_PROGRAMMING_MODE, value);
    return value;
}

unsigned KnxPort::readMaxApduLength()
{
    try
    {
        const unsigned value = _localDeviceManager.readMaxApduLength();
        // An answer of 15 or 254 is returned as it is; 14 or 0 is replaced by 15 with a warning.
        if (value >= STANDARD_MAX_APDU_LENGTH)
            return value;
        logger().warning(Poco::format("Interface return an invalid max APDU length (%u), use standard value", value));
        return STANDARD_MAX_APDU_LENGTH;
    }
    catch (DeviceManagementAlreadyOpenException&)
    {
        // Passed on instead of being answered with 15, so that getMaxApduLength can use the
        // standard value for this one call without caching it.
        throw;
    }
    catch (Poco::Exception&)
    {
        logger().warning("Reading max APDU length failed, use standard value (15)");
        return STANDARD_MAX_APDU_LENGTH;
    }
}

uint32_t KnxPort::writeLayerImpl(uint32_t layer)
{
    // The returned value becomes the "knx.layer" property in setLayer, so an override must return
    // the layer to record.
    return _localDeviceManager.writeLayer(layer);
}

uint32_t KnxPort::readLayerImpl()
{
    return _localDeviceManager.readLayer();
}

uint16_t KnxPort::readMediaTypesImpl()
{
    return _localDeviceManager.readMediaTypes();
}

unsigned KnxPort::readMaskVersionImpl()
{
    return _localDeviceManager.readMaskVersion();
}

uint16_t getWordAt(const std::vector<unsigned char>& bytes, unsigned index)
{
    // The index counts words, not bytes. For the bytes 12 34 56 78 (hex), index 1 gives offset 2
    // and the result 0x5678; index 2 would need six bytes and throws. A single trailing byte
    // cannot be read this way.
    const std::size_t offset = 2 * static_cast<std::size_t>(index);
    if (bytes.empty() || bytes.size() < offset + 2)
        throw Poco::Exception("Buffer Overrun");
    return static_cast<uint16_t>((bytes[offset] << 8) | bytes[offset + 1]);
}

uint8_t getByteAt(const std::vector<unsigned char>& bytes, unsigned index)
{
    // Here the index counts bytes: with four bytes, 3 is the last valid index and 4 throws.
    if (bytes.empty() || index >= bytes.size())
        throw Poco::Exception("Buffer Overrun");
    return bytes[index];
}

bool hasAllBits(unsigned value, unsigned mask)
{
    // Value 0x0D contains all of mask 0x05, but of mask 0x06 only 0x04, so that gives false.
    // Without the first test a mask of 0 would match every value.
    return mask != 0 && (value & mask) == mask;
}

} // namespace access
} // namespace lumora
