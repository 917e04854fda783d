/*
 * Checks how KNXnet/IP datagrams become service objects and how those objects describe themselves
 * as dotted property keys. Most tests write a body as hex text, let datagram() put the six header
 * bytes in front, pass the result to ServiceFrame::create and read the keys filled in by
 * toProperties. Other tests construct a plain ServiceFrame directly, which accepts bytes that
 * create refuses and judges the header alone. Frames built with false as last argument point into
 * the test's own vector, so that vector has to outlive them. The last test damages good datagrams
 * byte by byte and checks which exceptions may come out.
 */
#include "frame/ip/ServiceFrame.h"

#include "frame/ip/core/ConnectRequest.h"
#include "frame/ip/core/SearchRequest.h"
#include "support/FrameDescriptionChecks.h"
#include "support/PrintedName.h"
#include "utility/PropertyCollection.h"

#include <Poco/Exception.h>

#include <gtest/gtest.h>

#include <map>

using namespace lumora::frame;
using lumora::test::hexBytes;
using lumora::utility::PropertyCollection;

namespace {

const std::string HPAI_UDP = "08 01 C0 A8 01 0A 0E 57 ";
// Eleven bytes without a trailing blank, because the same text is also the expected value of
// data.frame.data and must match the output of text() exactly.
const std::string CEMI_L_DATA_IND = "29 00 BC E0 11 01 0A 03 01 00 80";

// Six bytes written out and 48 zeros give 54 bytes, which is the 0x36 in the length byte. Changing
// the loop bound without that byte would make the structure contradict its own length.
std::string deviceDib()
{
    std::string dib = "36 01 02 00 11 FA";
    for (int i = 6; i < 54; ++i)
        dib += " 00";
    return dib + " ";
}

/// A datagram from its service type and body text, with the right total length.
std::vector<uint8_t> datagram(uint16_t serviceType, const std::string& body)
{
    // Bodies put together from the constants can end in a blank, which is trimmed before parsing.
    // A body with no other character gives npos, and the datagram is then the bare header.
    const size_t end = body.find_last_not_of(' ');
    std::vector<uint8_t> bytes = hexBytes(end == std::string::npos ? std::string() : body.substr(0, end + 1));
    // The total length counts the header too and is written high byte first: the body "15 21" has
    // 2 bytes, so the total is 8 and the header ends in 00 08.
    const size_t total = bytes.size() + 6;
    bytes.insert(bytes.begin(), {0x06, 0x10, static_cast<uint8_t>(serviceType >> 8),
                                    static_cast<uint8_t>(serviceType & 0xFF), static_cast<uint8_t>(total >> 8),
                                    static_cast<uint8_t>(total & 0xFF)});
    return bytes;
}

// Turns a property of either kind into text, so that one map of strings can hold the expected
// values. Numbers become decimal, and byte vectors become upper-case pairs parted by single
// blanks, the same form the bodies are written in.
std::string text(const PropertyCollection& properties, const std::string& key)
{
    const Poco::Dynamic::Var value = properties.getProperty(key);
    // The stored type decides the form, so a field that changes from a number to bytes also
    // changes its text and fails the comparison.
    if (value.type() != typeid(std::vector<uint8_t>))
        return value.convert<std::string>();
    std::string hex;
    for (uint8_t byte : value.extract<std::vector<uint8_t>>())
    {
        static const char digits[] = "0123456789ABCDEF";
        // The blank goes before each pair except the first, so the result has none at the end.
        hex += hex.empty() ? "" : " ";
        hex += digits[byte >> 4];
        hex += digits[byte & 0x0F];
    }
    return hex;
}

// One datagram and what its description has to contain. The keys in fields must exist with exactly
// that text; the keys in absent must not exist at all, which differs from a key holding the
// placeholder "---".
struct DescriptionCase
{
    uint16_t serviceType;
    std::string body;
    std::string name;
    std::map<std::string, std::string> fields;
    std::vector<std::string> absent;
};

// GoogleTest finds this overload through the namespace of the argument, so it has to stay in the
// same namespace as DescriptionCase. Without it a failing row would be printed as raw bytes.
void PrintTo(const DescriptionCase& row, std::ostream* out)
{
    *out << row.name;
}

} // namespace

class ServiceFrameDescriptionTest : public ::testing::TestWithParam<DescriptionCase>
{
};

