#ifndef Lumora_Access_LocalDeviceManagement_INCLUDED
#define Lumora_Access_LocalDeviceManagement_INCLUDED

#include <cstdint>
#include <string>
#include <vector>

namespace lumora {
namespace access {

class KnxPort;

/// Reads and writes the data of a KNX interface itself in one interface
/// protocol (EMI1, EMI2, cEMI). Implementations send their requests through
/// the port and wait for the answer on a temporary receive queue registered
/// on the port before the send; they hold no lock and start no thread, and
/// block the caller's thread while they wait.
///
/// An operation that an implementation does not support keeps the default
/// here: UnsupportedLocalDeviceMgmtPropertyException (0x1007) naming it.
/// Writes are verified by reading back; a difference throws
/// WriteLocalDeviceMgmtException (0x1008) "... was not written".
class LocalDeviceManagement
{
public:
    /// port: not owned; the port owns the manager that holds this object.
    explicit LocalDeviceManagement(KnxPort* port);
    virtual ~LocalDeviceManagement();

    LocalDeviceManagement(const LocalDeviceManagement&) = delete;
    LocalDeviceManagement& operator=(const LocalDeviceManagement&) = delete;

    /// Does nothing here.
    virtual void restart();
    /// The layer now active.
    virtual uint32_t writeLayer(uint32_t layer);
    virtual uint32_t readLayer();
    virtual uint32_t readSupportedLayers();
    virtual uint16_t readMaskVersion();
    virtual uint16_t readMediaTypes();
    virtual void writeIndividualAddress(uint16_t address);
    virtual uint16_t readIndividualAddress();
    virtual void writePlDomainAddress(uint16_t address);
    virtual uint16_t readPlDomainAddress();
    virtual void writeRfDomainAddress(const std::vector<uint8_t>& address);
    virtual void readRfDomainAddress(std::vector<uint8_t>& address);
    virtual void writeSerialNumber(const std::vector<uint8_t>& serialNumber);
    virtual void readSerialNumber(std::vector<uint8_t>& serialNumber);
    virtual void writeErrorFlags(uint8_t flags);
    virtual uint8_t readErrorFlags();
    virtual void writeAddressTableLength(uint8_t length);
    virtual uint8_t readAddressTableLength();
    virtual void writeIndividualAddressKnxNetIp(uint16_t address);
    virtual uint16_t readIndividualAddressKnxNetIp();
    virtual void writeAdditionalIndividualAddresses(const std::vector<uint16_t>& addresses);
    /// Appends to addresses.
    virtual void readAdditionalIndividualAddresses(std::vector<uint16_t>& addresses);
    /// index counted from 0.
    virtual void writeAdditionalIndividualAddress(unsigned index, uint16_t address);
    virtual void readMacAddress(std::vector<uint8_t>& address);
    virtual void writeDeviceName(const std::string& name);
    virtual void readDeviceName(std::string& name);
    virtual void writeProgrammingMode(bool on);
    virtual bool readProgrammingMode();
    virtual void writeManufacturerId(uint16_t id);
    virtual uint16_t readManufacturerId();
    /// 15 here.
    virtual uint16_t readMaxApduLength();

protected:
    KnxPort* getPort() const { return _pPort; }

    /// Read back through the named read of this object; the value read when
    /// it equals the value written, else WriteLocalDeviceMgmtException with
    /// message (code 0x1008). Exceptions of the read pass unchanged.
    uint32_t verifyLayer(uint32_t layer, const std::string& message);
    uint16_t verifyIndividualAddress(uint16_t address, const std::string& message);
    uint16_t verifyPlDomainAddress(uint16_t address, const std::string& message);
    uint8_t verifyErrorFlags(uint8_t flags, const std::string& message);
    uint8_t verifyAddressTableLength(uint8_t length, const std::string& message);
    uint16_t verifyManufacturerId(uint16_t id, const std::string& message);
    uint16_t verifyIndividualAddressKnxNetIp(uint16_t address, const std::string& message);
    std::vector<uint8_t> verifyRfDomainAddress(const std::vector<uint8_t>& address, const std::string& message);
    std::vector<uint8_t> verifySerialNumber(const std::vector<uint8_t>& serialNumber, const std::string& message);
    std::vector<uint16_t> verifyAdditionalIndividualAddresses(const std::vector<uint16_t>& addresses,
        const std::string& message);
    std::string verifyDeviceName(const std::string& name, const std::string& message);

    /// UnsupportedLocalDeviceMgmtPropertyException with text (0x1007).
    [[noreturn]] static void unsupported(const std::string& text);

private:
    KnxPort* _pPort;
};

} // namespace access
} // namespace lumora

#endif
