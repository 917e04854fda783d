/*
 * Checks single description blocks (DIBs), from the general form of length, type and data to the
 * device information classes and the 2-byte service family entry. Constructors test the number of
 * bytes handed over against the minimum of the class, whereas the length byte inside the block is
 * tested when the data is read. Descriptions are more lenient than getters: where the data cannot
 * be cut out, they show a placeholder and the getter throws.
 */
#include "frame/knxnetip/dib/DIB.h"

#include "frame/knxnetip/dib/DeviceInformationDIB.h"
#include "frame/knxnetip/dib/ExtendedDeviceInformationDIB.h"
#include "frame/knxnetip/dib/ServiceFamily.h"
#include "support/FrameDescriptionChecks.h"
#include "utility/PropertyCollection.h"

#include <gtest/gtest.h>

using namespace lumora::frame;
using namespace lumora::frame::knxnetip;
using lumora::test::hexBytes;
using lumora::utility::PropertyCollection;

namespace {

std::vector<uint8_t> deviceInfo(const std::string& name)
{
    // These 24 bytes come ahead of the name. The field behind them has 54 - 24 = 30 bytes, so a
    // longer name would be copied past the end of the vector.
    std::vector<uint8_t> bytes = hexBytes("36 01 02 01 11 FA 00 07 00 FA 00 00 12 34 E0 00 17 0C 00 11 22 33 44 55");
    bytes.resize(54, 0);
    std::copy(name.begin(), name.end(), bytes.begin() + 24);
    return bytes;
}

} // namespace

TEST(DIBTest, describesHeaderAndData)
{
    const std::vector<uint8_t> bytes = hexBytes("04 08 AB CD");
    const DIB dib(bytes.data(), 4, true);
    PropertyCollection properties;
    dib.toProperties(properties);
    EXPECT_EQ("DIB", properties.getAs<std::string>("frame.name"));
    EXPECT_EQ("knxnetip", properties.getAs<std::string>("frame.protocol"));
    EXPECT_EQ(4u, properties.getAs<unsigned int>("structure_length"));
    EXPECT_EQ(8u, properties.getAs<unsigned int>("description_type_code"));
    EXPECT_EQ(hexBytes("AB CD"), properties.getProperty("description_data").extract<std::vector<uint8_t>>());
    // One byte cannot hold both length and type, so the minimum is two.
    EXPECT_THROW(DIB(bytes.data(), 1, true), BufferTooSmallException);
}

TEST(DIBTest, lengthPastTheBytesOrBelowTwoGivesPlaceholderData)
{
    // The first text claims 10 bytes but has 6. The second claims 1, less than its own two leading
    // bytes, so the data length would come out negative.
    for (const char* text : {"0A 02 01 01 02 01", "01 02 01 01"})
    {
        const std::vector<uint8_t> bytes = hexBytes(text);
        const DIB dib(bytes.data(), static_cast<uint32_t>(bytes.size()), true);
        PropertyCollection properties;
        dib.toProperties(properties);
        // The wrong length is reported as received, which keeps it visible in the description.
        EXPECT_EQ(bytes[0], properties.getAs<unsigned int>("structure_length")) << text;
        EXPECT_EQ(2u, properties.getAs<unsigned int>("description_type_code")) << text;
        EXPECT_EQ("---", properties.getAs<std::string>("description_data")) << text;
        EXPECT_THROW(dib.getDescriptionData(), OutOfBoundsException) << text;
    }
}

