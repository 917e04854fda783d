/*
 * Pins down the texts and small decoders for KNX values: programming mode, media bits, two-byte
 * floats, return codes, property errors, service names, EMI types and layers. Most checks pair
 * known codes with a neighbouring unknown one, so that the fallback text is covered too. The float
 * decoder gets both worked examples and a sweep of the 16-bit patterns against a second
 * calculation made in the test.
 */
#include "knx/KnxTexts.h"

#include <Poco/Exception.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace k = lumora::knx;

TEST(KnxTextsTest, programmingModeBit)
{
    // Only bit 0 may change: 0xFF becomes 0xFE, and 0xA5 stays as it is because its bit 0 is
    // already set.
    EXPECT_EQ(0xFE, k::setProgMode(0xFF, false));
    EXPECT_EQ(0x01, k::setProgMode(0x00, true));
    EXPECT_EQ(0xA5, k::setProgMode(0xA5, true));
    EXPECT_TRUE(k::isProgMode(0x81));
    EXPECT_FALSE(k::isProgMode(0xFE));
}

TEST(KnxTextsTest, mediaBitsAndText)
{
    EXPECT_EQ("none", k::getMediumText(0x0000));
    // 0x0009 sets bits 0 and 3, which belong to no named medium, so the text is the same as for an
    // empty mask.
    EXPECT_EQ("none", k::getMediumText(0x0009));
    // 0x0012 is 0x02 for TP plus 0x10 for RF; names are listed from the lowest bit up.
    EXPECT_EQ("TP, RF", k::getMediumText(0x0012));
    EXPECT_EQ("TP, PL, RF, IP", k::getMediumText(0x0036));
    EXPECT_EQ("IP", k::getMediumText(0xFFE0 & 0x0020));
    EXPECT_TRUE(k::isMediumTp(0x02));
    EXPECT_TRUE(k::isMediumPl(0x04));
    EXPECT_TRUE(k::isMediumRf(0x10));
    EXPECT_TRUE(k::isMediumIp(0x20));
    // Each of these masks has all low eight bits set except the one tested, so a test of the wrong
    // bit would return true.
    EXPECT_FALSE(k::isMediumTp(0xFD));
    EXPECT_FALSE(k::isMediumPl(0xFB));
    EXPECT_FALSE(k::isMediumRf(0xEF));
    EXPECT_FALSE(k::isMediumIp(0xDF));
}

TEST(KnxTextsTest, knxFloatExamples)
{
    EXPECT_EQ(0.0f, k::decodeKnxFloat(0x00, 0x00));
    // 0x0C1A has exponent 1 and mantissa 0x41A, or 1050, giving 1050 * 2 / 100 = 21.
    EXPECT_EQ(21.0f, k::decodeKnxFloat(0x0C, 0x1A));
    EXPECT_EQ(20.47f, k::decodeKnxFloat(0x07, 0xFF));
    // With the sign bit set, 2048 is subtracted from the mantissa: 2047 - 2048 = -1, so the result
    // is -0.01 and not -20.47.
    EXPECT_EQ(-0.01f, k::decodeKnxFloat(0x87, 0xFF));
    EXPECT_EQ(-20.48f, k::decodeKnxFloat(0x80, 0x00));
    EXPECT_EQ(-327.68f, k::decodeKnxFloat(0xFF, 0xFF));
    // The exact value is 2046 * 32768 / 100 = 670433.28; the nearest float is 670433.25.
    EXPECT_EQ(670433.25f, k::decodeKnxFloat(0x7F, 0xFE));
    try
    {
        k::decodeKnxFloat(0x7F, 0xFF);
        FAIL() << "the invalid pattern was decoded";
    }
    catch (const Poco::Exception& e)
    {
        EXPECT_EQ("Invalid KNX float value", e.message());
        EXPECT_EQ(0, e.code());
    }
}

