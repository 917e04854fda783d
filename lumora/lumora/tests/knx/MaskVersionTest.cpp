/*
 * Tests the lookups keyed by mask version: long and short names, the BCU class, the programming
 * mode type and two memory addresses. Names fall back to "Unknown", whereas the address lookups
 * throw, because a made-up address could be used for memory access.
 */
#include "knx/MaskVersion.h"

#include <Poco/Exception.h>

#include <gtest/gtest.h>

namespace k = lumora::knx;

TEST(MaskVersionTest, namesKnownAndUnknownMaskVersions)
{
    EXPECT_EQ("Twisted Pair System 7", k::maskVersionToString(0x0701));
    EXPECT_EQ("Unknown", k::maskVersionToString(0x0702));
    EXPECT_EQ("Powerline <-> Twisted Pair Media Coupler", k::maskVersionToString(0x1900));
    EXPECT_EQ("PL <-> TP Cpl.", k::maskVersionToShortString(0x1900));
    EXPECT_EQ("TP BCU 1.0", k::maskVersionToShortString(0x0010));
    EXPECT_EQ("Unknown", k::maskVersionToShortString(0xFFFF));
}

TEST(MaskVersionTest, shortNamesCoverTheOfferedCodesIncludingUnknown)
{
    // One key is outside the offered codes and one is inside, which shows that the call merges
    // into the map: it keeps the first and overwrites the second.
    std::map<uint32_t, std::string> names{{0x1234, "kept"}, {0x0010, "replaced"}};
    k::maskVersionShortNames(names);
    // 36 offered codes plus the kept 0x1234.
    EXPECT_EQ(37u, names.size());
    EXPECT_EQ("kept", names[0x1234]);
    EXPECT_EQ("TP BCU 1.0", names[0x0010]);
    // The offered code 0x20F0 has no name of its own. Had the call left it out, operator[] would
    // have created an empty string here.
    EXPECT_EQ("Unknown", names[0x20F0]);
    EXPECT_EQ("IP System B", names[0x57B0]);
}

TEST(MaskVersionTest, bcuClassAndProgModeRealisation)
{
    for (uint16_t code : {0x0010, 0x0011, 0x0012, 0x0013, 0x0020, 0x0021, 0x0025, 0x0310, 0x1012, 0x1013,
             0x1310, 0x2310})
        EXPECT_TRUE(k::isBcuMaskVersion(code)) << std::hex << code;
    for (uint16_t code : {0x0311, 0x0701, 0x1011, 0x2300, 0x0000, 0x0014})
        EXPECT_FALSE(k::isBcuMaskVersion(code)) << std::hex << code;
    EXPECT_EQ(0, k::getProgModeRealisationType(0x0912));
    EXPECT_EQ(2, k::getProgModeRealisationType(0x0911));
    EXPECT_EQ(1, k::getProgModeRealisationType(0x07B0));
    EXPECT_EQ(0, k::getProgModeRealisationType(0x0702));
}

TEST(MaskVersionTest, memoryAddressesThrowWhereTheColumnHasNoEntry)
{
    EXPECT_EQ(0x4001, k::getIndividualAddressAddress(0x0705));
    EXPECT_EQ(0x4000, k::getAddressTableLengthAddress(0x0701));
    EXPECT_EQ(0x0116, k::getAddressTableLengthAddress(0x0010));
    EXPECT_EQ(0x0117, k::getIndividualAddressAddress(0x2300));
    // 0x0705 and 0x2300 do have an individual address location, so support is decided per column;
    // 0x0702 has neither.
    for (uint16_t code : {0x0705, 0x1011, 0x2010, 0x2300, 0x0702})
    {
        try
        {
            k::getAddressTableLengthAddress(code);
            ADD_FAILURE() << std::hex << code;
        }
        catch (const Poco::Exception& e)
        {
            EXPECT_EQ("Memory address of address table length: Unsupported mask version", e.message());
            EXPECT_EQ(0, e.code());
        }
    }
    EXPECT_THROW(k::getIndividualAddressAddress(0x0311), Poco::Exception);
    EXPECT_THROW(k::getIndividualAddressAddress(0x0702), Poco::Exception);
}
