#include "support/Tshark.h"

#include <gtest/gtest.h>

// Checks the capture writer itself, so that a decoding test that disagrees
// with tshark points at the frame code and not at the harness.
TEST(TsharkSupportTest, decodesGroupWriteInsideTunnellingRequest)
{
    if (!lumora::test::tsharkAvailable())
        GTEST_SKIP() << "tshark not installed";
    const std::vector<uint8_t> cemi = {0x29, 0x00, 0xBC, 0xE0, 0x11, 0x01, 0x0A, 0x05, 0x01, 0x00, 0x81};
    const auto rows = lumora::test::tsharkFields({lumora::test::wrapCemiInTunnellingRequest(cemi)},
        {"cemi.mc", "cemi.sa", "cemi.da", "cemi.ac", "cemi.hc"});
    ASSERT_EQ(1u, rows.size());
    EXPECT_EQ("0x29", rows[0][0]);
    EXPECT_EQ("0x1101", rows[0][1]);
    EXPECT_EQ("0x0a05", rows[0][2]);
    EXPECT_EQ("0x0002", rows[0][3]);
    EXPECT_EQ("6", rows[0][4]);
}

TEST(TsharkSupportTest, unknownFieldIsAnError)
{
    if (!lumora::test::tsharkAvailable())
        GTEST_SKIP() << "tshark not installed";
    EXPECT_THROW(lumora::test::tsharkFields({{0x06, 0x10}}, {"no.such.field"}), std::runtime_error);
}
