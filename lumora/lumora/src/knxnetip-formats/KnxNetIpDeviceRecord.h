#ifndef Lumora_KnxnetipFormats_KnxNetIpDeviceRecord_INCLUDED
#define Lumora_KnxnetipFormats_KnxNetIpDeviceRecord_INCLUDED

#include "knxnetip-formats/Ipv4Address.h"
#include "knxnetip-formats/ServiceFamilyVersion.h"
#include "knx/SixByteArray.h"

#include <Poco/Nullable.h>

#include <string>
#include <vector>

namespace lumora {
namespace knx {
class DeviceInformationDIB;
}
namespace access {

/// One tunnelling slot of a tunnelling information block: individual
/// address and the slot status word (usable, authorised, free flags).
class TunnelingSlotInfo
{
public:
    TunnelingSlotInfo(uint16_t individualAddress, uint16_t status) :
        _individualAddress(individualAddress),
        _status(status)
    {
    }
    uint16_t getIndividualAddress() const { return _individualAddress; }
    uint16_t getStatus() const { return _status; }

private:
    uint16_t _individualAddress;
    uint16_t _status;
};

/// What the program knows about one KNXnet/IP device: where it answers,
/// which device it is, which service families it offers and its tunnelling
/// slots. Made by the device search and refined by the description client;
/// a plain value copied member by member, owned by whoever holds it.
/// Optional fields tell a value the device did not report from any value.
class KnxNetIpDeviceRecord
{
public:
    using Services = std::vector<ServiceFamilyVersion>;

    /// Addresses, serial number and MAC zero, numbers 0, lists empty,
    /// optional fields absent.
    KnxNetIpDeviceRecord();

    const Ipv4Address& getNetworkInterface() const { return _networkInterface; }
    void setNetworkInterface(const Ipv4Address& value) { _networkInterface = value; }
    const Ipv4Address& getIpAddress() const { return _ipAddress; }
    void setIpAddress(const Ipv4Address& value) { _ipAddress = value; }
    uint16_t getPort() const { return _port; }
    void setPort(uint16_t value) { _port = value; }
    uint8_t getMedium() const { return _medium; }
    void setMedium(uint8_t value) { _medium = value; }
    uint8_t getDeviceStatus() const { return _deviceStatus; }
    void setDeviceStatus(uint8_t value) { _deviceStatus = value; }
    uint16_t getIndividualAddress() const { return _individualAddress; }
    void setIndividualAddress(uint16_t value) { _individualAddress = value; }
    uint16_t getProjectInstallationId() const { return _projectInstallationId; }
    void setProjectInstallationId(uint16_t value) { _projectInstallationId = value; }
    const knx::SixByteArray& getSerialNumber() const { return _serialNumber; }
    void setSerialNumber(const knx::SixByteArray& value) { _serialNumber = value; }
    const Ipv4Address& getMulticastAddress() const { return _multicastAddress; }
    void setMulticastAddress(const Ipv4Address& value) { _multicastAddress = value; }
    const knx::SixByteArray& getMacAddress() const { return _macAddress; }
    void setMacAddress(const knx::SixByteArray& value) { _macAddress = value; }
    /// UTF-8.
    const std::string& getFriendlyName() const { return _friendlyName; }
    void setFriendlyName(const std::string& value) { _friendlyName = value; }
    const Services& getSupportedServices() const { return _supportedServices; }
    void setSupportedServices(const Services& value) { _supportedServices = value; }
    const Services& getManufacturerServices() const { return _manufacturerServices; }
    void setManufacturerServices(const Services& value) { _manufacturerServices = value; }
    const Services& getSecureServices() const { return _secureServices; }
    void setSecureServices(const Services& value) { _secureServices = value; }
    const Poco::Nullable<uint8_t>& getMediumStatus() const { return _mediumStatus; }
    void setMediumStatus(uint8_t value) { _mediumStatus = value; }
    const Poco::Nullable<uint16_t>& getMaxLocalApduLength() const { return _maxLocalApduLength; }
    void setMaxLocalApduLength(uint16_t value) { _maxLocalApduLength = value; }
    const Poco::Nullable<uint16_t>& getTunnelingMaxApduLength() const { return _tunnelingMaxApduLength; }
    void setTunnelingMaxApduLength(uint16_t value) { _tunnelingMaxApduLength = value; }
    const Poco::Nullable<uint16_t>& getMaskVersion() const { return _maskVersion; }
    void setMaskVersion(uint16_t value) { _maskVersion = value; }
    const std::vector<TunnelingSlotInfo>& getTunnelingSlots() const { return _tunnelingSlots; }
    void setTunnelingSlots(const std::vector<TunnelingSlotInfo>& value) { _tunnelingSlots = value; }

    /// Copies medium, device status, individual address, project-installation
    /// id, serial number, multicast address, MAC address and the friendly name
    /// (UTF-8) of the block; nothing else.
    void setDeviceInformation(const knx::DeviceInformationDIB& block);
    /// Bit 0 of the device status.
    bool isProgrammingMode() const { return (_deviceStatus & 0x01) != 0; }
    /// Whether the supported services list the family.
    bool hasService(uint8_t family) const;
    /// Whether the secured services list the family.
    bool hasSecureService(uint8_t family) const;
    /// Version of the first supported entry of the family; Poco::Exception
    /// "Service not supported" when there is none.
    uint8_t getServiceVersion(uint8_t family) const;

private:
    Ipv4Address _networkInterface;
    Ipv4Address _ipAddress;
    uint16_t _port;
    uint8_t _medium;
    uint8_t _deviceStatus;
    uint16_t _individualAddress;
    uint16_t _projectInstallationId;
    knx::SixByteArray _serialNumber;
    Ipv4Address _multicastAddress;
    knx::SixByteArray _macAddress;
    std::string _friendlyName;
    Services _supportedServices;
    Services _manufacturerServices;
    Services _secureServices;
    Poco::Nullable<uint8_t> _mediumStatus;
    Poco::Nullable<uint16_t> _maxLocalApduLength;
    Poco::Nullable<uint16_t> _tunnelingMaxApduLength;
    Poco::Nullable<uint16_t> _maskVersion;
    std::vector<TunnelingSlotInfo> _tunnelingSlots;
};

} // namespace access
} // namespace lumora

#endif
