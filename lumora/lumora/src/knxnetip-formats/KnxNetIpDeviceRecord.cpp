/*
 * Fills a device record from a device information block and answers questions about its service
 * families. The lookups share one linear search, which runs over either the supported or the
 * secured list, so a family found in one says nothing about the other.
 */
#include "knxnetip-formats/KnxNetIpDeviceRecord.h"

#include "knxnetip-formats/DescriptionBlocks.h"

#include <Poco/Exception.h>

#include <algorithm>

namespace lumora {
namespace access {

namespace {

const ServiceFamilyVersion* findFamily(const KnxNetIpDeviceRecord::Services& services, uint8_t family)
{
    auto found = std::find_if(services.begin(), services.end(),
        [family](const ServiceFamilyVersion& entry) { return entry.getFamily() == family; });
    // Points into the caller's vector, so it holds only while that list is unchanged. With
    // duplicate families the first entry wins.
    return found == services.end() ? nullptr : &*found;
}

} // namespace

KnxNetIpDeviceRecord::KnxNetIpDeviceRecord() :
    _port(0),
    _medium(0),
    _deviceStatus(0),
    _individualAddress(0),
    _projectInstallationId(0)
{
}

void KnxNetIpDeviceRecord::setDeviceInformation(const knx::DeviceInformationDIB& block)
{
    _medium = block.getMedium();
    _deviceStatus = block.getDeviceStatus();
    _individualAddress = block.getIndividualAddress();
    _projectInstallationId = block.getProjectInstallationId();
    _serialNumber = block.getSerialNumber();
    _multicastAddress = block.getMulticastAddress();
    _macAddress = block.getMacAddress();
    // The block converts its Latin-1 bytes to UTF-8 here, so the record never holds the raw name.
    _friendlyName = block.getFriendlyName();
}

bool KnxNetIpDeviceRecord::hasService(uint8_t family) const
{
    return findFamily(_supportedServices, family) != nullptr;
}

bool KnxNetIpDeviceRecord::hasSecureService(uint8_t family) const
{
    return findFamily(_secureServices, family) != nullptr;
}

uint8_t KnxNetIpDeviceRecord::getServiceVersion(uint8_t family) const
{
    const ServiceFamilyVersion* entry = findFamily(_supportedServices, family);
    // Callers that cannot rule out a missing family can ask hasService first, which searches the
    // same list.
    if (!entry)
        throw Poco::Exception("Service not supported");
    return entry->getVersion();
}

} // namespace access
} // namespace lumora
