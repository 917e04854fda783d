/*
 * Pins how SecureWrapperBody lays its fields over a byte buffer when they are read, written and
 * described. The identifier sits at bytes 0-1, the sequence at 2-7, the serial number at 8-13 and
 * the tag at 14-15; the encapsulated frame starts at 16 and the authentication code takes the last
 * 16 bytes. Received bodies come from counting(), so a wrong offset shows up as a wrong value.
 * Results are read back through the getters, through toProperties() and bytesOf(), or straight
 * from the buffer.
 */
#include "frame/knxnetip/secure/SecureWrapperBody.h"

#include "support/FrameDescriptionChecks.h"
#include "utility/PropertyCollection.h"

#include <gtest/gtest.h>

#include <numeric>

using namespace lumora::frame;
using namespace lumora::frame::knxnetip;
using lumora::test::hexBytes;
using lumora::utility::PropertyCollection;

namespace {

// Each byte equals its own offset (up to 255, then the values wrap), so an expected field value
// can be read off its position: a 16-bit field at 14 must be 0x0E0F.
std::vector<uint8_t> counting(size_t size)
{
    std::vector<uint8_t> bytes(size);
    std::iota(bytes.begin(), bytes.end(), 0);
    return bytes;
}

std::vector<uint8_t> bytesOf(const PropertyCollection& properties, const std::string& key)
{
    return properties.getProperty(key).extract<std::vector<uint8_t>>();
}

} // namespace

TEST(SecureWrapperBodyTest, minimumIs32Bytes)
{
    // The vector is longer than the sizes passed below, so only the size argument decides between
    // refusal and acceptance.
    const std::vector<uint8_t> bytes = counting(40);
    try
    {
        // A try block is used instead of EXPECT_THROW because the numeric code of the exception is
        // checked too.
        SecureWrapperBody(bytes.data(), 31, false);
        FAIL();
    }
    catch (const BufferTooSmallException& e)
    {
        EXPECT_EQ(0x7002, e.code());
    }
    const SecureWrapperBody smallest(bytes.data(), 32, true);
    PropertyCollection properties;
    smallest.toProperties(properties);
    // 16 header bytes plus 16 code bytes use up all 32, so the encapsulated frame is present but
    // empty, not a placeholder.
    EXPECT_TRUE(bytesOf(properties, "encapsulated_frame").empty());
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 16, bytes.begin() + 32),
        bytesOf(properties, "message_authentication_code"));
}

TEST(SecureWrapperBodyTest, describesEveryFieldOfA40ByteBody)
{
    const std::vector<uint8_t> bytes = counting(40);
    const SecureWrapperBody body(bytes.data(), 40, true);
    PropertyCollection properties;
    body.toProperties(properties);
    EXPECT_EQ("SecureWrapperBody", properties.getAs<std::string>("frame.name"));
    EXPECT_EQ("knxnetip", properties.getAs<std::string>("frame.protocol"));
    EXPECT_EQ(0x0001u, properties.getAs<unsigned int>("secure_session_identifier"));
    // Six bytes are joined with the most significant first: 02 03 04 05 06 07 gives
    // 0x020304050607.
    EXPECT_EQ(0x020304050607ull, properties.getProperty("sequence_information").extract<uint64_t>());
    EXPECT_EQ(hexBytes("08 09 0A 0B 0C 0D"), bytesOf(properties, "serial_number"));
    EXPECT_EQ(0x0E0Fu, properties.getAs<unsigned int>("message_tag"));
    // The frame gets what lies between header and code: 40 - 16 - 16 = 8 bytes, offsets 16 to 23.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 16, bytes.begin() + 24), bytesOf(properties, "encapsulated_frame"));
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 24, bytes.end()), bytesOf(properties, "message_authentication_code"));
    const Buffer inner = body.getEncapsulatedFrame();
    // Equal pointers prove that the getter returns a view into the caller's bytes, so those bytes
    // must outlive it.
    EXPECT_EQ(bytes.data() + 16, inner.getData());
    EXPECT_EQ(8u, inner.size());
}

TEST(SecureWrapperBodyTest, buildsDefaultsAndWrites48BitSequence)
{
    SecureWrapperBody body;
    EXPECT_EQ(std::vector<uint8_t>(32, 0), body.getVector());
    EXPECT_EQ(32u, body.capacity());
    body.setSequenceInformation(1);
    EXPECT_EQ(hexBytes("00 00 00 00 00 01"), body.getVector(2, 6));
    // The field holds 48 bits, so the top 16 bits (0xABCD) are dropped without an error.
    body.setSequenceInformation(0xABCD123456789ABCull);
    EXPECT_EQ(hexBytes("12 34 56 78 9A BC"), body.getVector(2, 6));
    EXPECT_EQ(0x123456789ABCull, body.getSequenceInformation());
    body.setSecureSessionIdentifier(0x1234);
    body.setMessageTag(0xBEEF);
    EXPECT_EQ(0x1234, body.getSecureSessionIdentifier());
}

TEST(SecureWrapperBodyTest, serialNumberSetterRules)
{
    SecureWrapperBody body;
    body.setSerialNumber(hexBytes("01 02 03 04 05 06"));
    // An empty vector leaves the earlier serial number in place, while one to five bytes would be
    // too few; five bytes throw below.
    body.setSerialNumber({});
    EXPECT_EQ(hexBytes("01 02 03 04 05 06"), body.getVector(8, 6));
    EXPECT_THROW(body.setSerialNumber(hexBytes("09 09 09 09 09")), BufferTooSmallException);
    EXPECT_EQ(hexBytes("01 02 03 04 05 06"), body.getVector(8, 6));
    body.setSerialNumber(hexBytes("11 12 13 14 15 16 17 18"));
    // Only the first six of the eight bytes are stored. The seventh byte read here is offset 14,
    // the start of the tag, and must stay zero.
    EXPECT_EQ(hexBytes("11 12 13 14 15 16 00"), body.getVector(8, 7));
    EXPECT_EQ(32u, body.size());
}

TEST(SecureWrapperBodyTest, initializeClearsOnlyIdentifierAndTag)
{
    std::vector<uint8_t> bytes = counting(40);
    SecureWrapperBody body(bytes.data(), 40, true);
    body.initialize();
    std::vector<uint8_t> expected = counting(40);
    // Only offsets 0-1 and 14-15 change; sequence, serial number, frame and code keep their
    // received values.
    expected[0] = expected[1] = expected[14] = expected[15] = 0;
    EXPECT_EQ(expected, bytes);
    EXPECT_TRUE(body.isValid());
}

TEST(SecureWrapperBodyTest, shortenedBodyDescribesPlaceholders)
{
    SecureWrapperBody body;
    // 20 bytes cannot hold the 16 header bytes and the 16 code bytes, so no encapsulated frame can
    // be cut out.
    body.setSize(20);
    EXPECT_THROW(body.getEncapsulatedFrame(), OutOfBoundsException);
    // The cut at 12 falls inside the serial number (8-13) and before the tag, so of the fields
    // checked below only the identifier is still readable.
    body.setSize(12);
    EXPECT_THROW(body.setMessageTag(1), OutOfBoundsException);
    PropertyCollection properties;
    body.toProperties(properties);
    EXPECT_EQ(0u, properties.getAs<unsigned int>("secure_session_identifier"));
    EXPECT_EQ("---", properties.getAs<std::string>("serial_number"));
    EXPECT_EQ("---", properties.getAs<std::string>("message_tag"));
    EXPECT_EQ("---", properties.getAs<std::string>("encapsulated_frame"));
    EXPECT_EQ("---", properties.getAs<std::string>("message_authentication_code"));
}
