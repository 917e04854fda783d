#include "knxnetip-formats/Ipv4Address.h"
#include "knxnetip-formats/ServiceFamilyVersion.h"

#include <gtest/gtest.h>

#include <Poco/Exception.h>

using lumora::access::Ipv4Address;

TEST(Ipv4AddressTest, dottedTextGivesBytesInNetworkOrderAndBack)
{
    Ipv4Address address("192.168.1.10");
    EXPECT_EQ(0xC0, address.data()[0]);
    EXPECT_EQ(0x0A, address.data()[3]);
    EXPECT_EQ(0xC0A8010Au, address.toUInt32());
    EXPECT_EQ("192.168.1.10", address.toString());
    EXPECT_EQ(address, Ipv4Address(0xC0A8010Au));
}

struct BadText
{
    const char* name;
    const char* text;
};

void PrintTo(const BadText& c, std::ostream* os)
{
    *os << c.name;
}

class Ipv4AddressBadTextTest : public ::testing::TestWithParam<BadText>
{
};

// A wrong part count or a part above 255 used to be ignored or cut to eight
// bits, and a comma inside a part was read as a thousands separator; now a part
// is decimal digits only, every malformed text is an error and leaves the
// address as it was.
TEST_P(Ipv4AddressBadTextTest, refusedAndAddressUnchanged)
{
    Ipv4Address address("10.0.0.7");
    EXPECT_THROW(address.setText(GetParam().text), Poco::SyntaxException);
    EXPECT_EQ("10.0.0.7", address.toString());
}

INSTANTIATE_TEST_SUITE_P(Texts, Ipv4AddressBadTextTest,
    ::testing::Values(BadText{"threeParts", "1.2.3"}, BadText{"fiveParts", "1.2.3.4.5"},
        BadText{"partAbove255", "1.2.256.4"}, BadText{"notANumber", "1.2.x.4"}, BadText{"emptyPart", "1..3.4"},
        BadText{"negative", "1.-2.3.4"}, BadText{"empty", ""}, BadText{"commaInsideAPart", "1,0.0.0.1"},
        BadText{"plusSign", "+1.2.3.4"}, BadText{"leadingSpace", " 1.2.3.4"}, BadText{"trailingSpace", "1.2.3.4 "},
        BadText{"spaceInsideAPart", "1.2.3 4.5"}, BadText{"hexPart", "0x1.2.3.4"},
        BadText{"manyDigitsAbove255", "1.2.3.4294967297"}),
    [](const ::testing::TestParamInfo<BadText>& info) { return std::string(info.param.name); });

TEST(Ipv4AddressTest, multicastRangeAndOrdering)
{
    EXPECT_TRUE(Ipv4Address("224.0.23.12").isMulticast());
    EXPECT_TRUE(Ipv4Address("239.255.255.255").isMulticast());
    EXPECT_FALSE(Ipv4Address("223.255.255.255").isMulticast());
    EXPECT_FALSE(Ipv4Address("240.0.0.0").isMulticast());
    EXPECT_LT(Ipv4Address("10.0.0.2"), Ipv4Address("192.168.0.1"));
    EXPECT_FALSE(Ipv4Address("192.168.0.1") < Ipv4Address("10.0.0.2"));
}

TEST(Ipv4AddressTest, tooFewBytesRaiseRangeError)
{
    const uint8_t bytes[] = {1, 2, 3, 4, 5};
    EXPECT_THROW(Ipv4Address(bytes, 3), Poco::RangeException);
    EXPECT_THROW(Ipv4Address(nullptr, 4), Poco::RangeException);
    EXPECT_EQ("1.2.3.4", Ipv4Address(bytes, 5).toString());
}
