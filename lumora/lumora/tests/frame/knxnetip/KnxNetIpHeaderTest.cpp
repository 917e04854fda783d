/*
 * Checks the 6-byte KNXnet/IP header as an object of its own, whether it owns its bytes or views
 * those of a caller. Writes through a view land in the caller's array, which the first test uses
 * to check the setters. Constructing a header from too few bytes throws, but describing one that
 * was shortened afterwards does not.
 */
#include "frame/knxnetip/KnxNetIpHeader.h"

#include "support/FrameDescriptionChecks.h"
#include "utility/PropertyCollection.h"

#include <gtest/gtest.h>

using lumora::frame::BufferTooSmallException;
using lumora::frame::knxnetip::KnxNetIpHeader;
using lumora::test::hexBytes;
using lumora::utility::PropertyCollection;

TEST(KnxNetIpHeaderTest, defaultHeaderAndInitializeKeepServiceType)
{
    KnxNetIpHeader header;
    EXPECT_EQ(hexBytes("06 10 00 00 00 06"), header.getVector());
    EXPECT_EQ(6u, header.capacity());

    std::vector<uint8_t> bytes = hexBytes("06 10 02 03 00 2A");
    // The last argument makes the header a view of the array, so the calls below are checked on
    // bytes itself.
    KnxNetIpHeader view(bytes.data(), 6, true);
    EXPECT_EQ(0x0203, view.getServiceType());
    EXPECT_EQ(0x2A, view.getTotalLength());
    view.initialize();
    // The length 0x2A goes back to 6, a header without body, while the service type 0x0203
    // survives.
    EXPECT_EQ(hexBytes("06 10 02 03 00 06"), bytes);
    view.setServiceType(0x0420);
    view.setTotalLength(0x1234);
    EXPECT_EQ(hexBytes("06 10 04 20 12 34"), bytes);
}

TEST(KnxNetIpHeaderTest, refusesFewerThanSixBytes)
{
    const std::vector<uint8_t> bytes = hexBytes("06 10 02 03 00");
    try
    {
        KnxNetIpHeader header(bytes.data(), 5, false);
        // Reached if the constructor accepts five bytes; the catch block is needed to look at the
        // error code.
        FAIL();
    }
    catch (const BufferTooSmallException& e)
    {
        EXPECT_EQ(0x7002, e.code());
    }
}

TEST(KnxNetIpHeaderTest, describesFieldsAndMarksMissingTotalLength)
{
    const std::vector<uint8_t> bytes = hexBytes("06 10 02 05 00 1A");
    KnxNetIpHeader header(bytes.data(), 6, true);
    PropertyCollection properties;
    header.toProperties(properties);
    EXPECT_EQ("knxnetip", properties.getAs<std::string>("frame.protocol"));
    EXPECT_EQ("KnxNetIpHeader", properties.getAs<std::string>("frame.name"));
    EXPECT_EQ(6u, properties.getAs<unsigned int>("header_length"));
    EXPECT_EQ(0x10u, properties.getAs<unsigned int>("protocol_version"));
    EXPECT_EQ(0x0205u, properties.getAs<unsigned int>("service_type_id"));
    EXPECT_EQ(26u, properties.getAs<unsigned int>("total_length"));

    // Bytes replaced by a 4-byte view through the base's assignment.
    KnxNetIpHeader shortened;
    shortened.lumora::frame::Buffer::operator=(lumora::frame::Buffer(bytes.data(), 4, true));
    PropertyCollection partial;
    shortened.toProperties(partial);
    // Byte 0 still claims a 6-byte header although 4 bytes are held, and the description reports
    // that claim as it stands.
    EXPECT_EQ(6u, partial.getAs<unsigned int>("header_length"));
    EXPECT_EQ(0x0205u, partial.getAs<unsigned int>("service_type_id"));
    // The total length sits in bytes 4 and 5, which the view lacks, so a placeholder text takes
    // the place of the number.
    EXPECT_EQ("---", partial.getAs<std::string>("total_length"));
    EXPECT_EQ(4u, partial.getAs<unsigned int>("frame.size"));
}