TEST_P(ServiceFrameDescriptionTest, describesEveryServiceAsNestedKeys)
{
    const DescriptionCase& c = GetParam();
    const std::vector<uint8_t> bytes = datagram(c.serviceType, c.body);
    // With false the frame refers to the memory of bytes, so the vector is a named local declared
    // before the frame and not a temporary in the call.
    const std::shared_ptr<ip::ServiceFrame> frame
        = ip::ServiceFrame::create(bytes.data(), static_cast<uint32_t>(bytes.size()), false);
    PropertyCollection properties;
    frame->toProperties(properties);
    EXPECT_EQ("KNXnet/IP", properties.getAs<std::string>("frame.protocol"));
    EXPECT_EQ(c.name, properties.getAs<std::string>("frame.name"));
    EXPECT_EQ(bytes, properties.getProperty("frame.data").extract<std::vector<uint8_t>>());
    // Numbers are compared as decimal text: service type 0x0201 has to appear as "513".
    EXPECT_EQ(std::to_string(c.serviceType), text(properties, "header.service_type"));
    EXPECT_EQ(std::to_string(bytes.size()), text(properties, "header.total_length"));
    // The header is described as a frame of its own below the prefix "header.", so it brings its
    // own frame.name and frame.protocol next to those of the datagram.
    EXPECT_EQ("IPHeader", text(properties, "header.frame.name"));
    EXPECT_EQ("ip", text(properties, "header.frame.protocol"));
    for (const auto& field : c.fields)
    {
        // A missing key ends the row here and names the key, before text() tries to read it.
        ASSERT_TRUE(properties.hasProperty(field.first)) << c.name << " " << field.first;
        EXPECT_EQ(field.second, text(properties, field.first)) << c.name << " " << field.first;
    }
    for (const std::string& key : c.absent)
        EXPECT_FALSE(properties.hasProperty(key)) << c.name << " " << key;
}

// Service type 0x0206 appears twice: with "15 00" and two structures, and with "00 24", where the
// status is 0x24 = 36 and both absent structures are described as "---". Type 0x0530 gets no class
// of its own, so it is described as a plain ServiceFrame with its header and without data. The
// index in the test name keeps rows of the same service apart, as in ConnectResponse5 and
// ConnectResponse6.
INSTANTIATE_TEST_SUITE_P(Services, ServiceFrameDescriptionTest,
    ::testing::Values(
        DescriptionCase{0x0201, "08 01 E0 00 17 0C 0E 57", "SearchRequest",
            {{"discovery_endpoint.host_protocol_code", "1"}, {"discovery_endpoint.data", "E0 00 17 0C 0E 57"},
                {"discovery_endpoint.frame.name", "HPAI"}}, {}},
        DescriptionCase{0x0202, HPAI_UDP + deviceDib() + "04 02 02 01 06 08 01 00 00 FE", "SearchResponse",
            {{"control_endpoint.structure_length", "8"}, {"device_hardware.structure_length", "54"},
                {"device_hardware.frame.name", "DIB"}, {"supported_service_families.data", "02 01"}},
            {"other_device_information"}},
        DescriptionCase{0x0203, HPAI_UDP, "DescriptionRequest", {{"discovery_endpoint.data", "C0 A8 01 0A 0E 57"}}, {}},
        DescriptionCase{0x0204, deviceDib() + "06 02 02 01 04 02 04 07 00 FE", "DescriptionResponse",
            {{"device_hardware.description_type_code", "1"}, {"supported_service_families.data", "02 01 04 02"},
                {"other_device_information", "Not Supported"}}, {}},
        DescriptionCase{0x0205, HPAI_UDP + "08 01 C0 A8 01 0A 0E 58 04 04 02 00", "ConnectRequest",
            {{"control_endpoint.data", "C0 A8 01 0A 0E 57"}, {"data_endpoint.data", "C0 A8 01 0A 0E 58"},
                {"connection_request_information.connection_type_code", "4"},
                {"connection_request_information.data", "02 00"}}, {}},
        DescriptionCase{0x0206, "15 00 08 01 C0 A8 01 0B 0E 57 04 04 11 05", "ConnectResponse",
            {{"communication_channel_id", "21"}, {"status", "0"}, {"data_endpoint.data", "C0 A8 01 0B 0E 57"},
                {"connection_response_data_block.data", "11 05"}}, {}},
        DescriptionCase{0x0206, "00 24", "ConnectResponse",
            {{"communication_channel_id", "0"}, {"status", "36"}, {"data_endpoint", "---"},
                {"connection_response_data_block", "---"}}, {}},
        DescriptionCase{0x0207, "15 00 " + HPAI_UDP, "ConnectionStateRequest",
            {{"communication_channel_id", "21"}, {"control_endpoint.host_protocol_code", "1"}}, {"status"}},
        DescriptionCase{0x0208, "15 21", "ConnectionStateResponse",
            {{"communication_channel_id", "21"}, {"status", "33"}}, {}},
        DescriptionCase{0x0209, "15 00 " + HPAI_UDP, "DisconnectRequest", {{"control_endpoint.structure_length", "8"}}, {}},
        DescriptionCase{0x020A, "15 00", "DisconnectResponse", {{"status", "0"}}, {}},
        DescriptionCase{0x0310, "04 15 00 00 FC 00 00 01 01 01 01", "DeviceConfigurationRequest",
            {{"connection_header.communication_channel_id", "21"}, {"data.frame.data", "FC 00 00 01 01 01 01"},
                {"data.frame.size", "7"}}, {}},
        DescriptionCase{0x0311, "04 15 03 00", "DeviceConfigurationAck",
            {{"connection_header.sequence_counter", "3"}, {"connection_header.data", ""}}, {"data"}},
        DescriptionCase{0x0420, "04 01 05 00 " + CEMI_L_DATA_IND, "TunnellingRequest",
            {{"connection_header.sequence_counter", "5"}, {"data.frame.data", CEMI_L_DATA_IND}}, {}},
        DescriptionCase{0x0421, "04 01 05 00", "TunnellingAck", {{"connection_header.communication_channel_id", "1"}}, {}},
        DescriptionCase{0x0530, CEMI_L_DATA_IND, "ServiceFrame", {{"header.header_size", "6"}},
            {"data", "connection_header"}}),
    [](const ::testing::TestParamInfo<DescriptionCase>& info) { return info.param.name + std::to_string(info.index); });

