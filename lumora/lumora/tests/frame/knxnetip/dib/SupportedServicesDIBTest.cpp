/*
 * Reads description blocks that carry a list: service families of 2 bytes each, and tunnelling
 * slots of 4 bytes each. The block's own length byte decides how far the list goes, and it is
 * checked against the bytes present and the minimum of the class. The entries are built anew on a
 * call, so a view notices when the bytes beneath it change. The secure services block shares the
 * reading of families with the supported services block.
 */
#include "frame/knxnetip/dib/SupportedServicesDIB.h"

#include "frame/knxnetip/dib/SecureServicesDIB.h"
#include "frame/knxnetip/dib/TunnellingInformationDIB.h"
#include "support/FrameDescriptionChecks.h"
#include "utility/PropertyCollection.h"

#include <gtest/gtest.h>

using namespace lumora::frame;
using namespace lumora::frame::knxnetip;
using lumora::test::hexBytes;
using lumora::utility::PropertyCollection;

namespace {

std::vector<std::pair<int, int>> families(SupportedServicesDIB& dib)
{
    std::vector<std::pair<int, int>> result;
    for (const ServiceFamily& family : dib.getServiceFamilies())
        result.emplace_back(family.getId(), family.getVersion());
    return result;
}

} // namespace

TEST(SupportedServicesDIBTest, listsFamiliesUpToTheStructureLength)
{
    const std::vector<uint8_t> bytes = hexBytes("08 02 02 01 03 01 04 01");
    SupportedServicesDIB dib(bytes.data(), 8, true);
    const std::vector<std::pair<int, int>> expected{{2, 1}, {3, 1}, {4, 1}};
    EXPECT_EQ(expected, families(dib));
    EXPECT_EQ(expected, families(dib)); // rebuilt, not appended

    // Of the 9 bytes, 7 follow the two leading ones: three pairs and a single 05, which is left
    // out.
    const std::vector<uint8_t> odd = hexBytes("09 02 02 01 03 01 04 01 05");
    SupportedServicesDIB oddDib(odd.data(), 9, true);
    EXPECT_EQ(expected, families(oddDib));

    // A length of 2 is the smallest valid one and means an empty list, not an error.
    const std::vector<uint8_t> empty = hexBytes("02 02");
    SupportedServicesDIB emptyDib(empty.data(), 2, true);
    EXPECT_TRUE(emptyDib.getServiceFamilies().empty());

    PropertyCollection properties;
    dib.toProperties(properties);
    EXPECT_EQ("DIB", properties.getAs<std::string>("frame.name"));
}

TEST(SupportedServicesDIBTest, peerLengthsNeverReadOutsideTheDib)
{
    // 0x0A claims 10 bytes of a 6-byte block. The tiny block below claims 1, which does not even
    // cover length and type.
    const std::vector<uint8_t> bytes = hexBytes("0A 02 02 01 03 01");
    SupportedServicesDIB pastEnd(bytes.data(), 6, true);
    EXPECT_THROW(pastEnd.getServiceFamilies(), OutOfBoundsException);

    const std::vector<uint8_t> tiny = hexBytes("01 02 02 01");
    SupportedServicesDIB belowMinimum(tiny.data(), 4, true);
    EXPECT_THROW(belowMinimum.getServiceFamilies(), BufferTooSmallException);

    // A copy does not keep entries that view the source's bytes.
    const std::vector<uint8_t> good = hexBytes("04 06 05 01");
    // With false as last argument the block owns its bytes, so the copy needs bytes of its own and
    // entries that refer to them.
    SecureServicesDIB secure(good.data(), 4, false);
    ASSERT_EQ(1u, secure.getServiceFamilies().size());
    SecureServicesDIB copy(secure);
    // The list of the source was already built before copying, which is the case where old entries
    // could be carried over.
    EXPECT_EQ(5, copy.getServiceFamilies().at(0).getId());
    EXPECT_NE(secure.getData(), copy.getData());
}

TEST(TunnellingInformationDIBTest, listsSlots)
{
    // 0x0C is 12: length and type, 2 bytes for the maximal APDU length and two slots of 4 bytes,
    // each an address and a status.
    const std::vector<uint8_t> bytes = hexBytes("0C 07 00 FE 11 01 00 05 11 02 00 04");
    TunnellingInformationDIB dib(bytes.data(), 12, true);
    EXPECT_EQ(254, dib.getMaximalApduLength());
    const std::vector<TunnellingSlot>& slots = dib.getTunnellingSlots();
    ASSERT_EQ(2u, slots.size());
    EXPECT_EQ(0x1101, slots[0].getIndividualAddress());
    EXPECT_EQ(0x0005, slots[0].getStatus());
    EXPECT_EQ(0x1102, slots[1].getIndividualAddress());
    EXPECT_EQ(0x0004, slots[1].getStatus());

    PropertyCollection slotProperties;
    slots[1].toProperties(slotProperties);
    EXPECT_EQ("TunnellingSlot", slotProperties.getAs<std::string>("frame.name"));
    EXPECT_EQ(0x1102u, slotProperties.getAs<unsigned int>("individual_address"));

    std::vector<uint8_t> ten = bytes;
    // A length of 10 leaves 6 bytes for slots, one whole slot and 2 bytes that are ignored,
    // although all 12 bytes are present.
    ten[0] = 10;
    TunnellingInformationDIB shorter(ten.data(), 12, true);
    EXPECT_EQ(1u, shorter.getTunnellingSlots().size());

    // The same object sees the new length through its view: 3 is below the minimum of 4, and 16
    // further down exceeds the 12 bytes held.
    ten[0] = 3;
    EXPECT_THROW(shorter.getTunnellingSlots(), BufferTooSmallException);
    ten[0] = 16;
    EXPECT_THROW(shorter.getTunnellingSlots(), OutOfBoundsException);
    EXPECT_THROW(TunnellingInformationDIB(bytes.data(), 3, true), BufferTooSmallException);

    std::vector<uint8_t> zeros(4, 0);
    // The temporary is a view, so its header of length 4 and type 07 stays in zeros after it is
    // gone.
    TunnellingInformationDIB(zeros.data(), 4, true).initialize();
    EXPECT_EQ(hexBytes("04 07 00 00"), zeros);
}
