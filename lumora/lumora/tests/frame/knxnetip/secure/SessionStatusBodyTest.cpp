/*
 * Checks that SessionStatusBody keeps its status in the first of at least two bytes, resets it
 * with initialize(), and tolerates extra bytes on reception.
 */
#include "frame/knxnetip/secure/SessionStatusBody.h"

#include "utility/PropertyCollection.h"

#include <gtest/gtest.h>

using namespace lumora::frame;
using namespace lumora::frame::knxnetip;
using lumora::utility::PropertyCollection;

TEST(SessionStatusBodyTest, statusAndTrailingBytes)
{
    SessionStatusBody body;
    EXPECT_EQ(std::vector<uint8_t>(2, 0), body.getVector());
    body.setStatus(3);
    EXPECT_EQ(3, body.getStatus());
    body.initialize();
    EXPECT_EQ(0, body.getStatus());

    const std::vector<uint8_t> three{0x02, 0x00, 0xFF};
    EXPECT_THROW(SessionStatusBody(three.data(), 1, true), BufferTooSmallException);
    // The third byte is accepted and counted in frame.size.
    const SessionStatusBody received(three.data(), 3, true);
    PropertyCollection properties;
    received.toProperties(properties);
    EXPECT_EQ(3u, properties.getAs<unsigned int>("frame.size"));
    EXPECT_EQ(2u, properties.getAs<unsigned int>("status"));
    std::vector<std::string> keys;
    properties.getKeys(keys);
    // Counting the keys proves that neither the second byte nor the trailing 0xFF gets a property
    // of its own.
    EXPECT_EQ(5u, keys.size()); // frame.data, frame.size, frame.protocol, frame.name, status
}