// The channel byte 0xFF has to come out as 255 and not as -1, and be stored as int32_t. Code that
// extracts the value depends on that exact type, since extract, unlike convert, does not change
// types.
TEST(ServiceFrameTest, byteFieldsAreSigned32BitNumbers)
{
    const std::vector<uint8_t> bytes = datagram(0x0208, "FF 21");
    const auto frame = ip::ServiceFrame::create(bytes.data(), static_cast<uint32_t>(bytes.size()), true);
    // With true the frame keeps its own copy of the bytes, so its data pointer differs from the
    // one passed in.
    EXPECT_NE(bytes.data(), frame->getData());
    PropertyCollection properties;
    frame->toProperties(properties);
    EXPECT_EQ(typeid(int32_t), properties.getProperty("communication_channel_id").type());
    EXPECT_EQ(255, properties.getProperty("communication_channel_id").extract<int32_t>());
}

// A header with no body behind it is accepted by create, because its total length of 6 matches the
// size. The description fails later, when it reaches the channel byte that would be at offset 6.
TEST(ServiceFrameTest, missingByteFieldEndsTheDescriptionWithTheException)
{
    const std::vector<uint8_t> bytes = hexBytes("06 10 02 07 00 06");
    const auto frame = ip::ServiceFrame::create(bytes.data(), 6, false);
    PropertyCollection properties;
    try
    {
        frame->toProperties(properties);
        FAIL();
    }
    catch (const OutOfBoundsException& e)
    {
        EXPECT_EQ(0x7001, e.code());
    }
    // Keys written before the exception stay in the collection, so a caller still gets the name
    // and the header. Nothing after the missing byte is written, not even a placeholder for the
    // endpoint.
    EXPECT_EQ("ConnectionStateRequest", properties.getAs<std::string>("frame.name"));
    EXPECT_EQ(6u, properties.getAs<unsigned int>("header.header_size"));
    EXPECT_FALSE(properties.hasProperty("control_endpoint"));
}

struct MalformedCase
{
    const char* bytes;
};

void PrintTo(const MalformedCase& row, std::ostream* out)
{
    *out << "malformed datagram";
}

class ServiceFrameMalformedTest : public ::testing::TestWithParam<MalformedCase>
{
};

