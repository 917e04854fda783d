// The client's frame model: bytes of every request it sends and the parse
// rules of the responses (trailing bytes, wrong service, short datagram,
// protocol version).

#include "knxnetip-formats/KnxNetIpFrames.h"

#include "support/Tshark.h"

#include <gtest/gtest.h>

#include <Poco/Exception.h>

#include <functional>

using namespace lumora::knx;
using Bytes = std::vector<uint8_t>;

namespace {

// Gives both endpoints the same address but ports that differ by one, so that swapping the control
// and data endpoints would show in the bytes. The result must match ENDPOINTS.
void fillEndpoints(ConnectRequestBody& body)
{
    body.getControlEndpoint().setIpAddress("10.231.0.2");
    body.getControlEndpoint().setPort(0x1234);
    body.getDataEndpoint().setIpAddress("10.231.0.2");
    body.getDataEndpoint().setPort(0x1235);
}

// Default-constructs a frame, lets the callback change it and returns the serialized bytes. Fields
// the callback leaves alone therefore show their defaults. F cannot be deduced from a lambda
// passed as std::function, so callers have to name the frame type.
template <typename F>
Bytes written(const std::function<void(F&)>& fill)
{
    F frame;
    fill(frame);
    Bytes bytes;
    writeTo(frame, bytes);
    return bytes;
}

struct RequestCase
{
    // Becomes part of the generated test name, so it must be unique and hold only characters
    // GoogleTest accepts there.
    const char* name;
    // Built on demand rather than stored, because the byte test and the tshark test each need the
    // datagram.
    std::function<Bytes()> build;
    Bytes expected;
};

void PrintTo(const RequestCase& c, std::ostream* os)
{
    *os << c.name;
}

// Two blocks of 8 bytes: length 8, protocol code 1, four address bytes and the port with its high
// byte first. It must stay above REQUESTS, whose initializer reads it; variables in one source
// file are initialized in order of definition.
const Bytes ENDPOINTS = {0x08, 0x01, 10, 231, 0, 2, 0x12, 0x34, 0x08, 0x01, 10, 231, 0, 2, 0x12, 0x35};

Bytes concat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Bytes 4 and 5 of each expected datagram hold the total length, header included. For
// tunnelingConnect that is 6 header bytes + 16 endpoint bytes + 4 CRI bytes = 26 = 0x1A; the
// extended CRI is two bytes longer and gives 0x1C. A new case is picked up by both the byte test
// and the tshark test.
const RequestCase REQUESTS[] = {
    {"tunnelingConnect",
        [] {
            return written<TunnelingConnectRequestFrame>([](TunnelingConnectRequestFrame& f) {
                fillEndpoints(f.getBody());
                f.getBody().getCri().setKnxLayer(0x02);
            });
        },
        concat({{0x06, 0x10, 0x02, 0x05, 0x00, 0x1A}, ENDPOINTS, {0x04, 0x04, 0x02, 0x00}})},
    {"extendedTunnelingConnect",
        [] {
            return written<ExtendedTunnelingConnectRequestFrame>([](ExtendedTunnelingConnectRequestFrame& f) {
                fillEndpoints(f.getBody());
                f.getBody().getCri().setKnxLayer(0x80);
                f.getBody().getCri().setIndividualAddress(0x11F3);
            });
        },
        concat({{0x06, 0x10, 0x02, 0x05, 0x00, 0x1C}, ENDPOINTS, {0x06, 0x04, 0x80, 0x00, 0x11, 0xF3}})},
    {"managementConnect",
        [] {
            return written<ManagementConnectRequestFrame>(
                [](ManagementConnectRequestFrame& f) { fillEndpoints(f.getBody()); });
        },
        concat({{0x06, 0x10, 0x02, 0x05, 0x00, 0x18}, ENDPOINTS, {0x02, 0x03}})},
    {"connectionState",
        [] {
            return written<ConnectionStateRequestFrame>([](ConnectionStateRequestFrame& f) {
                f.getBody().setChannelId(7);
                f.getBody().getControlEndpoint().setIpAddress("10.231.0.2");
                f.getBody().getControlEndpoint().setPort(0x1234);
            });
        },
        {0x06, 0x10, 0x02, 0x07, 0x00, 0x10, 0x07, 0x00, 0x08, 0x01, 10, 231, 0, 2, 0x12, 0x34}},
    {"disconnectOverTcp",
        [] {
            return written<DisconnectRequestFrame>([](DisconnectRequestFrame& f) {
                f.getBody().setChannelId(9);
                // The protocol code changes the second byte of the endpoint block to 0x02. The
                // port is not set here, so its two zero bytes are the default.
                f.getBody().getControlEndpoint().setHostProtocolCode(Hpai::IPV4_TCP);
                f.getBody().getControlEndpoint().setIpAddress("0.0.0.0");
            });
        },
        {0x06, 0x10, 0x02, 0x09, 0x00, 0x10, 0x09, 0x00, 0x08, 0x02, 0, 0, 0, 0, 0, 0}},
    {"tunnelingRequest",
        [] {
            return written<TunnelingRequestFrame>([](TunnelingRequestFrame& f) {
                f.getBody().getConnectionHeader().setChannelId(3);
                f.getBody().getConnectionHeader().setSequenceCounter(0x42);
                f.getBody().setData({0x11, 0x00, 0xBC, 0xE0, 0x00, 0x00, 0x0A, 0x03, 0x01, 0x00, 0x81});
            });
        },
        {0x06, 0x10, 0x04, 0x20, 0x00, 0x15, 0x04, 0x03, 0x42, 0x00, 0x11, 0x00, 0xBC, 0xE0, 0x00, 0x00, 0x0A, 0x03,
            0x01, 0x00, 0x81}},
    {"tunnelingAck",
        [] {
            return written<TunnelingAckFrame>([](TunnelingAckFrame& f) {
                f.getBody().getConnectionHeader().setChannelId(3);
                f.getBody().getConnectionHeader().setSequenceCounter(0xFF);
            });
        },
        {0x06, 0x10, 0x04, 0x21, 0x00, 0x0A, 0x04, 0x03, 0xFF, 0x00}},
    {"deviceConfigurationAck",
        [] {
            // Only the channel is set, which pins the default sequence counter and status to zero.
            return written<DeviceConfigurationAckFrame>(
                [](DeviceConfigurationAckFrame& f) { f.getBody().getConnectionHeader().setChannelId(1); });
        },
        {0x06, 0x10, 0x03, 0x11, 0x00, 0x0A, 0x04, 0x01, 0x00, 0x00}},
    {"searchRequest",
        [] {
            return written<SearchRequestFrame>([](SearchRequestFrame& f) {
                f.getBody().getHpai().setIpAddress("224.0.23.12");
                // 3671 is 0x0E57, written as 0x0E 0x57.
                f.getBody().getHpai().setPort(3671);
            });
        },
        {0x06, 0x10, 0x02, 0x01, 0x00, 0x0E, 0x08, 0x01, 224, 0, 23, 12, 0x0E, 0x57}},
};

class RequestBytesTest : public ::testing::TestWithParam<RequestCase>
{
};

TEST_P(RequestBytesTest, writesTheStandardLayout)
{
    EXPECT_EQ(GetParam().expected, GetParam().build());
}

INSTANTIATE_TEST_SUITE_P(Requests, RequestBytesTest, ::testing::ValuesIn(REQUESTS),
    [](const ::testing::TestParamInfo<RequestCase>& info) { return std::string(info.param.name); });

// tshark decodes what we send as the same service and fields.
TEST(RequestBytesTest, tsharkDecodesTheRequests)
{
    // Without the external program there is nothing to compare with, so the test is skipped rather
    // than failed.
    if (!lumora::test::tsharkAvailable())
        GTEST_SKIP() << "tshark not installed";
    lumora::test::Datagrams datagrams;
    for (const auto& c : REQUESTS)
        datagrams.push_back(c.build());
    auto rows = lumora::test::tsharkFields(datagrams, {"knxip.service", "knxip.totallength", "_ws.expert"});
    // Has to be an ASSERT: the loop uses one index for rows, datagrams and REQUESTS, and a missing
    // row would pair results with the wrong request.
    ASSERT_EQ(datagrams.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i)
    {
        // Service type from header bytes 2 and 3, high byte first: 0x02 and 0x05 give 0x0205.
        const unsigned service = (datagrams[i][2] << 8) | datagrams[i][3];
        // Base 0 lets stoul take the number with or without a 0x prefix.
        EXPECT_EQ(service, std::stoul(rows[i][0], nullptr, 0)) << REQUESTS[i].name;
        // Compares tshark's total length, as decimal text, with the real datagram size, for
        // example "26" for tunnelingConnect.
        EXPECT_EQ(std::to_string(datagrams[i].size()), rows[i][1]) << REQUESTS[i].name;
        // A TCP endpoint inside a UDP capture is expected to be flagged.
        if (std::string(REQUESTS[i].name) != "disconnectOverTcp")
            EXPECT_EQ("", rows[i][2]) << REQUESTS[i].name << " has expert info";
    }
}

struct ParseCase
{
    const char* name;
    Bytes datagram;
    // INVALID means that the read completes but isValid() is false; THROWS means that the data
    // ends before the frame is complete. Callers need to handle both.
    enum Outcome
    {
        VALID,
        INVALID,
        THROWS
    } outcome;
};

void PrintTo(const ParseCase& c, std::ostream* os)
{
    *os << c.name;
}

class ConnectionStateResponseParseTest : public ::testing::TestWithParam<ParseCase>
{
};

TEST_P(ConnectionStateResponseParseTest, acceptsOnlyWhatTheRulesAccept)
{
    ConnectionStateResponseFrame frame;
    // The throwing cases return early, because after a failed read there is no result whose
    // validity could be checked.
    if (GetParam().outcome == ParseCase::THROWS)
    {
        EXPECT_THROW(readFrom(frame, GetParam().datagram), Poco::Exception);
        return;
    }
    readFrom(frame, GetParam().datagram);
    EXPECT_EQ(GetParam().outcome == ParseCase::VALID, frame.isValid());
}

// The total length field is not compared with the data: 0x30 claims 48 bytes for a datagram of 8
// and still passes. Extra bytes after the body pass too. Service, protocol version and header
// length each make the frame invalid, whereas a missing status byte or a cut header throws.
INSTANTIATE_TEST_SUITE_P(Datagrams, ConnectionStateResponseParseTest,
    ::testing::Values(ParseCase{"plain", {0x06, 0x10, 0x02, 0x08, 0x00, 0x08, 0x05, 0x00}, ParseCase::VALID},
        ParseCase{"trailingBytes", {0x06, 0x10, 0x02, 0x08, 0x00, 0x08, 0x05, 0x00, 0xAA, 0xBB}, ParseCase::VALID},
        ParseCase{"totalLengthDisagrees", {0x06, 0x10, 0x02, 0x08, 0x00, 0x30, 0x05, 0x00}, ParseCase::VALID},
        ParseCase{"wrongService", {0x06, 0x10, 0x02, 0x0A, 0x00, 0x08, 0x05, 0x00}, ParseCase::INVALID},
        ParseCase{"protocolVersion2", {0x06, 0x20, 0x02, 0x08, 0x00, 0x08, 0x05, 0x00}, ParseCase::INVALID},
        ParseCase{"headerLength8", {0x08, 0x10, 0x02, 0x08, 0x00, 0x08, 0x05, 0x00}, ParseCase::INVALID},
        ParseCase{"endsAfterChannelId", {0x06, 0x10, 0x02, 0x08, 0x00, 0x08, 0x05}, ParseCase::THROWS},
        ParseCase{"shortHeader", {0x06, 0x10, 0x02}, ParseCase::THROWS}),
    [](const ::testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.name); });

