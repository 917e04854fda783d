/*
 * Supplies the fallback behaviour shared by the protocol implementations, and the check that a
 * written value has arrived. A default read or write sends nothing and throws through
 * unsupported(); restart() and readMaxApduLength() are the exceptions and return normally. The
 * verify methods call the virtual read of the same datum, so the override of the concrete protocol
 * does the reading, and then pass both values to verified(). A derived class therefore writes
 * first and verifies afterwards, and it needs a working read for each value it wants to verify.
 */
#include "access/ldm/LocalDeviceManagement.h"

#include "access/core/AccessException.h"

namespace lumora {
namespace access {

namespace {

// Compares with the type's own ==, so for vectors and strings the length, the order and each
// element must agree: {1, 2} against {1, 2, 3} throws. The result is returned by value because
// read is often bound to a temporary that ends with the caller's statement.
template <typename T>
T verified(const T& written, const T& read, const std::string& message)
{
    if (!(written == read))
        throw WriteLocalDeviceMgmtException(message, 0x1008);
    return read;
}

} // namespace

LocalDeviceManagement::LocalDeviceManagement(KnxPort* port) :
    _pPort(port)
{
}

LocalDeviceManagement::~LocalDeviceManagement() = default;

// Has to leave by exception on every path. The value-returning defaults below consist of this call
// without a return statement, which is valid just because the function is declared noreturn.
void LocalDeviceManagement::unsupported(const std::string& text)
{
    throw UnsupportedLocalDeviceMgmtPropertyException(text, 0x1007);
}

// A no-op rather than an exception, so a caller can restart an interface without knowing whether
// its protocol has a restart. The EMI1 implementation keeps this version.
void LocalDeviceManagement::restart()
{
}

// From here on the defaults ignore their arguments and throw before touching any output parameter,
// so a caller's vector or string keeps its content.
uint32_t LocalDeviceManagement::writeLayer(uint32_t) { unsupported("Writing the layer is not supported"); }
uint32_t LocalDeviceManagement::readLayer() { unsupported("Reading the layer is not supported"); }
uint32_t LocalDeviceManagement::readSupportedLayers() { unsupported("Reading the supported layers is not supported"); }
uint16_t LocalDeviceManagement::readMaskVersion() { unsupported("Reading the mask version is not supported"); }
uint16_t LocalDeviceManagement::readMediaTypes() { unsupported("Reading the media types is not supported"); }
void LocalDeviceManagement::writeIndividualAddress(uint16_t) { unsupported("Individual address is not supported"); }
uint16_t LocalDeviceManagement::readIndividualAddress() { unsupported("Individual address is not supported"); }
void LocalDeviceManagement::writePlDomainAddress(uint16_t) { unsupported("PL domain address is not supported"); }
uint16_t LocalDeviceManagement::readPlDomainAddress() { unsupported("PL domain address is not supported"); }
void LocalDeviceManagement::writeRfDomainAddress(const std::vector<uint8_t>&)
{
    unsupported("RF domain address is not supported");
}
void LocalDeviceManagement::readRfDomainAddress(std::vector<uint8_t>&) { unsupported("RF domain address is not supported"); }
void LocalDeviceManagement::writeSerialNumber(const std::vector<uint8_t>&) { unsupported("Serial number is not supported"); }
void LocalDeviceManagement::readSerialNumber(std::vector<uint8_t>&) { unsupported("Serial number is not supported"); }
void LocalDeviceManagement::writeErrorFlags(uint8_t) { unsupported("Error flags is not supported"); }
uint8_t LocalDeviceManagement::readErrorFlags() { unsupported("Error flags is not supported"); }
void LocalDeviceManagement::writeAddressTableLength(uint8_t) { unsupported("Address table length is not supported"); }
uint8_t LocalDeviceManagement::readAddressTableLength() { unsupported("Address table length is not supported"); }
void LocalDeviceManagement::writeIndividualAddressKnxNetIp(uint16_t)
{
    unsupported("KNXnet/IP individual address is not supported");
}
uint16_t LocalDeviceManagement::readIndividualAddressKnxNetIp()
{
    unsupported("KNXnet/IP individual address is not supported");
}
void LocalDeviceManagement::writeAdditionalIndividualAddresses(const std::vector<uint16_t>&)
{
    unsupported("Additional individual addresses is not supported");
}
void LocalDeviceManagement::readAdditionalIndividualAddresses(std::vector<uint16_t>&)
{
    unsupported("Additional individual addresses is not supported");
}
void LocalDeviceManagement::writeAdditionalIndividualAddress(unsigned, uint16_t)
{
    unsupported("Additional individual addresses is not supported");
}
void LocalDeviceManagement::readMacAddress(std::vector<uint8_t>&) { unsupported("MAC address is not supported"); }
void LocalDeviceManagement::writeDeviceName(const std::string&) { unsupported("Device name is not supported"); }
void LocalDeviceManagement::readDeviceName(std::string&) { unsupported("Device name is not supported"); }
void LocalDeviceManagement::writeProgrammingMode(bool) { unsupported("Programming mode is not supported"); }
bool LocalDeviceManagement::readProgrammingMode() { unsupported("Programming mode is not supported"); }
void LocalDeviceManagement::writeManufacturerId(uint16_t) { unsupported("Manufacturer id is not supported"); }
uint16_t LocalDeviceManagement::readManufacturerId() { unsupported("Manufacturer id is not supported"); }

// Answers from a constant, without asking the interface, and does not throw as the other default
// reads do. EMI1 keeps this value.
uint16_t LocalDeviceManagement::readMaxApduLength()
{
    return 15;
}

// readLayer() is dispatched virtually. If the concrete class does not support it, the caller gets
// the 0x1007 exception of the read instead of the 0x1008 of a failed comparison.
uint32_t LocalDeviceManagement::verifyLayer(uint32_t layer, const std::string& message)
{
    return verified(layer, readLayer(), message);
}

uint16_t LocalDeviceManagement::verifyIndividualAddress(uint16_t address, const std::string& message)
{
    return verified(address, readIndividualAddress(), message);
}

uint16_t LocalDeviceManagement::verifyPlDomainAddress(uint16_t address, const std::string& message)
{
    return verified(address, readPlDomainAddress(), message);
}

uint8_t LocalDeviceManagement::verifyErrorFlags(uint8_t flags, const std::string& message)
{
    return verified(flags, readErrorFlags(), message);
}

uint8_t LocalDeviceManagement::verifyAddressTableLength(uint8_t length, const std::string& message)
{
    return verified(length, readAddressTableLength(), message);
}

// The value is read once into a local, so the value compared is also the one returned. The masks
// keep all 16 bits; they turn the operands into int, and the explicit template argument brings
// them back to uint16_t.
uint16_t LocalDeviceManagement::verifyManufacturerId(uint16_t id, const std::string& message)
{
    const uint16_t read = readManufacturerId();
    verified<uint16_t>(id & 0xFFFF, read & 0xFFFF, message);
    return read;
}

uint16_t LocalDeviceManagement::verifyIndividualAddressKnxNetIp(uint16_t address, const std::string& message)
{
    return verified(address, readIndividualAddressKnxNetIp(), message);
}

std::vector<uint8_t> LocalDeviceManagement::verifyRfDomainAddress(const std::vector<uint8_t>& address,
    const std::string& message)
{
    // The read fills an output parameter, so an empty local takes the answer and the caller's
    // address stays untouched for the comparison.
    std::vector<uint8_t> read;
    readRfDomainAddress(read);
    return verified(address, read, message);
}

std::vector<uint8_t> LocalDeviceManagement::verifySerialNumber(const std::vector<uint8_t>& serialNumber,
    const std::string& message)
{
    std::vector<uint8_t> read;
    readSerialNumber(read);
    return verified(serialNumber, read, message);
}

std::vector<uint16_t> LocalDeviceManagement::verifyAdditionalIndividualAddresses(
    const std::vector<uint16_t>& addresses, const std::string& message)
{
    // Must start empty, because the read appends: leftover entries would make the comparison fail.
    // Order counts as well, so {0x1101, 0x1102} read back as {0x1102, 0x1101} is reported as not
    // written.
    std::vector<uint16_t> read;
    readAdditionalIndividualAddresses(read);
    return verified(addresses, read, message);
}

// The comparison is exact. A name that comes back shortened or padded counts as not written, even
// if its beginning agrees.
std::string LocalDeviceManagement::verifyDeviceName(const std::string& name, const std::string& message)
{
    std::string read;
    readDeviceName(read);
    return verified(name, read, message);
}

} // namespace access
} // namespace lumora
