/*
 * Passes interface data requests on to the implementation for the current protocol. setProtocol
 * builds that object and replace swaps it in under the mutex. The read and write methods first log
 * their call, then fetch a share of the object through management() and call it with the mutex
 * already released, so a slow exchange with the interface does not hold up a protocol change.
 * Until an implementation is installed, and again after protocol 16, management() throws, so the
 * log line appears even for a call that never reaches the interface.
 */
#include "access/ldm/LocalDeviceManager.h"

#include "access/core/AccessException.h"
#include "access/ldm/LocalDeviceManagementEmi1.h"
#include "access/ldm/LocalDeviceManagementEmi2.h"
#include "access/ldm/LocalDeviceManagementEmiC.h"
#include "knx/KnxTexts.h"
#include "utility/ValueText.h"

#include <Poco/Format.h>
#include <Poco/Logger.h>

namespace lumora {
namespace access {

namespace {

Poco::Logger& logger()
{
    // The static reference makes the lookup by name in Poco's logger registry happen once; later
    // calls reuse it.
    static Poco::Logger& instance = Poco::Logger::get("knx.access.LocalDeviceManager");
    return instance;
}

void logText(const std::string& text)
{
    if (logger().information())
        logger().information(text);
}

// Builds the text only when information messages are admitted.
template <typename... Args>
void logFormat(const std::string& format, Args... args)
{
    // The test saves only the Poco::format call: arguments such as toHexString(address) are
    // evaluated by the caller beforehand. Poco::format matches each argument's type to its
    // specifier, which is why callers widen uint8_t and uint16_t to unsigned for %u and %X.
    if (logger().information())
        logger().information(Poco::format(format, args...));
}

} // namespace

LocalDeviceManager::LocalDeviceManager(KnxPort* port) :
    _pPort(port)
{
}

LocalDeviceManager::~LocalDeviceManager() = default;

// Builds the new implementation before replace takes the mutex. If construction throws, the
// previous implementation stays in place.
void LocalDeviceManager::setProtocol(uint32_t protocol)
{
    std::shared_ptr<LocalDeviceManagement> management;
    switch (protocol)
    {
    case 1:
        management = std::make_shared<LocalDeviceManagementEmi1>(_pPort);
        break;
    case 2:
        management = std::make_shared<LocalDeviceManagementEmi2>(_pPort);
        break;
    case 4:
        management = std::make_shared<LocalDeviceManagementEmiC>(_pPort);
        break;
    // Leaves the pointer empty, so replace installs nothing and the next operation ends in
    // ProtocolNotSetException.
    case 16:
        break;
    default:
        if (logger().critical())
            logger().critical(Poco::format("setProtocol, invalid protocol (%u)", protocol));
        // Drops the old implementation before throwing, so that after a refused protocol later
        // calls fail instead of still speaking the previous one.
        replace(nullptr);
        throw UnsupportedProtocolException(Poco::format(", protocol (%u)", protocol), 0x1004);
    }
    replace(std::move(management));
}

void LocalDeviceManager::replace(std::shared_ptr<LocalDeviceManagement> management)
{
    // The old implementation goes when its last running call has ended, on
    // that call's thread; never while a call waits inside it.
    std::lock_guard<std::mutex> lock(_mutex);
    // After the swap the parameter holds the old implementation. Parameters outlive the local
    // lock, so if this was the last share, its destructor runs with the mutex released.
    _management.swap(management);
}

std::shared_ptr<LocalDeviceManagement> LocalDeviceManager::management() const
{
    std::shared_ptr<LocalDeviceManagement> current;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // Only the copy needs the lock; the empty check and the caller's use work on this private
        // share.
        current = _management;
    }
    if (!current)
        throw ProtocolNotSetException("Set a valid protocol, before call the local device manager.", 0x1025);
    return current;
}

void LocalDeviceManager::readAdditionalIndividualAddresses(std::vector<uint16_t>& addresses)
{
    logText("readAdditionalIndividualAddresses");
    // The temporary share lives until the end of this statement, which keeps the implementation
    // alive for the whole call even if setProtocol swaps it meanwhile. The other forwarding
    // methods rely on the same rule.
    management()->readAdditionalIndividualAddresses(addresses);
}

void LocalDeviceManager::readDeviceName(std::string& name)
{
    logText("readDeviceName");
    management()->readDeviceName(name);
}

uint16_t LocalDeviceManager::readIndividualAddress()
{
    logText("readIndividualAddress");
    return management()->readIndividualAddress();
}

uint16_t LocalDeviceManager::readIndividualAddressKnxNetIp()
{
    logText("readIndividualAddressKnxNetIp");
    return management()->readIndividualAddressKnxNetIp();
}

uint32_t LocalDeviceManager::readLayer()
{
    logText("readLayer");
    return management()->readLayer();
}

uint16_t LocalDeviceManager::readManufacturerId()
{
    logText("readManufacturerId");
    // The result is held in a local so that the "done" line is logged only after a successful
    // read; an exception skips it.
    const uint16_t id = management()->readManufacturerId();
    logText("... readManufacturerId done");
    return id;
}

uint16_t LocalDeviceManager::readMaskVersion()
{
    logText("readMaskVersion");
    return management()->readMaskVersion();
}

uint16_t LocalDeviceManager::readMaxApduLength()
{
    logText("readMaxApduLength");
    return management()->readMaxApduLength();
}

uint16_t LocalDeviceManager::readMediaTypes()
{
    logText("readMediaTypes");
    return management()->readMediaTypes();
}

uint16_t LocalDeviceManager::readPlDomainAddress()
{
    logText("readPlDomainAddress");
    return management()->readPlDomainAddress();
}

bool LocalDeviceManager::readProgrammingMode()
{
    logText("readProgrammingMode");
    return management()->readProgrammingMode();
}

void LocalDeviceManager::readRfDomainAddress(std::vector<uint8_t>& address)
{
    logText("readRfDomainAddress");
    management()->readRfDomainAddress(address);
}

void LocalDeviceManager::readSerialNumber(std::vector<uint8_t>& serialNumber)
{
    logText("readSerialNumber");
    management()->readSerialNumber(serialNumber);
}

uint32_t LocalDeviceManager::readSupportedLayers()
{
    logText("readSupportedLayers");
    return management()->readSupportedLayers();
}

void LocalDeviceManager::writeAdditionalIndividualAddress(unsigned index, uint16_t address)
{
    // For index 2 and address 0x1101 this logs "writeAdditionalIndividualAddress(index=2,
    // address=0x1101)".
    logFormat("writeAdditionalIndividualAddress(index=%u, address=0x%X)", index, static_cast<unsigned>(address));
    management()->writeAdditionalIndividualAddress(index, address);
}

void LocalDeviceManager::writeAdditionalIndividualAddresses(const std::vector<uint16_t>& addresses)
{
    logText("writeAdditionalIndividualAddresses");
    management()->writeAdditionalIndividualAddresses(addresses);
}

void LocalDeviceManager::writeAddressTableLength(uint8_t length)
{
    logFormat("writeAddressTableLength (%u)", static_cast<unsigned>(length));
    management()->writeAddressTableLength(length);
}

void LocalDeviceManager::writeDeviceName(const std::string& name)
{
    logFormat("writeDeviceName (%s)", name);
    management()->writeDeviceName(name);
}

void LocalDeviceManager::writeErrorFlags(uint8_t flags)
{
    // %X has no width here, so flags of 10 appear as 0xA without a leading zero.
    logFormat("writeErrorFlags (0x%X)", static_cast<unsigned>(flags));
    management()->writeErrorFlags(flags);
}

void LocalDeviceManager::writeIndividualAddress(uint16_t address)
{
    logFormat("writeIndividualAddress (0x%X)", static_cast<unsigned>(address));
    management()->writeIndividualAddress(address);
}

void LocalDeviceManager::writeIndividualAddressKnxNetIp(uint16_t address)
{
    logFormat("writeIndividualAddressKnxNetIp (0x%X)", static_cast<unsigned>(address));
    management()->writeIndividualAddressKnxNetIp(address);
}

uint32_t LocalDeviceManager::writeLayer(uint32_t layer)
{
    // The layer is logged as number and name; the name is looked up even when information messages
    // are off.
    logFormat("writeLayer (%u = %s)", static_cast<unsigned>(layer), knx::getLayerName(layer));
    return management()->writeLayer(layer);
}

void LocalDeviceManager::writeManufacturerId(uint16_t id)
{
    logFormat("writeManufacturerId (0x%X)", static_cast<unsigned>(id));
    management()->writeManufacturerId(id);
}

void LocalDeviceManager::writePlDomainAddress(uint16_t address)
{
    logFormat("writePlDomainAddress (0x%X)", static_cast<unsigned>(address));
    management()->writePlDomainAddress(address);
}

void LocalDeviceManager::writeProgrammingMode(bool on)
{
    // %b prints a bool as 1 or 0, so switching on logs "writeProgrammingMode (1)".
    logFormat("writeProgrammingMode (%b)", on);
    management()->writeProgrammingMode(on);
}

void LocalDeviceManager::writeRfDomainAddress(const std::vector<uint8_t>& address)
{
    // The hex text is built before logFormat tests the log level, so its cost arises on each call.
    logFormat("writeRfDomainAddress (%s)", utility::toHexString(address));
    management()->writeRfDomainAddress(address);
}

void LocalDeviceManager::writeSerialNumber(const std::vector<uint8_t>& serialNumber)
{
    logFormat("writeSerialNumber (%s)", utility::toHexString(serialNumber));
    management()->writeSerialNumber(serialNumber);
}

} // namespace access
} // namespace lumora
