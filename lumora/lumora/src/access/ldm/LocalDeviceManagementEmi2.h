#ifndef Lumora_Access_LocalDeviceManagementEmi2_INCLUDED
#define Lumora_Access_LocalDeviceManagementEmi2_INCLUDED

#include "access/ldm/LocalDeviceManagement.h"

#include <functional>
#include <memory>
#include <string>

namespace lumora {
namespace connector {
class ScopedQueueConnectorRxQueue;
}
namespace knx {
class BaseTelegramFormatter;
namespace emi2 {
class Abstract_A_PDU;
}
}
namespace access {

class KnxPacket;

/// Local device management of an interface whose active protocol is EMI2:
/// it talks to the interface's own device over a local transport
/// connection (T_Connect, T_Data_Connected, T_Disconnect) with memory,
/// property value, device descriptor and restart services; memory writes
/// are framed by load-state changes of the address table object (index 1);
/// the layer is switched with PEI_Switch.req.
///
/// Every connection ends with a best-effort T_Disconnect, after a failure
/// too, so the interface never stays connected or loading. Negative answers
/// are errors: a memory or property read without data throws
/// InvalidTelegramException (0x1016), a property write without elements
/// WriteLocalDeviceMgmtException (0x1008). Runs on the caller's thread and
/// blocks it while it waits (1000 ms per answer). Log texts go to
/// "knx.access.LocalDeviceManagementEmi2".
class LocalDeviceManagementEmi2 : public LocalDeviceManagement
{
public:
    /// Timeout of every answer.
    static constexpr long ANSWER_TIMEOUT_MS = 1000;
    /// How long a confirmed restart waits for the interface's reset indication.
    static constexpr long RESET_TIMEOUT_MS = 5500;

    explicit LocalDeviceManagementEmi2(KnxPort* port);
    ~LocalDeviceManagementEmi2() override;

    /// A_Restart; waits for the interface's (converted) reset indication
    /// when the restart was confirmed. Never sends T_Disconnect.
    void restart() override;
    /// Test hook: the reset indication wait of the next restarts (default
    /// RESET_TIMEOUT_MS), so that a test can tell an end on the indication
    /// from an end at the bound. Set it before a restart, not during one.
    void setResetTimeout(long ms) { _resetTimeoutMs = ms; }
    /// PEI_Switch.req for link layer (1) or bus monitor (2), then
    /// PEI_Identify; UnsupportedLayerException (0x1005) for any other.
    uint32_t writeLayer(uint32_t layer) override;
    uint32_t readLayer() override;
    uint32_t readSupportedLayers() override;
    /// A_DeviceDescriptor_Read type 0.
    uint16_t readMaskVersion() override;
    uint16_t readMediaTypes() override;
    /// Memory at the mask version's individual address location.
    void writeIndividualAddress(uint16_t address) override;
    uint16_t readIndividualAddress() override;
    void writePlDomainAddress(uint16_t address) override;
    uint16_t readPlDomainAddress() override;
    void writeRfDomainAddress(const std::vector<uint8_t>& address) override;
    void readRfDomainAddress(std::vector<uint8_t>& address) override;
    /// Property 11 of object 0; the write is not read back.
    void writeSerialNumber(const std::vector<uint8_t>& serialNumber) override;
    void readSerialNumber(std::vector<uint8_t>& serialNumber) override;
    void writeErrorFlags(uint8_t flags) override;
    uint8_t readErrorFlags() override;
    /// Memory at the mask version's address table length location.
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
    /// Property 12 of object 0, 2 bytes; the write is not read back.
    void writeManufacturerId(uint16_t id) override;
    uint16_t readManufacturerId() override;

private:
    using Pdu = std::shared_ptr<knx::emi2::Abstract_A_PDU>;

    void connect();
    void sendDataConnected(const Pdu& pdu);
    void disconnect();
    /// connect, body, disconnect; after a failure of connect or body a
    /// best-effort disconnect, then the failure is thrown on.
    void inConnection(const std::function<void()>& body);
    void sendTelegram(knx::BaseTelegramFormatter& telegram);
    std::shared_ptr<KnxPacket> waitTelegram(knx::BaseTelegramFormatter& telegram, const std::string& name,
                                            connector::ScopedQueueConnectorRxQueue& queue, long timeoutMs);
    void waitDataConnectedInd(connector::ScopedQueueConnectorRxQueue& queue, const Pdu& response);
    void readMemory(uint16_t address, uint8_t size, std::vector<uint8_t>& out);
    void writeMemory(uint16_t address, const std::vector<uint8_t>& bytes, uint8_t objectIndex);
    void readProperty(uint8_t objectIndex, uint8_t propertyId, std::vector<uint8_t>& out);
    void writeProperty(uint8_t objectIndex, uint8_t propertyId, const std::vector<uint8_t>& bytes);
    void setLoadState(uint8_t objectIndex, uint8_t loadEvent, uint8_t expectedState);

    long _resetTimeoutMs = RESET_TIMEOUT_MS;
};

} // namespace access
} // namespace lumora

#endif
