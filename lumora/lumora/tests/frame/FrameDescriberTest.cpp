/*
 * Exercises the describing of raw frame bytes as properties, with the protocol given by name, by
 * number or left to detection. The describe helpers turn a hex string into bytes, pass them to
 * describeFrame and return the filled collection, from which the tests read single values or the
 * list of keys. Cases that expect an exception call describeFrame directly, because the helpers
 * would lose the partly filled collection.
 */
#include "frame/FrameDescriber.h"
#include "frame/FrameException.h"
#include "support/FrameDescriptionChecks.h"

#include <gtest/gtest.h>

using lumora::frame::BufferTooSmallException;
using lumora::frame::OutOfBoundsException;
using lumora::frame::describeFrame;
using lumora::frame::getFrameFieldAttributes;
using lumora::frame::getFrameFieldNames;
using lumora::frame::getProtocolType;
using lumora::test::hexBytes;
using lumora::test::propertyAs;
using lumora::test::propertyBytes;
using lumora::test::propertyKeys;
using lumora::utility::PropertyCollection;

namespace {

// Bytes that no protocol claims get these two keys alone, without frame.protocol or frame.name.
// The comparison with this list also depends on the order of the keys.
const std::vector<std::string> PLAIN_KEYS = {"frame.data", "frame.size"};

// L_Data.ind from 1.1.10 to 0/0/1, GroupValueWrite 1.
const char* const CEMI_GROUP_WRITE = "29 00 BC E0 11 0A 00 01 01 00 81";
// KNXnet/IP search request with a UDP HPAI.
const char* const SEARCH_REQUEST = "06 10 02 01 00 0E 08 01 C0 A8 01 0A 0E 57";

PropertyCollection describe(const std::string& hex, const std::string& protocol)
{
    std::vector<uint8_t> bytes = hexBytes(hex);
    PropertyCollection properties;
    describeFrame(properties, bytes.data(), bytes.size(), protocol);
    return properties;
}

PropertyCollection describe(const std::string& hex, int protocol)
{
    std::vector<uint8_t> bytes = hexBytes(hex);
    PropertyCollection properties;
    describeFrame(properties, bytes.data(), bytes.size(), protocol);
    return properties;
}

std::string protocolOf(const PropertyCollection& properties)
{
    return propertyAs<std::string>(properties, "frame.protocol");
}

std::string nameOf(const PropertyCollection& properties)
{
    return propertyAs<std::string>(properties, "frame.name");
}

} // namespace

// The match is exact: other case, a leading blank or a longer name that merely starts with a known
// one gives 0.
TEST(FrameDescriberTest, protocolNamesAreComparedWhole)
{
    EXPECT_EQ(1, getProtocolType("knx"));
    EXPECT_EQ(2, getProtocolType("KNXnet/IP"));
    EXPECT_EQ(3, getProtocolType("usb"));
    EXPECT_EQ(4, getProtocolType("stack_rpc"));
    EXPECT_EQ(5, getProtocolType("zebo.tcp"));
    EXPECT_EQ(6, getProtocolType("zebo"));
    EXPECT_EQ(7, getProtocolType("ft12"));
    EXPECT_EQ(0, getProtocolType(""));
    EXPECT_EQ(0, getProtocolType("KNX"));
    EXPECT_EQ(0, getProtocolType(" knx"));
    EXPECT_EQ(0, getProtocolType("usb_feature"));
}

TEST(FrameDescriberTest, unknownNumbersDescribePlainBytes)
{
    // A number without a protocol does not start detection; that happens only for names, as
    // otherNamesDetectTheProtocol shows.
    for (int protocol : {9, 0, -1})
    {
        PropertyCollection properties = describe("29 00 BC", protocol);
        EXPECT_EQ(PLAIN_KEYS, propertyKeys(properties)) << protocol;
        EXPECT_EQ(hexBytes("29 00 BC"), propertyBytes(properties, "frame.data"));
    }
}

TEST(FrameDescriberTest, eachProtocolByName)
{
    PropertyCollection knx = describe(CEMI_GROUP_WRITE, "knx");
    EXPECT_EQ("knx", protocolOf(knx));

    PropertyCollection ip = describe(SEARCH_REQUEST, "KNXnet/IP");
    EXPECT_EQ("KNXnet/IP", protocolOf(ip));
    EXPECT_EQ("SearchRequest", nameOf(ip));

    std::vector<uint8_t> report(64, 0);
    // The high four bits are sequence number 2 and the low four packet type 3. The expected name
    // is that of a partial report, not of a start report.
    report[0] = 1;
    report[1] = 0x23;
    report[2] = 10;
    PropertyCollection usb;
    describeFrame(usb, report.data(), report.size(), "usb");
    EXPECT_EQ("HIDReportFramePartial", nameOf(usb));

    // The 32-bit packet id and the 16-bit version come first, so the service is the pair 00 01,
    // read high byte first as 1.
    PropertyCollection rpc = describe("44 76 52 63 01 00 00 01 00 00 00 00", "stack_rpc");
    EXPECT_EQ("DvRpcPacket", nameOf(rpc));
    EXPECT_EQ(1, propertyAs<uint16_t>(rpc, "service"));

    // The total length field 00 10 is 16, which is the size of the whole packet including the
    // six-byte service at its end.
    PropertyCollection tcp = describe("06 20 F0 80 00 10 04 00 00 00 F0 01 00 00 00 00", "zebo.tcp");
    EXPECT_EQ("zebo.tcp", protocolOf(tcp));
    EXPECT_EQ("GetServerItem.req", nameOf(tcp));

    PropertyCollection zebo = describe("F0 85 00 01 00 00 02", "zebo");
    EXPECT_EQ("zebo", protocolOf(zebo));
    EXPECT_EQ("GetDatapointValue.res", nameOf(zebo));

    PropertyCollection ack = describe("E5", "ft12");
    EXPECT_EQ("AckFrame", nameOf(ack));
    EXPECT_EQ(229, propertyAs<uint8_t>(ack, "ack"));
    // With the protocol named, bytes that form no FT1.2 frame leave the collection empty; not even
    // frame.data is written.
    EXPECT_TRUE(propertyKeys(describe("01 02", "ft12")).empty());
}

