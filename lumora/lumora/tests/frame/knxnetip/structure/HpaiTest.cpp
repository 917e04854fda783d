/*
 * Pins the eight-byte Hpai structure: length, host protocol code, a four-byte address and a
 * two-byte port, both with the high byte first. The tests build one from defaults, read one from a
 * longer buffer, and describe one whose view has become too short.
 */
#include "frame/knxnetip/structure/Hpai.h"

#include "support/FrameDescriptionChecks.h"
#include "utility/PropertyCollection.h"

#include <gtest/gtest.h>

using namespace lumora::frame;
using namespace lumora::frame::knxnetip;
using lumora::test::hexBytes;
using lumora::utility::PropertyCollection;

TEST(HpaiTest, buildsAnIpv4UdpEndpoint)
{
    Hpai hpai;
    EXPECT_EQ(hexBytes("08 00 00 00 00 00 00 00"), hpai.getVector());
    hpai.setHostProtocolCode(Hpai::IPV4_UDP);
    hpai.setIpAddress(0xC0A80101);
    hpai.setPort(3671);
    // Port 3671 is 0x0E57, written as 0E 57; the address 0xC0A80101 likewise keeps its order as C0
    // A8 01 01.
    EXPECT_EQ(hexBytes("08 01 C0 A8 01 01 0E 57"), hpai.getVector());

    PropertyCollection properties;
    hpai.toProperties(properties);
    EXPECT_EQ("Hpai", properties.getAs<std::string>("frame.name"));
    EXPECT_EQ("knxnetip", properties.getAs<std::string>("frame.protocol"));
    EXPECT_EQ(8u, properties.getAs<unsigned int>("structure_length"));
    EXPECT_EQ(1u, properties.getAs<unsigned int>("host_protocol_code"));
    EXPECT_EQ(0xC0A80101u, properties.getAs<unsigned int>("ip_address"));
    EXPECT_EQ(3671u, properties.getAs<unsigned int>("port_number"));
}

TEST(HpaiTest, needsEightBytesAndReadsOnlyThose)
{
    const std::vector<uint8_t> bytes = hexBytes("08 02 0A 00 00 01 0E 57 FF FF FF FF");
    EXPECT_THROW(Hpai(bytes.data(), 7, true), BufferTooSmallException);
    // All 12 bytes belong to the buffer and count in frame.size, but the fields end at byte 7, so
    // the FF bytes do not affect them.
    Hpai hpai(bytes.data(), 12, true);
    EXPECT_EQ(0x0A000001u, hpai.getIpAddress());
    EXPECT_EQ(3671, hpai.getPort());
    PropertyCollection properties;
    hpai.toProperties(properties);
    EXPECT_EQ(12u, properties.getAs<unsigned int>("frame.size"));
    EXPECT_EQ(3671u, properties.getAs<unsigned int>("port_number"));

    std::vector<uint8_t> own = hexBytes("00 01 02 03 04 05 06 07");
    Hpai view(own.data(), 8, true);
    // Only the length byte is rewritten, from 00 to 08; the protocol code, address and port are
    // kept.
    view.initialize();
    EXPECT_EQ(hexBytes("08 01 02 03 04 05 06 07"), own);
}

TEST(HpaiTest, shortenedViewDescribesMissingFieldsAsPlaceholder)
{
    const std::vector<uint8_t> bytes = hexBytes("08 01 C0 A8 01 01 0E 57");
    Hpai hpai;
    // The constructor refuses fewer than eight bytes, so the base class assignment is used to put
    // a five-byte view underneath. The address (2-5) then lacks its last byte and the port (6-7)
    // is gone.
    hpai.Buffer::operator=(Buffer(bytes.data(), 5, true));
    EXPECT_THROW(hpai.setPort(1), OutOfBoundsException);
    PropertyCollection properties;
    hpai.toProperties(properties);
    EXPECT_EQ(1u, properties.getAs<unsigned int>("host_protocol_code"));
    EXPECT_EQ("---", properties.getAs<std::string>("ip_address"));
    EXPECT_EQ("---", properties.getAs<std::string>("port_number"));
}
