/*
 * Checks the table of service codes and the two validity tests built around it. The code decides a
 * service's name, the property names its body can produce and the body length that isValidService
 * accepts. isValidServiceTcp checks the fixed header values and the frame size, then applies the
 * service rules to the bytes behind the header.
 */
#include "frame/zebo/ZeboServiceCodes.h"
#include "support/FrameDescriptionChecks.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace lumora::frame::zebo;
using lumora::frame::Buffer;
using lumora::test::hexBytes;

namespace {

// The vector is a local that stays alive until the check has returned, as the Buffer is built on
// its memory.
bool validService(const std::string& hex)
{
    std::vector<uint8_t> bytes = hexBytes(hex);
    return isValidService(Buffer(bytes.data(), static_cast<uint32_t>(bytes.size()), true));
}

bool validTcp(const std::string& hex)
{
    std::vector<uint8_t> bytes = hexBytes(hex);
    return isValidServiceTcp(Buffer(bytes.data(), static_cast<uint32_t>(bytes.size()), true));
}

} // namespace

TEST(ZeboServiceCodesTest, namesAndCodes)
{
    // The order matters to callers that index the list: 193 and 194 are the last two of 26
    // entries. Codes 0 and 13 lie outside the table and get the fallback name.
    std::vector<uint8_t> codes = getServiceCodes();
    ASSERT_EQ(26u, codes.size());
    EXPECT_EQ(1, codes.front());
    EXPECT_EQ(193, codes[24]);
    EXPECT_EQ(194, codes[25]);
    EXPECT_TRUE(std::is_sorted(codes.begin(), codes.end()));
    EXPECT_EQ("Unknown Zebo Service", getServiceName(0));
    EXPECT_EQ("Unknown Zebo Service", getServiceName(13));
    EXPECT_EQ("GetServerItem.req", getServiceName(1));
    EXPECT_EQ("SetTimer.res", getServiceName(140));
    EXPECT_EQ("ServerItem.ind", getServiceName(194));
}

TEST(ZeboServiceCodesTest, fieldNamesFollowTheBody)
{
    EXPECT_TRUE(getServiceFieldNames(1).empty());
    EXPECT_TRUE(getServiceFieldNames(0x0D).empty());
    EXPECT_EQ(std::vector<std::string>{"filter"}, getServiceFieldNames(5));
    // Both names are listed although a body yields one of them: the error code when the item count
    // is 0, otherwise the count property.
    EXPECT_EQ((std::vector<std::string>{"error_code", "#_byte"}), getServiceFieldNames(135));
    EXPECT_EQ((std::vector<std::string>{"error_code", "#_item"}), getServiceFieldNames(129));
    EXPECT_EQ(std::vector<std::string>{"error_code"}, getServiceFieldNames(134));
    EXPECT_EQ(std::vector<std::string>{"#_dp"}, getServiceFieldNames(193));
}

TEST(ZeboServiceCodesTest, serviceFrameValidity)
{
    // Service 1 has no body, so six bytes pass and seven do not. Service 0x0C also needs the six
    // header bytes but accepts more behind them.
    EXPECT_TRUE(validService("F0 01 00 00 00 00"));
    EXPECT_FALSE(validService("F0 01 00 00 00 00 00"));
    EXPECT_FALSE(validService("F1 01 00 00 00 00"));
    EXPECT_FALSE(validService("F0 0D 00 00 00 00"));
    EXPECT_FALSE(validService("F0 0C 00 00 00"));
    EXPECT_TRUE(validService("F0 0C 00 00 00 00"));
    EXPECT_TRUE(validService("F0 0C 00 00 00 00 01 02 03"));
    // Service 5 needs its filter byte: 6 + 1 = 7. Service 0x0A passes with 14 bytes and fails with
    // 13.
    EXPECT_TRUE(validService("F0 05 00 01 00 01 00"));
    EXPECT_FALSE(validService("F0 05 00 01 00 01"));
    EXPECT_TRUE(validService("F0 0A 00 01 00 01 00 00 00 00 00 00 00 00"));
    EXPECT_FALSE(validService("F0 0A 00 01 00 01 00 00 00 00 00 00 00"));
    EXPECT_TRUE(validService("F0 86 00 01 00 00 00"));
    EXPECT_FALSE(validService(""));
}

TEST(ZeboServiceCodesTest, tcpFrameValidity)
{
    // Frame size 00 10 is 16, the ten header bytes plus six for the service. The next four frames
    // each change one header field: version, frame size, service type and header size.
    EXPECT_TRUE(validTcp("06 20 F0 80 00 10 04 00 00 00 F0 01 00 00 00 00"));
    EXPECT_FALSE(validTcp("06 10 F0 80 00 10 04 00 00 00 F0 01 00 00 00 00"));
    EXPECT_FALSE(validTcp("06 20 F0 80 00 11 04 00 00 00 F0 01 00 00 00 00"));
    EXPECT_FALSE(validTcp("06 20 F0 81 00 10 04 00 00 00 F0 01 00 00 00 00"));
    EXPECT_FALSE(validTcp("07 20 F0 80 00 10 04 00 00 00 F0 01 00 00 00 00"));
    // The exact length of the carried service applies to the bytes after the header.
    EXPECT_FALSE(validTcp("06 20 F0 80 00 10 04 00 00 00 F0 01 00 00 00 00 00"));
    // The header is complete and its size of 10 is right, but no service follows.
    EXPECT_FALSE(validTcp("06 20 F0 80 00 0A 04 00 00 00"));
    EXPECT_FALSE(validTcp("06 20 F0 80 00 0A 04 00 00"));
}