// Positive and negative responses share service 0x0206 and differ in their bodies. A reader that
// expects the positive form fails by exception on a refusal, and the same bytes then have to be
// read as a negative frame to get the status.
TEST(ConnectResponseParseTest, positiveKeepsCrdNegativeBodyIsTooShort)
{
    // Total length 0x14 is 20 bytes: 6 for the header, 2 for channel and status, 8 for the
    // endpoint and 4 for the CRD.
    const Bytes positive = {0x06, 0x10, 0x02, 0x06, 0x00, 0x14, 0x15, 0x00, 0x08, 0x01, 10, 231, 0, 1, 0x0E, 0x57,
        0x04, 0x04, 0x11, 0xF0};
    GenericPositiveConnectResponseFrame frame;
    readFrom(frame, positive);
    ASSERT_TRUE(frame.isValid());
    EXPECT_EQ(0x15, frame.getBody().getChannelId());
    // The generic frame keeps the CRD raw, with its length and type bytes, so that it can be
    // parsed in a second step by the type that fits the connection.
    EXPECT_EQ((Bytes{0x04, 0x04, 0x11, 0xF0}), frame.getBody().getCrd());
    TunnelingCRD crd;
    readFrom(crd, frame.getBody().getCrd());
    EXPECT_TRUE(crd.isValid());
    EXPECT_EQ(0x11F0, crd.getIndividualAddress());

    // Ends after channel 0 and status 0x24, leaving no endpoint or CRD for the positive form to
    // read.
    const Bytes negative = {0x06, 0x10, 0x02, 0x06, 0x00, 0x08, 0x00, 0x24};
    GenericPositiveConnectResponseFrame notPositive;
    EXPECT_THROW(readFrom(notPositive, negative), Poco::Exception);
    NegativeConnectResponseFrame negativeFrame;
    readFrom(negativeFrame, negative);
    EXPECT_TRUE(negativeFrame.isValid());
    EXPECT_EQ(0x24, negativeFrame.getBody().getStatus());
}

