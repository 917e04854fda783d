#ifndef Lumora_KnxnetipFormats_DescriptionBlocks_INCLUDED
#define Lumora_KnxnetipFormats_DescriptionBlocks_INCLUDED

// Description information blocks of a search response:
//
// DeviceInformationDIB   DEVICE_INFO (type 0x01), always read as 54 bytes:
//   length, type, medium, device status, individual address, project-
//   installation id, serial number (6), multicast address (4), MAC (6),
//   friendly name (30, zero-filled). Always valid.
// SupportedServicesDIB   SUPP_SVC_FAMILIES (type 0x02): length, type, then
//   (family id, version) pairs; valid when the type is 2 and the length is
//   2 + 2 per entry.
// StringFormatter<N>     N bytes of text up to the first zero byte.

#include "knx/ByteFormatter.h"
#include "knx/Formatter.h"
#include "knx/SerialNumberFormatter.h"
#include "knx/WordFormatter.h"
#include "knxnetip-formats/Hpai.h"
#include "knxnetip-formats/ServiceFamilyVersion.h"

#include <algorithm>
#include <string>
#include <vector>

namespace lumora {
namespace knx {

enum DescriptionType : uint8_t
{
    DEVICE_INFO = 0x01,
    SUPP_SVC_FAMILIES = 0x02,
    MFR_DATA = 0xFE
};

/// A text field of exactly N bytes. Reading takes N bytes and keeps those
/// before the first zero; writing puts at most N - 1 text bytes and zero fills
/// up to N. Always valid.
template <int N>
class StringFormatter : public AbstractFormatter
{
public:
    int size() const override { return N; }
    bool isValid() const override { return true; }
    int read(const Buffer& buffer) override
    {
        const uint8_t* bytes = buffer.getRange(0, N);
        const uint8_t* end = std::find(bytes, bytes + N, 0);
        text.assign(bytes, end);
        return N;
    }
    int write(Buffer& buffer) override
    {
        std::vector<uint8_t> bytes(N, 0);
        std::copy_n(text.begin(), std::min<size_t>(text.size(), N), bytes.begin());
        bytes[N - 1] = 0;
        buffer.check(N - 1);
        buffer.setRange(0, bytes.data(), N);
        return N;
    }

    std::string text;
};

class DeviceInformationDIB : public Formatter
{
public:
    enum { SIZE = 54 };

    DeviceInformationDIB();
    ~DeviceInformationDIB() override;
    /// Structure length 54, type 1; the other fields stay.
    void reset() override;

    uint8_t getMedium() const { return _medium.value; }
    void setMedium(uint8_t medium) { _medium.value = medium; }
    uint8_t getDeviceStatus() const { return _deviceStatus.value; }
    void setDeviceStatus(uint8_t status) { _deviceStatus.value = status; }
    uint16_t getIndividualAddress() const { return _individualAddress.value; }
    void setIndividualAddress(uint16_t address) { _individualAddress.value = address; }
    uint16_t getProjectInstallationId() const { return _projectInstallationId.value; }
    void setProjectInstallationId(uint16_t id) { _projectInstallationId.value = id; }
    const SixByteArray& getSerialNumber() const { return _serialNumber.value; }
    void setSerialNumber(const SixByteArray& serial) { _serialNumber.value = serial; }
    const access::Ipv4Address& getMulticastAddress() const { return _multicastAddress.getAddress(); }
    void setMulticastAddress(const access::Ipv4Address& address) { _multicastAddress.setAddress(address); }
    const SixByteArray& getMacAddress() const { return _macAddress.value; }
    void setMacAddress(const SixByteArray& mac) { _macAddress.value = mac; }
    /// The name bytes (ISO 8859-1) as UTF-8; "?" for what cannot be converted.
    std::string getFriendlyName() const;
    /// The raw name bytes (ISO 8859-1).
    void setFriendlyName(const std::string& latin1) { _friendlyName.text = latin1; }

private:
    ByteFormatter _length;
    ByteFormatter _type;
    ByteFormatter _medium;
    ByteFormatter _deviceStatus;
    WordFormatter _individualAddress;
    WordFormatter _projectInstallationId;
    SerialNumberFormatter _serialNumber;
    IpAddressFormatter _multicastAddress;
    MacAddressFormatter _macAddress;
    StringFormatter<30> _friendlyName;
};

class SupportedServicesDIB : public AbstractFormatter
{
public:
    SupportedServicesDIB();
    ~SupportedServicesDIB() override;
    /// 2 + 2 per entry.
    int size() const override;
    bool isValid() const override;
    /// Empty list, length 2, type 2.
    void reset() override;
    /// Structure length := size.
    void beforeWrite() override;
    /// Takes (length - 2) / 2 entries, whatever length and type say.
    int read(const Buffer& buffer) override;
    int write(Buffer& buffer) override;

    std::vector<access::ServiceFamilyVersion>& getServices() { return _services; }
    const std::vector<access::ServiceFamilyVersion>& getServices() const { return _services; }
    uint8_t getStructureLength() const { return _length; }

private:
    uint8_t _length;
    uint8_t _type;
    std::vector<access::ServiceFamilyVersion> _services;
};

} // namespace knx
} // namespace lumora

#endif