TEST(KnxTextsTest, knxFloatMatchesAnIndependentDecodingForEveryPattern)
{
    int compared = 0;
    for (unsigned pattern = 0; pattern < 0x10000; ++pattern)
    {
        const uint8_t high = static_cast<uint8_t>(pattern >> 8);
        const uint8_t low = static_cast<uint8_t>(pattern);
        // This is the invalid pattern, for which the decoder throws instead of returning a number.
        if (pattern == 0x7FFF)
            continue;
        // Sign and mantissa as a signed 12-bit number, scaled by ldexp.
        const bool negative = (pattern & 0x8000) != 0;
        const double mantissa = static_cast<double>(pattern & 0x07FF) - (negative ? 2048.0 : 0.0);
        const int exponent = static_cast<int>((pattern >> 11) & 0x0F);
        // The arithmetic stays in double and is rounded to float once, at the end, since rounding
        // earlier could change the last bit.
        const float expected = static_cast<float>(std::ldexp(mantissa, exponent) / 100.0);
        const float decoded = k::decodeKnxFloat(high, low);
        // Comparing the bytes demands the identical float, where EXPECT_FLOAT_EQ would let small
        // rounding differences pass.
        ASSERT_EQ(0, std::memcmp(&expected, &decoded, sizeof(float)))
            << std::hex << pattern << ": " << decoded << " != " << expected;
        ++compared;
    }
    // 65536 patterns less the one skipped.
    EXPECT_EQ(65535, compared);
}

TEST(KnxTextsTest, returnCodeTexts)
{
    EXPECT_EQ("Update success", k::getReturnCodeText(0x20));
    EXPECT_EQ("Success", k::getReturnCodeShortText(0x20));
    EXPECT_EQ("Invalid update command", k::getReturnCodeText(0xA0));
    EXPECT_EQ("TempNotAvailable", k::getReturnCodeShortText(0xF9));
    EXPECT_EQ("Error", k::getReturnCodeText(0xFF));
    EXPECT_EQ("Unknown", k::getReturnCodeText(0x01));
    EXPECT_EQ("Unknown", k::getReturnCodeShortText(0x01));
    EXPECT_EQ("Unknown", k::getReturnCodeText(0xF0));
}

TEST(KnxTextsTest, propertyErrorTexts)
{
    EXPECT_EQ("Unspecified error", k::getPropertyErrorText(0));
    EXPECT_EQ("Property not exist", k::getPropertyErrorText(7));
    EXPECT_EQ("Value temporarily not writable", k::getPropertyErrorText(10));
    EXPECT_EQ("ValueTempNotWriteable", k::getPropertyErrorShortText(10));
    // 11 is the first code tested beyond the named ones; the unknown texts carry the code in
    // decimal.
    EXPECT_EQ("Unknown error (11)", k::getPropertyErrorText(11));
    EXPECT_EQ("Unknown (11)", k::getPropertyErrorShortText(11));
    EXPECT_EQ("Unknown (255)", k::getPropertyErrorShortText(255));
    EXPECT_EQ("Unknown error (255)", k::getPropertyErrorText(255));
}

TEST(KnxTextsTest, knxNetIpServiceNames)
{
    EXPECT_EQ("Search.req", k::getKnxNetIpServiceName(0x0201));
    EXPECT_EQ("ExtSearch.res", k::getKnxNetIpServiceName(0x020C));
    EXPECT_EQ("DevConfig.ack", k::getKnxNetIpServiceName(0x0311));
    EXPECT_EQ("Tunneling.req", k::getKnxNetIpServiceName(0x0420));
    EXPECT_EQ("TunnFeature.info", k::getKnxNetIpServiceName(0x0425));
    EXPECT_EQ("RoutingLost", k::getKnxNetIpServiceName(0x0531));
    // 0x0532 is a gap between two named services, so a range check would not do here.
    EXPECT_EQ("Unknown", k::getKnxNetIpServiceName(0x0532));
    EXPECT_EQ("RoutingSysBroadcast", k::getKnxNetIpServiceName(0x0533));
    EXPECT_EQ("TimerNotify", k::getKnxNetIpServiceName(0x0955));
    EXPECT_EQ("Unknown", k::getKnxNetIpServiceName(0x0000));
}

TEST(KnxTextsTest, emiTypeAndLayerNames)
{
    EXPECT_EQ("EMI 1", k::getEmiTypeName(1));
    EXPECT_EQ("cEMI", k::getEmiTypeName(4));
    EXPECT_EQ("None", k::getEmiTypeName(16));
    EXPECT_EQ("Unknown", k::getEmiTypeName(0));
    // 6 is 2 | 4: combined bits are not split into several names. The same holds for layer 3
    // below.
    EXPECT_EQ("Unknown", k::getEmiTypeName(6));
    EXPECT_EQ("Link Layer", k::getLayerName(1));
    EXPECT_EQ("Transport Layer Local", k::getLayerName(32));
    EXPECT_EQ("None", k::getLayerName(0x8000));
    EXPECT_EQ("Dravenhol ZEBO", k::getLayerName(0x01000000));
    EXPECT_EQ("Unknown", k::getLayerName(3));
    // 0 is unknown, while "None" has a code of its own, 0x8000.
    EXPECT_EQ("Unknown", k::getLayerName(0));
}
