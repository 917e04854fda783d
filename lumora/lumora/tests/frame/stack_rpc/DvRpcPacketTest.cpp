/*
 * Exercises DvRpcPacket, a 12-byte big-endian header followed by a body, and checkDvRpcPacket(),
 * which returns 0 for an acceptable packet or a number for the test that failed. packet() builds
 * the input and check() runs the checker on an attached view; a table of cases drives both. The
 * remaining tests cover construction limits, the property description and the default header.
 * Describing a packet does not validate it, which is why a wrong magic can still be shown.
 */
#include "frame/stack_rpc/DvRpcPacket.h"
#include "support/FrameDescriptionChecks.h"
#include "support/PrintedName.h"

#include <gtest/gtest.h>

using lumora::frame::BufferTooSmallException;
using lumora::frame::stack_rpc::DvRpcPacket;
using lumora::frame::stack_rpc::checkDvRpcPacket;
using lumora::test::hexBytes;
using lumora::test::propertyAs;
using lumora::test::propertyBytes;
using lumora::utility::PropertyCollection;

namespace {

/// A packet with the given header words and bodyBytes body bytes (0x5A).
std::vector<uint8_t> packet(uint16_t service, uint16_t bodyLength, std::size_t bodyBytes,
    uint32_t magic = 0x44765263, uint16_t version = 0x0100, uint16_t status = 0)
{
    // The length word and the real number of body bytes are separate arguments, so a case can make
    // them disagree. Each word is split high byte first: service 2 becomes 00 02.
    std::vector<uint8_t> bytes = {
        uint8_t(magic >> 24), uint8_t(magic >> 16), uint8_t(magic >> 8), uint8_t(magic),
        uint8_t(version >> 8), uint8_t(version), uint8_t(service >> 8), uint8_t(service),
        uint8_t(status >> 8), uint8_t(status), uint8_t(bodyLength >> 8), uint8_t(bodyLength)};
    bytes.resize(bytes.size() + bodyBytes, 0x5A);
    return bytes;
}

int check(const std::vector<uint8_t>& bytes)
{
    // The view refers to the caller's vector, which stays alive for the whole call.
    return checkDvRpcPacket(DvRpcPacket(bytes.data(), bytes.size(), true));
}

struct CheckCase
{
    const char* what;
    std::vector<uint8_t> bytes;
    int expected;
};

// GoogleTest finds this function by argument-dependent lookup, so it must stay in the same
// namespace as CheckCase; without it a failing case would be printed as raw bytes.
void PrintTo(const CheckCase& row, std::ostream* out)
{
    *out << row.what;
}

class DvRpcPacketCheckTest : public ::testing::TestWithParam<CheckCase>
{
};

} // namespace

TEST_P(DvRpcPacketCheckTest, givesTheFirstFailingTest)
{
    EXPECT_EQ(GetParam().expected, check(GetParam().bytes)) << GetParam().what;
}

// Results seen here are 2 for the magic, 3 for the version, 4 for an unknown service, 5 for a
// length beyond the bytes present and 6 for a length the service does not allow. Service 1 with
// length 1 but no body byte breaks two rules and must give 5, which fixes the order of the last
// two. Service 2 accepts 0 or 8216 bytes, service 5 accepts 0 or 1. Surplus bytes behind the
// stated length are accepted, and so is a non-zero status.
INSTANTIATE_TEST_SUITE_P(Packets, DvRpcPacketCheckTest,
    ::testing::Values(
        CheckCase{"service 1, empty body", packet(1, 0, 0), 0},
        CheckCase{"wrong magic", packet(1, 0, 0, 0x44765264), 2},
        CheckCase{"version 0x0101", packet(1, 0, 0, 0x44765263, 0x0101), 3},
        CheckCase{"version 0x0001", packet(1, 0, 0, 0x44765263, 0x0001), 3},
        CheckCase{"service 1 with a body", packet(1, 1, 1), 6},
        CheckCase{"length before service rule", packet(1, 1, 0), 5},
        CheckCase{"service 2, 8216 bytes", packet(2, 8216, 8216), 0},
        CheckCase{"service 2, 8215 bytes", packet(2, 8215, 8215), 6},
        CheckCase{"service 2, empty", packet(2, 0, 0), 0},
        CheckCase{"service 3, empty", packet(3, 0, 0), 0},
        CheckCase{"service 4, any length", packet(4, 300, 300), 0},
        CheckCase{"service 6, any length", packet(6, 300, 300), 0},
        CheckCase{"service 5, length 0", packet(5, 0, 0), 0},
        CheckCase{"service 5, length 1", packet(5, 1, 1), 0},
        CheckCase{"service 5, length 2", packet(5, 2, 2), 6},
        CheckCase{"service 0", packet(0, 0, 0), 4},
        CheckCase{"service 7", packet(7, 4, 4), 4},
        CheckCase{"more bytes than the length", packet(4, 2, 5), 0},
        CheckCase{"any status", packet(1, 0, 0, 0x44765263, 0x0100, 0xBEEF), 0}),
    lumora::test::PrintedName());