TEST(DeviceInformationDIBTest, readsEveryFieldAndCutsTheNameAtZero)
{
    const std::vector<uint8_t> bytes = deviceInfo("Gatewy");
    // One byte short of the fixed size of 54 is refused by the constructor, whatever the length
    // byte says.
    EXPECT_THROW(DeviceInformationDIB(bytes.data(), 53, true), BufferTooSmallException);
    const DeviceInformationDIB dib(bytes.data(), 54, true);
    EXPECT_EQ(0x02, dib.getMedium());
    EXPECT_EQ(0x01, dib.getDeviceStatus());
    EXPECT_EQ(0x11FA, dib.getIndividualAddress());
    EXPECT_EQ(0x0007, dib.getProjectInstallationId());
    EXPECT_EQ(hexBytes("00 FA 00 00 12 34"), dib.getSerialNumber());
    // The four address bytes E0 00 17 0C are read as one number, high byte first.
    EXPECT_EQ(0xE000170Cu, dib.getRoutingMulticastAddress());
    EXPECT_EQ(hexBytes("00 11 22 33 44 55"), dib.getMacAddress());

    PropertyCollection properties;
    dib.toProperties(properties);
    EXPECT_EQ("DeviceInformationDIB", properties.getAs<std::string>("frame.name"));
    EXPECT_EQ(54u, properties.getAs<unsigned int>("structure_length"));
    EXPECT_EQ(1u, properties.getAs<unsigned int>("description_type_code"));
    // The general data covers everything behind length and type, 54 - 2 = 52 bytes, and so
    // includes the fields that are also listed singly.
    EXPECT_EQ(52u, properties.getProperty("description_data").extract<std::vector<uint8_t>>().size());
    EXPECT_EQ(0x11FAu, properties.getAs<unsigned int>("individual_address"));
    EXPECT_EQ(0xE000170Cu, properties.getAs<unsigned int>("routing_multicast_address"));
    EXPECT_EQ(hexBytes("00 11 22 33 44 55"), properties.getProperty("mac").extract<std::vector<uint8_t>>());
    // Six letters are followed by zero padding, and the name must end at the first zero.
    EXPECT_EQ("Gatewy", properties.getAs<std::string>("device_friendly_name"));

    // A name of 30 characters fills the field and leaves no zero behind it, so reading must stop
    // at the end of the field.
    const std::string fullName(30, 'N');
    const std::vector<uint8_t> full = deviceInfo(fullName);
    EXPECT_EQ(fullName, DeviceInformationDIB(full.data(), 54, true).getDeviceFriendlyName());
}

TEST(ExtendedDeviceInformationDIBTest, initializesAndReads)
{
    // The block views this array, so the length and type written by initialize() can be checked in
    // it.
    std::vector<uint8_t> zeros(8, 0);
    ExtendedDeviceInformationDIB dib(zeros.data(), 8, true);
    dib.initialize();
    EXPECT_EQ(hexBytes("08 08 00 00 00 00 00 00"), zeros);

    const std::vector<uint8_t> bytes = hexBytes("08 08 01 00 00 FE 09 1A");
    const ExtendedDeviceInformationDIB read(bytes.data(), 8, true);
    EXPECT_EQ(1, read.getMediumStatus());
    // Bytes 4 and 5 are 00 FE, high byte first, which gives 254.
    EXPECT_EQ(254, read.getMaximalLocalApduLength());
    EXPECT_EQ(0x091A, read.getDeviceDescriptorType0());
    PropertyCollection properties;
    read.toProperties(properties);
    EXPECT_EQ("ExtendedDeviceInformationDIB", properties.getAs<std::string>("frame.name"));
    EXPECT_EQ(0x091Au, properties.getAs<unsigned int>("device_descriptor_type0"));
    EXPECT_THROW(ExtendedDeviceInformationDIB(bytes.data(), 7, true), BufferTooSmallException);
}

TEST(ServiceFamilyTest, initializesToVersionOne)
{
    std::vector<uint8_t> bytes = hexBytes("05 03");
    ServiceFamily family(bytes.data(), 2, true);
    EXPECT_EQ(5, family.getId());
    // Both bytes are overwritten: the id 5 becomes 0 and the version 3 becomes 1.
    family.initialize();
    EXPECT_EQ(hexBytes("00 01"), bytes);
    EXPECT_THROW(ServiceFamily(bytes.data(), 1, true), BufferTooSmallException);
}
