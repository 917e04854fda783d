#ifndef Lumora_Access_LocalDeviceManager_INCLUDED
#define Lumora_Access_LocalDeviceManager_INCLUDED

#include "access/ldm/LocalDeviceManagement.h"

#include <memory>
#include <mutex>

namespace lumora {
namespace access {

/// The only road by which a KNX port reads and writes the data of its
/// interface. It knows no protocol: setProtocol picks the implementation
/// (EMI1, EMI2 or cEMI), and every operation logs its name on
/// "knx.access.LocalDeviceManager" (information), checks that an
/// implementation exists (ProtocolNotSetException, 0x1025) and forwards the
/// call unchanged; exceptions of the implementation pass through.
///
/// Runs on the caller's thread. setProtocol may run while another thread
/// uses the manager: a running call keeps the implementation it started
/// with alive until it returns (the re-initialisation thread waits inside
/// one for up to a second); later calls get the new one.
class LocalDeviceManager
{
public:
    /// port: not owned; the port holds the manager as a member.
    explicit LocalDeviceManager(KnxPort* port);
    virtual ~LocalDeviceManager();

    LocalDeviceManager(const LocalDeviceManager&) = delete;
    LocalDeviceManager& operator=(const LocalDeviceManager&) = delete;

    /// 1 EMI1, 2 EMI2, 4 cEMI: a new implementation; 16: none. Any other
    /// value: critical log, none, UnsupportedProtocolException ", protocol
    /// (%u)" (0x1004). Exchanges no message with the interface.
    void setProtocol(uint32_t protocol);

    void readAdditionalIndividualAddresses(std::vector<uint16_t>& addresses);
    void readDeviceName(std::string& name);
    uint16_t readIndividualAddress();
    uint16_t readIndividualAddressKnxNetIp();
    uint32_t readLayer();
    uint16_t readManufacturerId();
    uint16_t readMaskVersion();
    uint16_t readMaxApduLength();
    uint16_t readMediaTypes();
    uint16_t readPlDomainAddress();
    bool readProgrammingMode();
    void readRfDomainAddress(std::vector<uint8_t>& address);
    void readSerialNumber(std::vector<uint8_t>& serialNumber);
    uint32_t readSupportedLayers();
    void writeAdditionalIndividualAddress(unsigned index, uint16_t address);
    void writeAdditionalIndividualAddresses(const std::vector<uint16_t>& addresses);
    void writeAddressTableLength(uint8_t length);
    void writeDeviceName(const std::string& name);
    void writeErrorFlags(uint8_t flags);
    void writeIndividualAddress(uint16_t address);
    void writeIndividualAddressKnxNetIp(uint16_t address);
    uint32_t writeLayer(uint32_t layer);
    void writeManufacturerId(uint16_t id);
    void writePlDomainAddress(uint16_t address);
    void writeProgrammingMode(bool on);
    void writeRfDomainAddress(const std::vector<uint8_t>& address);
    void writeSerialNumber(const std::vector<uint8_t>& serialNumber);

private:
    /// A share of the current implementation, or ProtocolNotSetException.
    std::shared_ptr<LocalDeviceManagement> management() const;
    void replace(std::shared_ptr<LocalDeviceManagement> management);

    KnxPort* _pPort;
    mutable std::mutex _mutex;  // guards _management (the pointer, not the calls)
    std::shared_ptr<LocalDeviceManagement> _management;
};

} // namespace access
} // namespace lumora

#endif
