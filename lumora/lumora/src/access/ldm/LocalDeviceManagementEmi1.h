#ifndef Lumora_Access_LocalDeviceManagementEmi1_INCLUDED
#define Lumora_Access_LocalDeviceManagementEmi1_INCLUDED

#include "access/ldm/LocalDeviceManagement.h"

#include <memory>

namespace lumora {
namespace access {

class KnxPacket;

/// Local device management of an interface whose active protocol is EMI1:
/// every datum is a location in the memory of the interface's own system 1
/// device, read with PC_GetValue and written with PC_SetValue, each write
/// verified by reading back. The layer is the system state byte (one retry
/// after 50 ms). Requests are cEMI PC_Value telegrams; the port converts
/// them to EMI1 and the answers back. Runs on the caller's thread and
/// blocks it while it waits (1000 ms per answer). Log texts go to
/// "knx.access.LocalDeviceManagementEmi1".
class LocalDeviceManagementEmi1 : public LocalDeviceManagement
{
public:
    static constexpr long ANSWER_TIMEOUT_MS = 1000;
    static constexpr long LAYER_RETRY_PAUSE_MS = 50;

    explicit LocalDeviceManagementEmi1(KnxPort* port);
    ~LocalDeviceManagementEmi1() override;

    /// System state byte at 0x0060, verified; one retry. UnsupportedLayerException
    /// (0x1005) for a layer without a system state.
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
    void writeDeviceName(const std::string& name) override;
    void readDeviceName(std::string& name) override;
    void writeProgrammingMode(bool on) override;
    bool readProgrammingMode() override;
    /// One byte only: WriteLocalDeviceMgmtException for 256 or more.
    void writeManufacturerId(uint16_t id) override;
    uint16_t readManufacturerId() override;

private:
    /// PC_GetValue: out receives exactly length bytes at address; Poco::TimeoutException
    /// without answer, InvalidTelegramException (0x1016) for another address or length.
    void readMemory(uint16_t address, uint8_t length, std::vector<uint8_t>& out);
    /// PC_SetValue; no answer is awaited.
    void writeMemory(uint16_t address, const std::vector<uint8_t>& bytes);
    std::shared_ptr<KnxPacket> createGetValueReq(uint16_t address, uint8_t length);
    uint16_t readWord(uint16_t address);
    uint8_t readByte(uint16_t address);
};

} // namespace access
} // namespace lumora

#endif
