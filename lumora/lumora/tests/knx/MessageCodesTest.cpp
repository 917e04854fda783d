/*
 * Checks message code names, the validity check and the two class tests over all 256 byte values.
 * A code may have a name and still be refused by checkMessageCode, so the name lookup cannot
 * replace that check.
 */
#include "knx/MessageCodes.h"

#include <Poco/Exception.h>

#include <gtest/gtest.h>

#include <set>

namespace k = lumora::knx;

TEST(MessageCodesTest, namesKnownCodesKeepingTheirSpelling)
{
    EXPECT_EQ("L-Raw.req", k::getMessageCodeName(0x10));
    EXPECT_EQ("L-Data.req", k::getMessageCodeName(0x11));
    EXPECT_EQ("L-Data.ind", k::getMessageCodeName(0x29));
    EXPECT_EQ("L-Busmon.ind", k::getMessageCodeName(0x2B));
    EXPECT_EQ("T-Disonnect.req", k::getMessageCodeName(0x44));
    EXPECT_EQ("T-Disonnect.ind", k::getMessageCodeName(0x87));
    EXPECT_EQ("T-Disonnect.con", k::getMessageCodeName(0x88));
    EXPECT_EQ("T-DataIndividual.con", k::getMessageCodeName(0x9C));
    EXPECT_EQ("M-Reset.ind", k::getMessageCodeName(0xF0));
    EXPECT_EQ("M-PropRead.req", k::getMessageCodeName(0xFC));
    EXPECT_EQ("Unknown", k::getMessageCodeName(0x00));
    EXPECT_EQ("Unknown", k::getMessageCodeName(0xF2));
    EXPECT_EQ("Unknown", k::getMessageCodeName(0xFF));
}

TEST(MessageCodesTest, checkAcceptsTheNamedCodesExceptFourTransportConfirmations)
{
    // These four codes have names but are refused, which accounts for the difference between the
    // 79 named and 75 accepted codes.
    const std::set<int> refused = {0x86, 0x88, 0x8E, 0x8F};
    int named = 0;
    int accepted = 0;
    // An int is needed, as a uint8_t counter could never reach 256.
    for (int code = 0; code < 256; ++code)
    {
        // The fallback text serves as the sign of an unnamed code, so renaming it would make all
        // codes count as named.
        const bool hasName = k::getMessageCodeName(static_cast<uint8_t>(code)) != "Unknown";
        named += hasName ? 1 : 0;
        if (hasName && !refused.count(code))
        {
            EXPECT_NO_THROW(k::checkMessageCode(static_cast<uint8_t>(code))) << code;
            ++accepted;
            continue;
        }
        try
        {
            k::checkMessageCode(static_cast<uint8_t>(code));
            ADD_FAILURE() << "accepted " << code;
        }
        catch (const Poco::InvalidArgumentException& e)
        {
            EXPECT_EQ("Invalid cEMI code", e.message());
            EXPECT_EQ(0, e.code());
        }
    }
    // The totals catch a name that is added or lost, which the loop alone would accept as long as
    // checkMessageCode changed with it.
    EXPECT_EQ(79, named);
    EXPECT_EQ(75, accepted);
}

TEST(MessageCodesTest, managementAndTransportClasses)
{
    for (int code = 0; code < 256; ++code)
    {
        // The range has a hole: 0xF2 to 0xF4 are not management codes.
        const bool management = code == 0xF0 || code == 0xF1 || (code >= 0xF5 && code <= 0xFC);
        EXPECT_EQ(management, k::isManagementMessageCode(static_cast<uint8_t>(code))) << code;
        // Having a T- name is not enough: 0x44 is named as a transport request, yet it is not in
        // this class.
        const bool transport = code == 0x41 || code == 0x4A || code == 0x89 || code == 0x94;
        EXPECT_EQ(transport, k::isTransportMessageCode(static_cast<uint8_t>(code))) << code;
    }
    EXPECT_FALSE(k::isManagementMessageCode(0xF2));
    EXPECT_TRUE(k::isManagementMessageCode(0xFC));
    EXPECT_TRUE(k::isTransportMessageCode(0x89));
    EXPECT_FALSE(k::isTransportMessageCode(0x8E));
}
