/*
 * Pins the 30-byte TimerNotifyBody through getters, setters and toProperties(). A 48-bit timer
 * value fills bytes 0-5, followed by a six-byte serial number, a two-byte tag and a 16-byte
 * authentication code. The first test works on an attached vector, so writes can be checked in the
 * caller's bytes as well as through the body.
 */
#include "frame/knxnetip/secure/TimerNotifyBody.h"

#include "support/FrameDescriptionChecks.h"
#include "utility/PropertyCollection.h"

#include <gtest/gtest.h>

using namespace lumora::frame;
using namespace lumora::frame::knxnetip;
using lumora::test::hexBytes;
using lumora::utility::PropertyCollection;

TEST(TimerNotifyBodyTest, readsAndWritesEveryField)
{
    std::vector<uint8_t> bytes(30, 0);
    // Byte 4 is the second lowest of the six timer bytes, so 0x01 there stands for 1 * 256.
    bytes[4] = 0x01;
    EXPECT_THROW(TimerNotifyBody(bytes.data(), 29, true), BufferTooSmallException);
    TimerNotifyBody body(bytes.data(), 30, true);
    EXPECT_EQ(256u, body.getTimerValue());

    // The value is cut to 48 bits: the leading 0xFFFF is lost and 0x102 remains.
    body.setTimerValue(0xFFFF000000000102ull);
    body.setSerialNumber(hexBytes("00 FA 12 34 56 78"));
    body.setMessageTag(0x1234);
    body.setMessageAuthenticationCode(std::vector<uint8_t>(16, 0xAB));
    EXPECT_EQ(0x000000000102ull, body.getTimerValue());
    EXPECT_EQ(hexBytes("00 00 00 00 01 02"), std::vector<uint8_t>(bytes.begin(), bytes.begin() + 6));
    EXPECT_EQ(hexBytes("00 FA 12 34 56 78"), body.getSerialNumber());
    EXPECT_EQ(0x1234, body.getMessageTag());
    EXPECT_EQ(std::vector<uint8_t>(16, 0xAB), body.getMessageAuthenticationCode());

    PropertyCollection properties;
    body.toProperties(properties);
    EXPECT_EQ("TimerNotifyBody", properties.getAs<std::string>("frame.name"));
    EXPECT_EQ(0x102ull, properties.getProperty("timer_value").extract<uint64_t>());
    EXPECT_EQ(0x1234u, properties.getAs<unsigned int>("message_tag"));

    // Only the tag is shown to be reset; the timer value keeps what was set.
    body.initialize();
    EXPECT_EQ(0, body.getMessageTag());
    EXPECT_EQ(0x000000000102ull, body.getTimerValue());
}

TEST(TimerNotifyBodyTest, defaultIsThirtyZeroBytes)
{
    TimerNotifyBody body;
    EXPECT_EQ(std::vector<uint8_t>(30, 0), body.getVector());
    EXPECT_EQ(30u, body.capacity());
    // The tag occupies bytes 12-13, so 13 bytes leave just half of it. The getter throws, while
    // the description falls back to a placeholder and still shows the timer.
    body.setSize(13);
    EXPECT_THROW(body.getMessageTag(), OutOfBoundsException);
    PropertyCollection properties;
    body.toProperties(properties);
    EXPECT_EQ("---", properties.getAs<std::string>("message_tag"));
    EXPECT_EQ("---", properties.getAs<std::string>("message_authentication_code"));
    EXPECT_EQ(0u, properties.getProperty("timer_value").extract<uint64_t>());
}