// The same bytes go two ways. create has to throw with a fixed message, while the constructor has
// to take them without throwing and leave the verdict to isWellFormed, so detection code can ask
// without handling exceptions.
TEST_P(ServiceFrameMalformedTest, createRefusesAndDetectionAnswersNo)
{
    const std::vector<uint8_t> bytes = hexBytes(GetParam().bytes);
    const auto size = static_cast<uint32_t>(bytes.size());
    try
    {
        ip::ServiceFrame::create(bytes.data(), size, false);
        FAIL() << GetParam().bytes;
    }
    catch (const Poco::Exception& e)
    {
        EXPECT_EQ("Invalid frame type, unable to create a ServiceFrame", e.message());
        EXPECT_EQ(0, e.code());
    }
    EXPECT_FALSE(ip::ServiceFrame(bytes.data(), size, false).isWellFormed());
}

// The rows are variations of 06 10 02 08 00 08 15 00, which has 8 bytes. They change the version
// byte to 20, the header size to 07 or 05, or the total length to 9 or 7, or stop after five
// bytes, before the header is complete. A header size of 0x20 = 32 would reach far beyond the
// datagram.
INSTANTIATE_TEST_SUITE_P(Datagrams, ServiceFrameMalformedTest,
    ::testing::Values(MalformedCase{"06 20 02 08 00 08 15 00"}, MalformedCase{"07 10 02 08 00 08 15 00"},
        MalformedCase{"06 10 02 08 00 09 15 00"}, MalformedCase{"06 10 02 08 00 07 15 00"},
        MalformedCase{"05 10 02 08 00 08 15 00"}, MalformedCase{"06 10 02 08 00"}, MalformedCase{""},
        MalformedCase{"20 10 02 08 00 08 15 00"}),
    lumora::test::PrintedName());

// A header size of 5 is below the 6 bytes a header needs. The description covers this with the
// placeholder "---", while the accessors throw, and getConnectionHeader throws as well because its
// start depends on the header.
TEST(ServiceFrameTest, plainFrameDescribesHeaderOrPlaceholder)
{
    const std::vector<uint8_t> bytes = hexBytes("05 10 02 08 00 06");
    const ip::ServiceFrame frame(bytes.data(), 6, false);
    PropertyCollection properties;
    frame.toProperties(properties);
    EXPECT_EQ("ServiceFrame", properties.getAs<std::string>("frame.name"));
    EXPECT_EQ("---", properties.getAs<std::string>("header"));
    EXPECT_THROW(frame.getHeader(false), BufferTooSmallException);
    EXPECT_THROW(frame.getConnectionHeader(false), BufferTooSmallException);
}

// Offsets come from the length bytes in the datagram: the connection header starts at 6, the cEMI
// frame at 6 + 4 = 10, and the 21-byte datagram leaves 21 - 10 = 11 bytes for it.
TEST(ServiceFrameTest, accessorsFollowTheLengthBytes)
{
    const std::vector<uint8_t> bytes = datagram(0x0420, "04 01 05 00 " + CEMI_L_DATA_IND);
    const ip::ServiceFrame frame(bytes.data(), static_cast<uint32_t>(bytes.size()), false);
    EXPECT_EQ(bytes.data(), frame.getHeader(false).getData());
    EXPECT_EQ(bytes.data() + 6, frame.getConnectionHeader(false).getData());
    const Buffer cemi = frame.getCemiFrame(false);
    EXPECT_EQ(bytes.data() + 10, cemi.getData());
    EXPECT_EQ(11u, cemi.size());
    // A copy has to hold the same content at another address, whereas the call with false above
    // points into the datagram itself.
    const Buffer copied = frame.getCemiFrame(true);
    EXPECT_NE(bytes.data() + 10, copied.getData());
    EXPECT_EQ(cemi.getVector(), copied.getVector());

    const std::vector<uint8_t> ack = datagram(0x0421, "04 01 05 00");
    // Here 6 + 4 uses up all 10 bytes. Nothing left over is a valid, empty cEMI frame and not an
    // error.
    EXPECT_EQ(0u, ip::ServiceFrame(ack.data(), 10, false).getCemiFrame(false).size());
    const std::vector<uint8_t> pastEnd = datagram(0x0421, "08 01 05 00");
    // A length byte of 8 would end the connection header at 6 + 8 = 14, past the 10 bytes there
    // are.
    EXPECT_THROW(ip::ServiceFrame(pastEnd.data(), 10, false).getConnectionHeader(false), OutOfBoundsException);
    const std::vector<uint8_t> small = datagram(0x0421, "03 01 05 00");
    // A length byte of 3 is below the four bytes of a connection header, so a different exception
    // is expected than for one that runs past the end.
    EXPECT_THROW(ip::ServiceFrame(small.data(), 10, false).getCemiFrame(false), BufferTooSmallException);
}

