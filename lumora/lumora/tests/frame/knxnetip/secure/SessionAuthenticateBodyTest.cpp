/*
 * Pins the 18-byte SessionAuthenticateBody: the user id in byte 1 and a 16-byte authentication
 * code from byte 2. The tests set both fields, describe them through toProperties(), and then
 * check refused input and a body shortened after construction.
 */
#include "frame/knxnetip/secure/SessionAuthenticateBody.h"

#include "utility/PropertyCollection.h"

#include <gtest/gtest.h>

using namespace lumora::frame;
using namespace lumora::frame::knxnetip;
using lumora::utility::PropertyCollection;

TEST(SessionAuthenticateBodyTest, buildsUserIdAndCode)
{
    SessionAuthenticateBody body;
    EXPECT_EQ(std::vector<uint8_t>(18, 0), body.getVector());
    body.setUserId(2);
    const std::vector<uint8_t> code(16, 0xC5);
    body.setMessageAuthenticationCode(code);
    EXPECT_EQ(2, body.getByte(1));
    EXPECT_EQ(code, body.getVector(2));
    // One byte too few throws before anything is written, so the code set earlier survives intact.
    EXPECT_THROW(body.setMessageAuthenticationCode(std::vector<uint8_t>(15, 1)), BufferTooSmallException);
    EXPECT_EQ(code, body.getVector(2));

    PropertyCollection properties;
    body.toProperties(properties);
    EXPECT_EQ("SessionAuthenticateBody", properties.getAs<std::string>("frame.name"));
    EXPECT_EQ(2u, properties.getAs<unsigned int>("user_id"));
    EXPECT_EQ(code, properties.getProperty("message_authentication_code").extract<std::vector<uint8_t>>());
    // Resetting clears the user id but leaves the authentication code, so a reused body still
    // carries the old code.
    body.initialize();
    EXPECT_EQ(0, body.getByte(1));
    EXPECT_EQ(code, body.getVector(2));
}

TEST(SessionAuthenticateBodyTest, minimumAndShortenedBody)
{
    const std::vector<uint8_t> bytes(18, 1);
    EXPECT_THROW(SessionAuthenticateBody(bytes.data(), 17, true), BufferTooSmallException);
    SessionAuthenticateBody body(bytes.data(), 18, false);
    // Ten bytes still cover the user id but cut the code (2-17), which is then described as a
    // placeholder.
    body.setSize(10);
    PropertyCollection properties;
    body.toProperties(properties);
    EXPECT_EQ(1u, properties.getAs<unsigned int>("user_id"));
    EXPECT_EQ("---", properties.getAs<std::string>("message_authentication_code"));

    // The byte-vector setter grows the body back over its field.
    body.setMessageAuthenticationCode(std::vector<uint8_t>(16, 7));
    // The field starts at 2 and is 16 bytes long, so the size returns to 2 + 16 = 18.
    EXPECT_EQ(18u, body.size());
}