TEST(GenericDataAckFrameTest, acceptsEitherAckAndValidatorMatchesChannelAndSequence)
{
    // The same ack body is accepted under three service types. The casts split each one into two
    // bytes, so 0x0421 becomes 0x04 0x21.
    for (uint16_t service : {0x0421, 0x0311, 0x0530})
    {
        const Bytes ack = {0x06, 0x10, static_cast<uint8_t>(service >> 8), static_cast<uint8_t>(service), 0x00, 0x0A,
            0x04, 0x07, 0x12, 0x27};
        GenericDataAckFrame frame;
        readFrom(frame, ack);
        EXPECT_TRUE(frame.isValid()) << service;
        // The validators take the expected channel and sequence counter up front and compare them
        // after the read. Each of the two wrong ones differs in a single value, so both
        // comparisons are tested on their own.
        GenericDataAckFrameValidator right(7, 0x12), otherChannel(8, 0x12), otherSequence(7, 0x13);
        readFrom(right, ack);
        readFrom(otherChannel, ack);
        readFrom(otherSequence, ack);
        EXPECT_TRUE(right.isValid());
        // A non-zero status leaves the ack valid: isValid() says that this is the awaited ack, not
        // that the request succeeded, so the status has to be looked at separately.
        EXPECT_EQ(0x27, right.getBody().getStatus());
        EXPECT_FALSE(otherChannel.isValid());
        EXPECT_FALSE(otherSequence.isValid());
    }
    // A server's data request with the same channel and counter is no ack.
    GenericDataAckFrameValidator notAnAck(7, 0x12);
    readFrom(notAnAck, Bytes{0x06, 0x10, 0x04, 0x20, 0x00, 0x15, 0x04, 0x07, 0x12, 0x00, 0x29, 0x00, 0xBC, 0xE0, 0x11,
                           0xFA, 0x0A, 0x03, 0x01, 0x00, 0x81});
    EXPECT_FALSE(notAnAck.isValid());
    // Channel, counter and service all match here; only version byte 0x20 makes the frame invalid.
    GenericDataAckFrameValidator badVersion(7, 0x12);
    readFrom(badVersion, Bytes{0x06, 0x20, 0x04, 0x21, 0x00, 0x0A, 0x04, 0x07, 0x12, 0x00});
    EXPECT_FALSE(badVersion.isValid());
}

