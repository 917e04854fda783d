/*
 * Feeds hand-written object-server bytes to the description functions and checks the properties
 * they leave behind. serviceBodyToProperties takes the sub service code, start item, item count
 * and body; the code decides how the body is split and whether its groups are called dp, item or
 * byte. serviceToProperties and serviceTcpToProperties describe whole frames, the TCP one together
 * with the service it carries. Several cases inspect the collection after an exception, because
 * properties written before the failure stay in it.
 */
#include "frame/FrameException.h"
#include "frame/zebo/ZeboDescription.h"
#include "frame/zebo/ZeboService.h"
#include "frame/zebo/ZeboServiceTCP.h"
#include "support/FrameDescriptionChecks.h"
#include "utility/PropertyAttributes.h"

#include <gtest/gtest.h>

using namespace lumora::frame::zebo;
using lumora::frame::Buffer;
using lumora::frame::BufferTooSmallException;
using lumora::frame::OutOfBoundsException;
using lumora::test::hexBytes;
using lumora::test::propertyAs;
using lumora::test::propertyBytes;
using lumora::test::propertyKeys;
using lumora::utility::PropertyCollection;

namespace {

// Group titles are stored as descriptions, apart from the property values. With the empty default,
// a title that was not set comes back as "".
std::string label(const PropertyCollection& properties, const std::string& key)
{
    return lumora::utility::getPropertyDescription(properties, key, "");
}

} // namespace

TEST(ZeboDescriptionTest, errorCodeWhenNoItems)
{
    PropertyCollection properties;
    // With an item count of 0, this response carries an error code in place of items: body 02
    // becomes error_code 2, and no "#_dp" count is written.
    serviceBodyToProperties(properties, 133, 1, 0, hexBytes("02"));
    EXPECT_EQ(2u, propertyAs<uint32_t>(properties, "error_code"));
    EXPECT_EQ("No Item Found", propertyAs<std::string>(properties, "error_code:description"));
    EXPECT_FALSE(properties.hasProperty("#_dp"));

    PropertyCollection empty;
    // The error code is the first thing read here, so an empty body throws before anything is
    // stored.
    EXPECT_THROW(serviceBodyToProperties(empty, 130, 0, 0, {}), OutOfBoundsException);
    EXPECT_TRUE(propertyKeys(empty).empty());
}

TEST(ZeboDescriptionTest, datapointValuesGroupedFieldByField)
{
    PropertyCollection properties;
    // The first item is 00 01, 00, 01, 01: id 1, state 0, length 1 and one value byte, so 4 + 1 =
    // 5 bytes. The second starts right behind it with length 2, so 4 + 2 = 6 bytes.
    serviceBodyToProperties(properties, 193, 1, 2, hexBytes("00 01 00 01 01 00 02 00 02 12 34"));
    EXPECT_EQ(2, propertyAs<uint16_t>(properties, "#_dp"));
    EXPECT_EQ("1. Datapoint", label(properties, "0_dp"));
    EXPECT_EQ("2. Datapoint", label(properties, "1_dp"));
    EXPECT_EQ(5u, propertyAs<uint32_t>(properties, "0_dp.frame.size"));
    EXPECT_EQ(6u, propertyAs<uint32_t>(properties, "1_dp.frame.size"));
    EXPECT_EQ("DatapointValueItem", propertyAs<std::string>(properties, "0_dp.frame.name"));
    EXPECT_EQ(1, propertyAs<uint16_t>(properties, "0_dp.id"));
    EXPECT_EQ(hexBytes("01"), propertyBytes(properties, "0_dp.value"));
    EXPECT_EQ(2, propertyAs<uint16_t>(properties, "1_dp.id"));
    EXPECT_EQ(hexBytes("12 34"), propertyBytes(properties, "1_dp.value"));
    EXPECT_EQ("Transmission=Idle/Ok DataRequest= Idle/Response Update= NotUpdated Valid= Invalid",
        propertyAs<std::string>(properties, "0_dp.state:description"));
    EXPECT_TRUE(properties.hasProperty("1_dp.state:description"));
    EXPECT_FALSE(properties.hasProperty("2_dp.id"));
}