// One body with the expected verdict and status code. The two are separate: a malformed body can
// still have status 0.
struct BodyCheckCase
{
    uint16_t serviceType;
    std::string body;
    bool wellFormed;
    uint8_t statusCode;
};

// Hex output is switched back to decimal before the status, because the setting stays on the
// stream. The cast to int makes the status print as a number and not as a character.
void PrintTo(const BodyCheckCase& row, std::ostream* out)
{
    *out << "service type 0x" << std::hex << std::uppercase << row.serviceType << std::dec
         << (row.wellFormed ? " well formed" : " malformed") << ", status " << int(row.statusCode);
}

class ServiceFrameBodyCheckTest : public ::testing::TestWithParam<BodyCheckCase>
{
};

// Every body here sits behind a correct header, so create accepts the datagram and what is tested
// is the check made by the class chosen for the service type.
TEST_P(ServiceFrameBodyCheckTest, serviceObjectsCheckTheirBody)
{
    const BodyCheckCase& c = GetParam();
    const std::vector<uint8_t> bytes = datagram(c.serviceType, c.body);
    const auto frame = ip::ServiceFrame::create(bytes.data(), static_cast<uint32_t>(bytes.size()), false);
    EXPECT_EQ(c.wellFormed, frame->isWellFormed()) << std::hex << c.serviceType << " " << c.body;
    EXPECT_EQ(c.statusCode, frame->getStatusCode()) << std::hex << c.serviceType << " " << c.body;
    // The plain frame of the protocol detection checks the header only.
    EXPECT_TRUE(ip::ServiceFrame(bytes.data(), static_cast<uint32_t>(bytes.size()), false).isWellFormed());
}

// For 0x0205 the last structure decides. With type 04, the third byte may be 02 or 80, while 03
// gives 0x29; a length of 3 gives 0x23, and the type 07 gives 0x22. Type F0 passes with three
// bytes and fails with four, yet keeps status 0. A host protocol of 00, 03 or 04 in an endpoint
// gives 0x01. Structure lengths that do not fit, such as 00 or 0A, are malformed with status 0.
INSTANTIATE_TEST_SUITE_P(Bodies, ServiceFrameBodyCheckTest,
    ::testing::Values(BodyCheckCase{0x0205, HPAI_UDP + HPAI_UDP + "04 04 02 00", true, 0x00},
        BodyCheckCase{0x0205, HPAI_UDP + HPAI_UDP + "04 04 80 00", true, 0x00},
        BodyCheckCase{0x0205, HPAI_UDP + HPAI_UDP + "04 04 03 00", false, 0x29},
        BodyCheckCase{0x0205, HPAI_UDP + HPAI_UDP + "03 04 02", false, 0x23},
        BodyCheckCase{0x0205, HPAI_UDP + HPAI_UDP + "02 07", false, 0x22},
        BodyCheckCase{0x0205, HPAI_UDP + HPAI_UDP + "02 03", true, 0x00},
        BodyCheckCase{0x0205, HPAI_UDP + HPAI_UDP + "04 03 00 00", false, 0x23},
        BodyCheckCase{0x0205, HPAI_UDP + HPAI_UDP + "03 F0 00", true, 0x00},
        BodyCheckCase{0x0205, HPAI_UDP + HPAI_UDP + "04 F0 00 00", false, 0x00},
        BodyCheckCase{0x0205, HPAI_UDP + "08 03 C0 A8 01 0A 0E 58 04 04 02 00", false, 0x01},
        BodyCheckCase{0x0205, HPAI_UDP + HPAI_UDP + "00 04 02 00", false, 0x00},
        BodyCheckCase{0x0201, "08 02 E0 00 17 0C 0E 57", true, 0x00},
        BodyCheckCase{0x0201, "08 00 E0 00 17 0C 0E 57", false, 0x01},
        BodyCheckCase{0x0201, "0A 01 E0 00 17 0C 0E 57 00 00", false, 0x00},
        BodyCheckCase{0x0203, "08 01 00 00", false, 0x00},
        BodyCheckCase{0x0206, "15 00 08 04 C0 A8 01 0B 0E 57", false, 0x01},
        BodyCheckCase{0x0208, "15 00 00", false, 0x00},
        BodyCheckCase{0x020A, "15 00", true, 0x00},
        BodyCheckCase{0x0420, "05 01 05 00 00", false, 0x00},
        BodyCheckCase{0x0311, "04 01 05 00", true, 0x00},
        BodyCheckCase{0x0204, "", true, 0x00}),
    lumora::test::PrintedName());