// ChannelIdValidator adds an expected channel to an ordinary response frame. Both objects read
// identical bytes, so the different results come from the constructor argument alone.
TEST(ChannelIdValidatorTest, responseOfAnotherChannelIsNotTheAwaitedOne)
{
    const Bytes response = {0x06, 0x10, 0x02, 0x0A, 0x00, 0x08, 0x05, 0x00};
    ChannelIdValidator<DisconnectResponseFrame> mine(5), other(6);
    readFrom(mine, response);
    readFrom(other, response);
    EXPECT_TRUE(mine.isValid());
    EXPECT_FALSE(other.isValid());
}

TEST(KnxNetIpHeaderTest, bodyTooLargeForTheTotalLength)
{
    KnxNetIpHeader header;
    // The total length is a 16-bit field that includes the 6-byte header. A body of 65529 bytes
    // gives exactly 65535; one byte more would need 65536 and is refused instead of wrapping to 0.
    EXPECT_NO_THROW(header.setBodyLength(0xFFFF - 6));
    EXPECT_THROW(header.setBodyLength(0xFFFF - 5), Poco::RangeException);
}

TEST(ConnectionBlocksTest, crisAreValidOnlyWithTheirTypeAndLength)
{
    TunnelingCRI cri;
    readFrom(cri, Bytes{0x04, 0x04, 0x02, 0x00});
    EXPECT_TRUE(cri.isValid());
    // The same object is read again, so validity must follow the latest bytes and not the earlier
    // good block. This block has a wrong type; the next claims 6 bytes where a plain tunnelling
    // CRI has 4. Neither throws.
    readFrom(cri, Bytes{0x04, 0x03, 0x02, 0x00});
    EXPECT_FALSE(cri.isValid());
    readFrom(cri, Bytes{0x06, 0x04, 0x02, 0x00});
    EXPECT_FALSE(cri.isValid());
    TunnelingCRD crd;
    readFrom(crd, Bytes{0x04, 0x03, 0x11, 0x01});
    EXPECT_FALSE(crd.isValid());
}

} // namespace
