/*
 * Reads a session response by fixed offsets: identifier at 0, 32 key bytes at 2 and 16 code bytes
 * at 34, 50 in all.
 */
#include "frame/knxnetip/body/SessionResponseBody.h"

#include "support/FrameDescriptionChecks.h"

#include <gtest/gtest.h>

using namespace lumora::frame;
using namespace lumora::frame::knxnetip;
using lumora::test::hexBytes;

TEST(SessionResponseBodyTest, readsIdentifierKeyAndCode)
{
    SessionResponseBody defaults;
    EXPECT_EQ(std::vector<uint8_t>(50, 0), defaults.getVector());

    std::vector<uint8_t> bytes(50);
    // Each byte holds its own index, so a value read from a wrong offset shows.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i);
    SessionResponseBody received;
    received = SessionResponseBody(bytes.data(), 50, true);
    EXPECT_EQ(0x0001, received.getSecureSessionIdentifier());
    const Buffer key = received.getPublicKey();
    // The key still points into the array, so assigning a view passes on the view and does not
    // copy the bytes.
    EXPECT_EQ(bytes.data() + 2, key.getData());
    EXPECT_EQ(32u, key.size());
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 34, bytes.end()), received.getMessageAuthenticationCode());
}
