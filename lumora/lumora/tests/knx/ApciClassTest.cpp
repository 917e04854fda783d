/*
 * Checks the two APCI lookups against hand-written sets over all 16-bit values, so an extra match
 * fails as surely as a missing one. Each service in the system set is also in the group set, but
 * not the reverse.
 */
#include "knx/ApciClass.h"

#include <gtest/gtest.h>

#include <set>

namespace k = lumora::knx;

TEST(ApciClassTest, addressTypeIsGroupExactlyForTheListedServices)
{
    const std::set<uint16_t> group = {0x000, 0x040, 0x080, 0x0C0, 0x100, 0x140, 0x1C8, 0x1C9, 0x1CA, 0x3DA,
        0x3DB, 0x3DC, 0x3DD, 0x3DE, 0x3E0, 0x3E1, 0x3E2, 0x3E3, 0x3E4, 0x3E8, 0x3E9, 0x3EA, 0x3EB, 0x3EC,
        0x3ED, 0x3EE};
    // The counter is wider than uint16_t because a 16-bit one would wrap to 0 and never end the
    // loop.
    for (unsigned apci = 0; apci < 0x10000; ++apci)
        ASSERT_EQ(group.count(apci) ? 1 : 0, k::getAddressTypeForApci(static_cast<uint16_t>(apci))) << apci;
    EXPECT_EQ(0, k::getAddressTypeForApci(0x3D5)); // property value read
    // The whole value is compared: 0x080 is listed, 0x081 is not, so data bits must be stripped
    // before the lookup.
    EXPECT_EQ(0, k::getAddressTypeForApci(0x081)); // group value write with data 1
}

TEST(ApciClassTest, broadcastFlagIsSystemExactlyForTheListedServices)
{
    const std::set<uint16_t> system = {0x1C8, 0x1C9, 0x1CA, 0x3E0, 0x3E1, 0x3E2, 0x3E3, 0x3EC, 0x3ED, 0x3EE};
    // The flag is inverted: 0 means system broadcast, 1 everything else.
    for (unsigned apci = 0; apci < 0x10000; ++apci)
        ASSERT_EQ(system.count(apci) ? 0 : 1, k::getBroadcastFlagForApci(static_cast<uint16_t>(apci))) << apci;
    EXPECT_EQ(1, k::getBroadcastFlagForApci(0x3E4)); // network parameter write: group, not system
    EXPECT_EQ(1, k::getAddressTypeForApci(0x3E4));
}

TEST(ApciClassTest, priorityNames)
{
    EXPECT_EQ("System", k::priorityToString(0));
    EXPECT_EQ("Normal", k::priorityToString(1));
    EXPECT_EQ("Urgent", k::priorityToString(2));
    EXPECT_EQ("Low", k::priorityToString(3));
    EXPECT_EQ("Low", k::priorityToString(4));
    EXPECT_EQ("Low", k::priorityToString(0xFFFFFFFFu));
}