// A name that getProtocolType maps to 0 makes describeFrame look at the bytes instead. The name
// gives no hint to detection: "usb_feature" still ends in an FT1.2 frame, and bytes that nothing
// accepts become plain data.
TEST(FrameDescriberTest, otherNamesDetectTheProtocol)
{
    PropertyCollection knx = describe(CEMI_GROUP_WRITE, "KNX");
    EXPECT_EQ("knx", protocolOf(knx));
    EXPECT_EQ(PLAIN_KEYS, propertyKeys(describe("01 02 03", "KNX")));
    EXPECT_EQ("KNXnet/IP", protocolOf(describe(SEARCH_REQUEST, "")));
    EXPECT_EQ("VariableLengthFrame", nameOf(describe("68 02 02 68 53 A1 B2 06 16", "usb_feature")));
}

TEST(FrameDescriberTest, objectServerServiceInsideCemi)
{
    // Protocol knx was asked for, yet a leading F0 followed by more bytes is described as an
    // object server service, and frame.protocol says so.
    PropertyCollection service = describe("F0 01 00 00 00 00", "knx");
    EXPECT_EQ("zebo", protocolOf(service));
    EXPECT_EQ("GetServerItem.req", nameOf(service));
    EXPECT_EQ(240, propertyAs<uint8_t>(service, "main_service"));

    std::vector<uint8_t> shortBytes = hexBytes("F0 01 00 00");
    PropertyCollection shortService;
    EXPECT_THROW(describeFrame(shortService, shortBytes.data(), shortBytes.size(), 1), BufferTooSmallException);
    // The protocol is written before the service is read, so it remains in the collection after
    // the exception.
    EXPECT_EQ("zebo", protocolOf(shortService));

    // One byte is too little to be taken for a service, so F0 stays a cEMI message code.
    PropertyCollection single = describe("F0", 1);
    EXPECT_EQ("knx", protocolOf(single));
    EXPECT_EQ(0xF0, propertyAs<uint8_t>(single, "message_code"));
}

TEST(FrameDescriberTest, refusedBytesThrowTheFrameExceptions)
{
    PropertyCollection properties;
    EXPECT_THROW(describeFrame(properties, nullptr, 0, 1), OutOfBoundsException);
    std::vector<uint8_t> bytes = hexBytes("44 76 52 63 01");
    EXPECT_THROW(describeFrame(properties, bytes.data(), bytes.size(), 4), BufferTooSmallException);
    EXPECT_THROW(describeFrame(properties, bytes.data(), bytes.size(), 3), BufferTooSmallException);
    // EXPECT_THROW also accepts derived types, so this pins down only the common base class.
    EXPECT_THROW(describeFrame(properties, bytes.data(), bytes.size(), 2), Poco::Exception);
}

TEST(FrameDescriberTest, fieldCatalogueByProtocol)
{
    // Protocols 5 and 6 share one field catalogue, whether the service travels over TCP or alone.
    EXPECT_EQ(getFrameFieldNames(5, "ZeboService"), getFrameFieldNames(6, "ZeboService"));
    EXPECT_EQ(5u, getFrameFieldNames(6, "ZeboService").size());
    EXPECT_TRUE(getFrameFieldNames(0, "ZeboService").empty());
    EXPECT_TRUE(getFrameFieldNames(8, "ZeboService").empty());
    EXPECT_FALSE(getFrameFieldNames(4, "DvRpcPacket").empty());
    EXPECT_FALSE(getFrameFieldNames(7, "AckFrame").empty());
    EXPECT_FALSE(getFrameFieldNames(3, "HIDReportFrameStart").empty());

    std::map<std::string, Poco::Dynamic::Var> attributes = {{"keep", 1}};
    // Protocol 0 has no catalogue and must leave the map untouched; the later call adds its
    // entries beside "keep" instead of clearing the map.
    getFrameFieldAttributes(0, "ZeboService", attributes);
    EXPECT_EQ(1u, attributes.size());
    getFrameFieldAttributes(5, "DatapointValueItem", attributes);
    EXPECT_EQ("hex", attributes.at("state.prefered_display_mode").convert<std::string>());
    EXPECT_EQ(1, attributes.at("keep").convert<int>());
}
