/*
 * Runs RfDomainAddressFilter::accept over a table of cEMI byte strings, each with a configured
 * domain address and the expected verdict. The helpers assemble the bytes from the inside out:
 * rfBlock wraps an address, concat can put another block before it, and telegram adds the frame
 * around it. Two rows are refused: an indication from another domain, and one checked against an
 * empty configured address.
 */
#include "access/core/KnxPacket.h"
#include "access/core/details/RfDomainAddressFilter.h"

#include <gtest/gtest.h>

namespace lumora {
namespace access {
namespace {

using Bytes = std::vector<uint8_t>;

const Bytes DOMAIN = {0x00, 0xFA, 0x12, 0x34, 0x56, 0x78};
const uint8_t DOMAIN_BROADCAST = 0xBC;  // control field 1, broadcast flag 1
const uint8_t SYSTEM_BROADCAST = 0xAC;  // broadcast flag 0

Bytes rfBlock(const Bytes& address)
{
    // Type 0x02, then length 0x08: one byte before the address, six of address and one after it.
    Bytes block = {0x02, 0x08, 0x02};
    block.insert(block.end(), address.begin(), address.end());
    block.push_back(0x07);
    return block;
}

// An L_Data frame with the additional information given, a group value write to 1/0/1.
Bytes telegram(uint8_t messageCode, const Bytes& additionalInfo, uint8_t controlField1 = DOMAIN_BROADCAST)
{
    // The length byte counts the additional information alone: one rfBlock gives 0x0A, two blocks
    // of ten bytes give 0x14.
    Bytes bytes = {messageCode, static_cast<uint8_t>(additionalInfo.size())};
    bytes.insert(bytes.end(), additionalInfo.begin(), additionalInfo.end());
    const Bytes rest = {controlField1, 0xE0, 0x11, 0x05, 0x08, 0x01, 0x01, 0x00, 0x81};
    bytes.insert(bytes.end(), rest.begin(), rest.end());
    return bytes;
}

Bytes concat(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct FilterCase
{
    const char* name;
    Bytes bytes;
    Bytes configured;
    bool accepted;
};

void PrintTo(const FilterCase& row, std::ostream* out)
{
    *out << row.name;
}

class RfDomainAddressFilterTest : public testing::TestWithParam<FilterCase>
{
};

TEST_P(RfDomainAddressFilterTest, acceptsOnlyOwnDomain)
{
    auto packet = std::make_shared<KnxPacket>(GetParam().bytes);
    EXPECT_EQ(GetParam().accepted, RfDomainAddressFilter::accept(packet, GetParam().configured));
}

// Differs from DOMAIN in the last byte alone, so a comparison that stops early would let it
// through.
const Bytes OTHER_DOMAIN = {0x00, 0xFA, 0x12, 0x34, 0x56, 0x79};

// Apart from OwnDomain, the accepted rows show where the filter steps aside: a confirmation, a
// message that is not L_Data, no RF block in first place, a system broadcast, and bytes that are
// missing or end before their declared length.
INSTANTIATE_TEST_SUITE_P(Telegrams, RfDomainAddressFilterTest,
    testing::Values(FilterCase{"OwnDomain", telegram(0x29, rfBlock(DOMAIN)), DOMAIN, true},
        FilterCase{"OtherDomain", telegram(0x29, rfBlock(OTHER_DOMAIN)), DOMAIN, false},
        FilterCase{"ConfirmationOfOtherDomain", telegram(0x2E, rfBlock(OTHER_DOMAIN)), DOMAIN, true},
        FilterCase{"PropertyReadConfirmation", {0xFB, 0x00, 0x01, 0x0B, 0x10, 0x01, 0x00}, DOMAIN, true},
        FilterCase{"NoAdditionalInformation", telegram(0x29, {}), DOMAIN, true},
        FilterCase{"SystemBroadcastOfOtherDomain", telegram(0x29, rfBlock(OTHER_DOMAIN), SYSTEM_BROADCAST), DOMAIN,
            true},
        FilterCase{"EmptyConfiguredAddress", telegram(0x29, rfBlock(DOMAIN)), {}, false},
        FilterCase{"RfBlockSecond", telegram(0x29, concat({0x03, 0x08, 1, 2, 3, 4, 5, 6, 7, 8}, rfBlock(OTHER_DOMAIN))),
            DOMAIN, true},
        FilterCase{"TruncatedTelegram", {0x29, 0x0A, 0x02, 0x08}, DOMAIN, true},
        FilterCase{"NoBytes", {}, DOMAIN, true}),
    [](const testing::TestParamInfo<FilterCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace access
} // namespace lumora