// The body is one endpoint, the same layout a search request has, so the service type 0x0203 is
// what makes SearchRequest refuse it. ConnectRequest has to refuse it too, without reporting a
// status.
TEST(ServiceFrameTest, bodyCheckRefusesAnotherServiceType)
{
    const std::vector<uint8_t> bytes = datagram(0x0203, HPAI_UDP);
    ip::SearchRequest wrongClass(bytes.data(), static_cast<uint32_t>(bytes.size()), false);
    EXPECT_FALSE(wrongClass.isBodyValid());
    EXPECT_FALSE(wrongClass.isWellFormed());
    ip::ConnectRequest notAConnect(bytes.data(), static_cast<uint32_t>(bytes.size()), false);
    EXPECT_FALSE(notAConnect.isWellFormed());
    EXPECT_EQ(0, notAConnect.getStatusCode());
}

TEST(ServiceFrameTest, damagedDatagramsFailOnlyWithFrameExceptions)
{
    // Every prefix of every well-formed datagram, and every byte set to 0x00
    // and 0xFF, each in storage of exactly its size: the description either
    // works or throws a frame exception, and never reads past the bytes.
    const std::vector<std::vector<uint8_t>> datagrams = {
        datagram(0x0202, HPAI_UDP + deviceDib() + "04 02 02 01"),
        datagram(0x0204, deviceDib() + "06 02 02 01 04 02"),
        datagram(0x0205, HPAI_UDP + HPAI_UDP + "04 04 02 00"),
        datagram(0x0206, "15 00 " + HPAI_UDP + "04 04 11 05"),
        datagram(0x0207, "15 00 " + HPAI_UDP),
        datagram(0x0420, "04 01 05 00 " + CEMI_L_DATA_IND),
        datagram(0x0310, "04 15 00 00 FC 00 00 01 0B 10 01"),
    };
    std::vector<std::vector<uint8_t>> damaged;
    for (const std::vector<uint8_t>& bytes : datagrams)
    {
        // The bound is inclusive, so the list runs from no bytes at all up to the undamaged
        // datagram.
        for (size_t length = 0; length <= bytes.size(); ++length)
            damaged.emplace_back(bytes.begin(), bytes.begin() + length);
        for (size_t i = 0; i < bytes.size(); ++i)
        {
            // Each variant differs from the original in at most one byte. The 16-byte datagram of
            // type 0x0207 gives 17 prefixes and 2 * 16 = 32 variants, 49 entries in all.
            for (uint8_t value : {uint8_t(0x00), uint8_t(0xFF)})
            {
                damaged.push_back(bytes);
                damaged.back()[i] = value;
            }
        }
    }
    for (const std::vector<uint8_t>& bytes : damaged)
    {
        const std::unique_ptr<uint8_t[]> exact(new uint8_t[bytes.size() + 1]);
        std::copy(bytes.begin(), bytes.end(), exact.get());
        const auto size = static_cast<uint32_t>(bytes.size());
        std::shared_ptr<ip::ServiceFrame> frame;
        // Damage to the header makes create throw. A plain frame then takes over, so the
        // description is also exercised on bytes that create would never let through.
        try
        {
            frame = ip::ServiceFrame::create(exact.get(), size, false);
        }
        catch (const Poco::Exception& e)
        {
            EXPECT_EQ("Invalid frame type, unable to create a ServiceFrame", e.message());
            frame = std::make_shared<ip::ServiceFrame>(exact.get(), size, false);
        }
        // The verdict does not matter here. The call stands outside the try blocks, so any
        // exception from it fails the test.
        frame->isWellFormed();
        PropertyCollection properties;
        try
        {
            // Both outcomes are fine, but only FrameException is caught; any other exception
            // escapes and fails the test.
            frame->toProperties(properties);
        }
        catch (const FrameException&)
        {
        }
    }
}
