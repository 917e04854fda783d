/*
 * Converts two description blocks between wire bytes and members. The device information block
 * registers fixed fields with its Formatter base, while the services block does its own reading
 * and writing because its entry count varies. Reading takes what the bytes say, and isValid judges
 * the result afterwards.
 */
#include "knxnetip-formats/DescriptionBlocks.h"

#include <Poco/Latin1Encoding.h>
#include <Poco/TextConverter.h>
#include <Poco/UTF8Encoding.h>

namespace lumora {
namespace knx {

DeviceInformationDIB::DeviceInformationDIB()
{
    add(&_length);
    add(&_type);
    add(&_medium);
    add(&_deviceStatus);
    add(&_individualAddress);
    add(&_projectInstallationId);
    add(&_serialNumber);
    add(&_multicastAddress);
    add(&_macAddress);
    add(&_friendlyName);
    DeviceInformationDIB::reset();
}

DeviceInformationDIB::~DeviceInformationDIB() = default;

void DeviceInformationDIB::reset()
{
    // The registered fields add up to this: 4 single bytes, 2 words, 6 + 4 + 6 bytes and 30 of
    // name make 54.
    _length.value = SIZE;
    _type.value = DEVICE_INFO;
}

std::string DeviceInformationDIB::getFriendlyName() const
{
    Poco::Latin1Encoding latin1;
    Poco::UTF8Encoding utf8;
    Poco::TextConverter converter(latin1, utf8, '?');
    std::string result;
    converter.convert(_friendlyName.text, result);
    return result;
}

SupportedServicesDIB::SupportedServicesDIB()
{
    SupportedServicesDIB::reset();
}

SupportedServicesDIB::~SupportedServicesDIB() = default;

int SupportedServicesDIB::size() const
{
    return 2 + 2 * static_cast<int>(_services.size());
}

bool SupportedServicesDIB::isValid() const
{
    // An odd length fails here: 7 yields two entries on reading, so size() is 6.
    return _type == SUPP_SVC_FAMILIES && _length == size();
}

void SupportedServicesDIB::reset()
{
    _services.clear();
    _length = static_cast<uint8_t>(size());
    _type = SUPP_SVC_FAMILIES;
}

void SupportedServicesDIB::beforeWrite()
{
    // Callers can change the list through getServices(), and write() emits the stored length as it
    // stands, so it is refreshed first.
    _length = static_cast<uint8_t>(size());
}

int SupportedServicesDIB::read(const Buffer& buffer)
{
    _services.clear();
    _length = buffer.getAt(0);
    _type = buffer.getAt(1);
    // Length 8 gives 3 entries, at offsets 2, 4 and 6. Length 0 gives -1: the loop is skipped and
    // the max below keeps the result at 2.
    const int count = (static_cast<int>(_length) - 2) / 2;
    for (int i = 0; i < count; ++i)
    {
        const uint32_t offset = 2 + 2 * static_cast<uint32_t>(i);
        _services.emplace_back(buffer.getAt(offset), buffer.getAt(offset + 1));
    }
    return 2 + 2 * std::max(count, 0);
}

int SupportedServicesDIB::write(Buffer& buffer)
{
    buffer.setAt(0, _length);
    buffer.setAt(1, _type);
    uint32_t offset = 2;
    for (const auto& entry : _services)
    {
        buffer.setAt(offset++, entry.getFamily());
        buffer.setAt(offset++, entry.getVersion());
    }
    return static_cast<int>(offset);
}

} // namespace knx
} // namespace lumora