TEST(ZeboDescriptionTest, shortBodyKeepsTheGroupsBefore)
{
    PropertyCollection properties;
    // The second server item announces 5 data bytes but has 1.
    EXPECT_THROW(serviceBodyToProperties(properties, 194, 0, 2, hexBytes("00 0A 01 01 00 0B 05 FF")),
        OutOfBoundsException);
    // The announced count is written before the items are read. It stays 2 although only group 0
    // was completed, so it does not tell how many groups a partial collection holds.
    EXPECT_EQ(2, propertyAs<uint16_t>(properties, "#_item"));
    EXPECT_EQ(10, propertyAs<uint16_t>(properties, "0_item.id"));
    EXPECT_EQ("BusConnected", propertyAs<std::string>(properties, "0_item.id:description"));
    EXPECT_FALSE(properties.hasProperty("1_item.id"));
    EXPECT_EQ("", label(properties, "1_item"));

    PropertyCollection missing;
    // Two bytes do not cover the fixed part of an item, which gives a different exception than a
    // length that runs past the body.
    EXPECT_THROW(serviceBodyToProperties(missing, 2, 0, 1, hexBytes("00 01")), BufferTooSmallException);
    EXPECT_EQ(1, propertyAs<uint16_t>(missing, "#_item"));
}

TEST(ZeboDescriptionTest, descriptionStringsNumberFromTheStartItem)
{
    // Each entry is a two-byte length and its text, with no id of its own. The id is the start
    // item plus the position: 10 + 0 and 10 + 1.
    std::vector<uint8_t> body = hexBytes("00 03 41 42 43 00 02 E4 00");
    PropertyCollection properties;
    serviceBodyToProperties(properties, 132, 10, 2, body);
    EXPECT_EQ(10, propertyAs<uint16_t>(properties, "0_dp.id"));
    EXPECT_EQ(11, propertyAs<uint16_t>(properties, "1_dp.id"));
    EXPECT_EQ("ABC", propertyAs<std::string>(properties, "0_dp.description:description"));
    EXPECT_EQ(hexBytes("41 42 43"), propertyBytes(properties, "0_dp.description"));
    // Latin-1 "ä" becomes UTF-8, the text is cut at the zero byte.
    EXPECT_EQ("\xC3\xA4", propertyAs<std::string>(properties, "1_dp.description:description"));

    PropertyCollection wrapped;
    // Ids are counted in 16 bits, so 65535 + 1 comes back as 0 without an exception.
    serviceBodyToProperties(wrapped, 132, 65535, 2, body);
    EXPECT_EQ(65535, propertyAs<uint16_t>(wrapped, "0_dp.id"));
    EXPECT_EQ(0, propertyAs<uint16_t>(wrapped, "1_dp.id"));
}

TEST(ZeboDescriptionTest, parameterBytesIgnoreTheStartItem)
{
    PropertyCollection properties;
    // A parameter byte is itself the value of its group, with no fields below it. Start item 7
    // shows up in neither the keys nor the titles.
    serviceBodyToProperties(properties, 135, 7, 3, hexBytes("AA BB CC"));
    EXPECT_EQ(3, propertyAs<uint16_t>(properties, "#_byte"));
    EXPECT_EQ(0xAA, propertyAs<uint8_t>(properties, "0_byte"));
    EXPECT_EQ(0xBB, propertyAs<uint8_t>(properties, "1_byte"));
    EXPECT_EQ(0xCC, propertyAs<uint8_t>(properties, "2_byte"));
    EXPECT_EQ("1. Byte", label(properties, "0_byte"));
    EXPECT_EQ("3. Byte", label(properties, "2_byte"));

    PropertyCollection shortBody;
    EXPECT_THROW(serviceBodyToProperties(shortBody, 135, 0, 2, hexBytes("AA")), OutOfBoundsException);
    // The title is set before the byte is read, so it exists without a value. A server item that
    // fails leaves no title.
    EXPECT_EQ("2. Byte", label(shortBody, "1_byte"));
    EXPECT_FALSE(shortBody.hasProperty("1_byte"));
}