TEST(DvRpcPacketTest, refusesFewerThanTwelveBytes)
{
    std::vector<uint8_t> bytes = packet(1, 0, 0);
    EXPECT_THROW(DvRpcPacket(bytes.data(), 11, true), BufferTooSmallException);
    DvRpcPacket cut(bytes.data(), bytes.size(), true);
    // The constructor would refuse 11 bytes, so the packet is shortened afterwards to reach the
    // checker with an incomplete header; it returns 5.
    cut.setSize(11);
    EXPECT_EQ(5, checkDvRpcPacket(cut));
}

TEST(DvRpcPacketTest, describesHeaderAndWholeBody)
{
    std::vector<uint8_t> bytes = hexBytes("44 76 52 63 01 00 00 01 00 00 00 00");
    DvRpcPacket packetView(bytes.data(), bytes.size(), true);
    PropertyCollection properties;
    packetView.toProperties(properties);
    EXPECT_EQ("stack_rpc", propertyAs<std::string>(properties, "frame.protocol"));
    EXPECT_EQ("DvRpcPacket", propertyAs<std::string>(properties, "frame.name"));
    EXPECT_EQ(0x44765263u, propertyAs<uint32_t>(properties, "packet_id"));
    // The version bytes 01 00 read as 0x0100, which is 256.
    EXPECT_EQ(256, propertyAs<uint16_t>(properties, "version"));
    EXPECT_EQ(1, propertyAs<uint16_t>(properties, "service"));
    EXPECT_EQ(0, propertyAs<uint16_t>(properties, "status"));
    EXPECT_EQ(0, propertyAs<uint16_t>(properties, "body_length"));
    EXPECT_TRUE(propertyBytes(properties, "body").empty());

    // The length word says 2 but five bytes follow, and the magic is wrong too. The description
    // reports the magic as it is, and the body takes all five bytes.
    std::vector<uint8_t> longer = packet(4, 2, 5, 0x11111111);
    DvRpcPacket wrongMagic(longer.data(), longer.size(), true);
    PropertyCollection described;
    wrongMagic.toProperties(described);
    EXPECT_EQ(0x11111111u, propertyAs<uint32_t>(described, "packet_id"));
    EXPECT_EQ(std::vector<uint8_t>(5, 0x5A), propertyBytes(described, "body"));
    EXPECT_EQ(5u, wrongMagic.getBody().size());
    // The body is a view that starts right behind the 12 header bytes, not a copy.
    EXPECT_EQ(longer.data() + 12, wrongMagic.getBody().getData());
}

TEST(DvRpcPacketTest, initializeWritesTheHeaderOnly)
{
    // Two bytes more than the header, filled with FF, reveal any write past offset 11.
    std::vector<uint8_t> bytes(14, 0xFF);
    DvRpcPacket packetView(bytes.data(), bytes.size(), true);
    packetView.initialize();
    EXPECT_EQ(hexBytes("44 76 52 63 01 00 00 00 00 00 00 00 FF FF"), bytes);
    // After initialize() the service is 0, which the checker refuses with 4, so a caller has to
    // set a service before the packet passes.
    EXPECT_EQ(4, checkDvRpcPacket(packetView));
}
