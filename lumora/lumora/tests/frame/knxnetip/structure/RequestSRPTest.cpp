/*
 * Pins SRP, a length byte, a type code and type data, and RequestSRP, which fills that data with
 * description type codes. The length byte counts the whole structure, and the tests check both its
 * upper limit and lengths that do not match the bytes present.
 */
#include "frame/knxnetip/structure/RequestSRP.h"

#include "support/FrameDescriptionChecks.h"
#include "utility/PropertyCollection.h"

#include <gtest/gtest.h>

using namespace lumora::frame;
using namespace lumora::frame::knxnetip;
using lumora::test::hexBytes;
using lumora::utility::PropertyCollection;

TEST(RequestSRPTest, requestsDescriptionTypes)
{
    EXPECT_EQ(hexBytes("02 04"), RequestSRP({}).getVector());
    const RequestSRP srp({6, 7});
    // Two header bytes plus two codes give length 4; the second 04 is the type code.
    EXPECT_EQ(hexBytes("04 04 06 07"), srp.getVector());
    PropertyCollection properties;
    srp.toProperties(properties);
    EXPECT_EQ("SRP", properties.getAs<std::string>("frame.name"));
    EXPECT_EQ(4u, properties.getAs<unsigned int>("type_code"));
    EXPECT_EQ(hexBytes("06 07"), properties.getProperty("type_data").extract<std::vector<uint8_t>>());
}

TEST(RequestSRPTest, refusesMoreCodesThanTheLengthByteCounts)
{
    // 2 + 253 = 255 is the largest value a length byte can hold; one more code would need 256 and
    // is refused.
    const RequestSRP largest(std::vector<uint8_t>(253, 1));
    EXPECT_EQ(255u, largest.size());
    EXPECT_EQ(255, largest.getStructureLength());
    EXPECT_THROW(RequestSRP(std::vector<uint8_t>(254, 1)), OutOfBoundsException);
}

TEST(SRPTest, typeDataOfAnInconsistentLengthIsAPlaceholder)
{
    SRP srp;
    EXPECT_EQ(hexBytes("02 00"), srp.getVector());
    // The length claims 5 bytes but only 4 exist, so the type data is not readable although the
    // type code is.
    srp.Buffer::operator=(Buffer(hexBytes("05 81 01 02")));
    PropertyCollection properties;
    srp.toProperties(properties);
    EXPECT_EQ(0x81u, properties.getAs<unsigned int>("type_code"));
    EXPECT_EQ("---", properties.getAs<std::string>("type_data"));

    // A length of 1 is below the two header bytes and would make the data size negative.
    srp.setStructureLength(1);
    PropertyCollection belowMinimum;
    srp.toProperties(belowMinimum);
    EXPECT_EQ("---", belowMinimum.getAs<std::string>("type_data"));
    srp.initialize();
    // The length returns to the bare header size of 2, while the type code and the bytes behind it
    // stay.
    EXPECT_EQ(hexBytes("02 81 01 02"), srp.getVector());
}