TEST(ZeboDescriptionTest, otherBodyKinds)
{
    PropertyCollection none;
    // A request has no error code to fall back on: a count of 0 leaves just the count property.
    serviceBodyToProperties(none, 6, 0, 0, {});
    EXPECT_EQ(std::vector<std::string>{"#_dp"}, propertyKeys(none));

    PropertyCollection set;
    serviceBodyToProperties(set, 6, 0, 1, hexBytes("00 05 03 01 01"));
    EXPECT_EQ("SetNewValueAndSendOnBus", propertyAs<std::string>(set, "0_dp.command:description"));

    PropertyCollection descriptions;
    // Flags 0x55 are 0101 0101: the upper six bits give "- T - W - C" and the lower two, 01, give
    // Normal. The last byte 0x20 is table code 32, which stands for DPT 20.
    serviceBodyToProperties(descriptions, 131, 0, 1, hexBytes("00 05 07 55 20"));
    EXPECT_EQ("1 byte", propertyAs<std::string>(descriptions, "0_dp.value_type:description"));
    EXPECT_EQ("- T - W - C Normal", propertyAs<std::string>(descriptions, "0_dp.config_flags:description"));
    EXPECT_EQ("DPT 20 - 8-Bit Enum", propertyAs<std::string>(descriptions, "0_dp.dpt:description"));

    PropertyCollection filter;
    serviceBodyToProperties(filter, 5, 0, 0, hexBytes("01"));
    EXPECT_EQ(1u, propertyAs<uint32_t>(filter, "filter"));
    EXPECT_EQ("GetValid", propertyAs<std::string>(filter, "filter:description"));

    PropertyCollection unknown;
    // Code 0x0D is no known service and 0x01 has no body fields. For both, the count of 5 and the
    // three bytes are ignored without an exception.
    serviceBodyToProperties(unknown, 0x0D, 0, 5, hexBytes("01 02 03"));
    serviceBodyToProperties(unknown, 0x01, 0, 5, hexBytes("01 02 03"));
    EXPECT_TRUE(propertyKeys(unknown).empty());
}

TEST(ZeboDescriptionTest, serviceFrameIsNamedByItsService)
{
    std::vector<uint8_t> bytes = hexBytes("F0 C1 00 01 00 01 00 01 00 01 01");
    PropertyCollection properties;
    // Sub service C1 is 193, whose service name takes the place of the class name in frame.name.
    serviceToProperties(properties, ZeboService(bytes.data(), bytes.size(), true));
    EXPECT_EQ("DatapointValue.ind", propertyAs<std::string>(properties, "frame.name"));
    EXPECT_EQ("zebo", propertyAs<std::string>(properties, "frame.protocol"));
    EXPECT_EQ(1, propertyAs<uint16_t>(properties, "number_of_items"));
}

TEST(ZeboDescriptionTest, tcpFrameMergesTheCarriedService)
{
    // Ten header bytes, then six service bytes. Both levels have a name, and the one of the
    // service wins, while protocol and size 16 belong to the outer frame.
    std::vector<uint8_t> bytes = hexBytes("06 20 F0 80 00 10 04 00 00 00 F0 01 00 02 00 03");
    PropertyCollection properties;
    serviceTcpToProperties(properties, ZeboServiceTCP(bytes.data(), bytes.size(), true));
    EXPECT_EQ("zebo.tcp", propertyAs<std::string>(properties, "frame.protocol"));
    EXPECT_EQ("GetServerItem.req", propertyAs<std::string>(properties, "frame.name"));
    EXPECT_EQ(16, propertyAs<uint16_t>(properties, "frame_size"));
    EXPECT_EQ(0xF080, propertyAs<uint16_t>(properties, "service_type"));
    EXPECT_EQ(240, propertyAs<uint8_t>(properties, "main_service"));
    EXPECT_EQ(1, propertyAs<uint8_t>(properties, "sub_service"));
    EXPECT_EQ(2, propertyAs<uint16_t>(properties, "start_item"));
    EXPECT_EQ(3, propertyAs<uint16_t>(properties, "number_of_items"));
    EXPECT_EQ(hexBytes("F0 01 00 02 00 03"), propertyBytes(properties, "data"));
    EXPECT_EQ(16u, propertyAs<uint32_t>(properties, "frame.size"));

    // Five carried bytes are one short of a service header. The outer header is described by then,
    // but its protocol and name still have their plain values.
    std::vector<uint8_t> shortBytes = hexBytes("06 20 F0 80 00 0F 04 00 00 00 F0 01 00 02 00");
    PropertyCollection shortProperties;
    EXPECT_THROW(serviceTcpToProperties(shortProperties, ZeboServiceTCP(shortBytes.data(), shortBytes.size(), true)),
        BufferTooSmallException);
    EXPECT_EQ("zebo", propertyAs<std::string>(shortProperties, "frame.protocol"));
    EXPECT_EQ("ZeboServiceTCP", propertyAs<std::string>(shortProperties, "frame.name"));
}
