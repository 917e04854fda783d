#ifndef Lumora_Access_LocalDeviceManagementEmiC_INCLUDED
#define Lumora_Access_LocalDeviceManagementEmiC_INCLUDED

#include "access/core/KnxPacket.h"
#include "access/ldm/LocalDeviceManagement.h"

namespace lumora {
namespace connector {
class ScopedQueueConnectorRxQueue;
}
namespace access {

/// Local device management of a cEMI interface: every datum is a property
/// of one of the interface's own interface objects (0 device, 8 cEMI
/// server, 11 KNXnet/IP parameter; instance 1), read with M_PropRead and
/// written with M_PropWrite, each answer awaited for 1000 ms.
///
/// Failures: no M_PropRead.con -> TelegramTimeoutException "M_PropRead.Con";
/// a negative or unfitting one -> InvalidTelegramException "Read local
/// device mgmt failed (ot=%u, pid=%u)..."; no answer to M_PropWrite.req ->
/// TelegramTimeoutException "M_PropWrite.Con"; a negative one ->
/// WriteLocalDeviceMgmtException "Negative response: ..."; a read-back that
/// differs -> WriteLocalDeviceMgmtException "... was not written".
/// Interfaces that answer an M_PropWrite.req with M_PropRead.con or with a
/// telegram of message code 0 are accepted (warning); answers for another
/// object or property are skipped. RF interfaces with mask version 0x20F0
/// keep the RF domain address in PID_DOMAIN_ADDRESS.
class LocalDeviceManagementEmiC : public LocalDeviceManagement
{
public:
    explicit LocalDeviceManagementEmiC(KnxPort* port);
    ~LocalDeviceManagementEmiC() override;

    uint32_t writeLayer(uint32_t layer) override;
    uint32_t readLayer() override;
    uint32_t readSupportedLayers() override;
    uint16_t readMaskVersion() override;
    uint16_t readMediaTypes() override;
    void writeIndividualAddress(uint16_t address) override;
    uint16_t readIndividualAddress() override;
    void writePlDomainAddress(uint16_t address) override;
    uint16_t readPlDomainAddress() override;
    void writeRfDomainAddress(const std::vector<uint8_t>& address) override;
    void readRfDomainAddress(std::vector<uint8_t>& address) override;
    void writeSerialNumber(const std::vector<uint8_t>& serialNumber) override;
    void readSerialNumber(std::vector<uint8_t>& serialNumber) override;
    void writeErrorFlags(uint8_t flags) override;
    uint8_t readErrorFlags() override;
    void writeAddressTableLength(uint8_t length) override;
    uint8_t readAddressTableLength() override;
    void writeIndividualAddressKnxNetIp(uint16_t address) override;
    uint16_t readIndividualAddressKnxNetIp() override;
    void writeAdditionalIndividualAddresses(const std::vector<uint16_t>& addresses) override;
    void readAdditionalIndividualAddresses(std::vector<uint16_t>& addresses) override;
    void writeAdditionalIndividualAddress(unsigned index, uint16_t address) override;
    void readMacAddress(std::vector<uint8_t>& address) override;
    /// A name longer than 30 bytes in Latin-1 is refused before anything is
    /// sent (WriteLocalDeviceMgmtException "... was not written").
    void writeDeviceName(const std::string& name) override;
    void readDeviceName(std::string& name) override;
    void writeProgrammingMode(bool on) override;
    bool readProgrammingMode() override;
    void writeManufacturerId(uint16_t id) override;
    uint16_t readManufacturerId() override;
    uint16_t readMaxApduLength() override;

private:
    using Bytes = std::vector<uint8_t>;

    void readProperty(uint16_t objectType, uint8_t propertyId, uint8_t elementSize, Bytes& out);
    void readPropertyElements(uint16_t objectType, uint8_t propertyId, uint8_t count, uint8_t elementSize,
        uint16_t startIndex, Bytes& out);
    void readPropertyChunked(uint16_t objectType, uint8_t propertyId, uint8_t count, uint8_t elementSize, Bytes& out);
    void writeProperty(uint16_t objectType, uint8_t propertyId, const Bytes& bytes);
    void writePropertyElements(uint16_t objectType, uint8_t propertyId, uint8_t count, uint16_t startIndex,
        const Bytes& bytes);
    void writePropertyChunked(uint16_t objectType, uint8_t propertyId, uint8_t count, uint8_t elementSize,
        const Bytes& bytes);
    uint16_t readWord(uint16_t objectType, uint8_t propertyId);
    uint8_t readByte(uint16_t objectType, uint8_t propertyId);
    KnxPacket::Ptr waitPropWriteCon(connector::ScopedQueueConnectorRxQueue& queue, uint16_t objectType,
        uint8_t propertyId, long timeoutMs);
    uint8_t readProgModeByte();
    bool readRfDomainAddressWorkaround(Bytes& out);
    bool writeRfDomainAddressWorkaround(const Bytes& bytes);
};

/// UTF-8 to Latin-1; characters without a Latin-1 form become '?'.
std::string toLatin1(const std::string& utf8);
/// Latin-1 to UTF-8.
std::string fromLatin1(const std::string& latin1);

} // namespace access
} // namespace lumora

#endif
