/*
 * Reads the fixed-layout device information block by constant offsets. The constructor demands all
 * 54 bytes up front, so the getters depend on the buffer's size and not on the structure length
 * byte. For monitoring, the common DIB entries come first and the block's own fields follow.
 */
#include "frame/knxnetip/dib/DeviceInformationDIB.h"

#include "frame/FieldDescription.h"

namespace lumora {
namespace frame {
namespace knxnetip {

DeviceInformationDIB::DeviceInformationDIB(const uint8_t* data, uint32_t size, bool attach) :
    DIB(data, size, attach, SIZE)
{
}

uint8_t DeviceInformationDIB::getMedium() const
{
    return getByte(2);
}

uint8_t DeviceInformationDIB::getDeviceStatus() const
{
    return getByte(3);
}

uint16_t DeviceInformationDIB::getIndividualAddress() const
{
    return readUInt16(*this, 4);
}

uint16_t DeviceInformationDIB::getProjectInstallationId() const
{
    return readUInt16(*this, 6);
}

std::vector<uint8_t> DeviceInformationDIB::getSerialNumber() const
{
    // Six bytes, 8 to 13, returned as a copy because no integer getter here fits 48 bits; the
    // multicast address follows at 14.
    return getVector(8, 6);
}

uint32_t DeviceInformationDIB::getRoutingMulticastAddress() const
{
    return readUInt32(*this, 14);
}

std::vector<uint8_t> DeviceInformationDIB::getMacAddress() const
{
    return getVector(18, 6);
}

std::string DeviceInformationDIB::getDeviceFriendlyName() const
{
    // The name fills the block's tail: 24 + 30 = 54, which is SIZE. Changing either constant alone
    // breaks this match.
    return getString(24, FRIENDLY_NAME_SIZE);
}

void DeviceInformationDIB::toProperties(utility::PropertyCollection& properties) const
{
    describeAs(properties, "DeviceInformationDIB");
    // Getters are passed as lambdas, so one that throws costs its own entry and the later fields
    // are still described.
    describeField(properties, "medium", [this] { return getMedium(); });
    describeField(properties, "device_status", [this] { return getDeviceStatus(); });
    describeField(properties, "individual_address", [this] { return getIndividualAddress(); });
    describeField(properties, "project_installation_id", [this] { return getProjectInstallationId(); });
    describeField(properties, "serial_number", [this] { return getSerialNumber(); });
    describeField(properties, "routing_multicast_address", [this] { return getRoutingMulticastAddress(); });
    describeField(properties, "mac", [this] { return getMacAddress(); });
    describeField(properties, "device_friendly_name", [this] { return getDeviceFriendlyName(); });
}

void DeviceInformationDIB::initialize()
{
    // Writes bytes 0 and 1 and leaves the device fields from byte 2 on as they were.
    setStructureLength(SIZE);
    setDescriptionTypeCode(DEVICE_INFO);
}

} // namespace knxnetip
} // namespace frame
} // namespace lumora
