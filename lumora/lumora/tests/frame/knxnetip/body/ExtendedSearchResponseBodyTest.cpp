/*
 * Looks up description blocks (DIBs) in an extended search response, where they follow the
 * endpoint (HPAI) in no fixed order. The search starts at the offset given by the HPAI's length
 * byte and steps from block to block by each block's own length. The typed getters build on that
 * walk: they return the first block of their type, or an empty optional if there is none. Since
 * the lengths come from the peer, much of the file feeds in wrong ones and expects a frame
 * exception or a shorter list.
 */
#include "frame/knxnetip/body/ExtendedSearchResponseBody.h"

#include "frame/knxnetip/KnxNetIpFrame.h"
#include "support/FrameDescriptionChecks.h"

#include <gtest/gtest.h>

using namespace lumora::frame;
using namespace lumora::frame::knxnetip;
using lumora::test::hexBytes;

namespace {

const char* const HPAI = "08 01 C0 A8 01 0A 0E 57";
const char* const FAMILIES = "08 02 02 01 03 01 04 01";
const char* const SECOND_FAMILIES = "04 02 09 01";

std::vector<uint8_t> deviceInfo()
{
    // 0x36 declares 54 bytes, so the block is padded with zeros to that size; otherwise the walk
    // would find it cut off.
    std::vector<uint8_t> bytes = hexBytes("36 01 02 00 11 FA");
    bytes.resize(54, 0);
    return bytes;
}

std::vector<uint8_t> join(std::initializer_list<std::vector<uint8_t>> parts)
{
    std::vector<uint8_t> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

} // namespace

TEST(ExtendedSearchResponseBodyTest, findsDibsInAnyOrderFromAReceivedFrame)
{
    // The services block comes before the device information here, so a getter relying on fixed
    // positions would fail.
    const KnxNetIpFrame frame(SEARCH_RESPONSE_EXTENDED, join({hexBytes(HPAI), hexBytes(FAMILIES), deviceInfo()}));
    // The cast gives null if the factory chose another class for this service type, which the next
    // line checks.
    const auto body = std::dynamic_pointer_cast<ExtendedSearchResponseBody>(frame.createBody());
    ASSERT_TRUE(body);
    ASSERT_EQ(2u, body->getDIBs().size());
    const auto device = body->getDeviceInformationDIB();
    ASSERT_TRUE(device.has_value());
    EXPECT_EQ(0x11FA, device->getIndividualAddress());
    auto supported = body->getSupportedServicesDIB();
    ASSERT_TRUE(supported.has_value());
    EXPECT_EQ(3u, supported->getServiceFamilies().size());
    EXPECT_FALSE(body->getSecureServicesDIB().has_value());
    EXPECT_FALSE(body->getTunnellingInformationDIB().has_value());
    EXPECT_FALSE(body->getExtendedDeviceInformationDIB().has_value());
    // Own copies: valid without the frame's bytes.
    EXPECT_TRUE(device->isOwned());
}

TEST(ExtendedSearchResponseBodyTest, firstDibOfATypeWins)
{
    const std::vector<uint8_t> bytes = join({hexBytes(HPAI), hexBytes(FAMILIES), hexBytes(SECOND_FAMILIES)});
    const ExtendedSearchResponseBody body(bytes.data(), static_cast<uint32_t>(bytes.size()), true);
    auto supported = body.getSupportedServicesDIB();
    ASSERT_TRUE(supported.has_value());
    // Size 8 and a first family id of 2 identify the first block; the second one has 4 bytes and
    // begins with family 9.
    EXPECT_EQ(8u, supported->size());
    EXPECT_EQ(2, body.findDIB(DIB::SUPP_SVC_FAMILIES)->getByte(2));
}

TEST(ExtendedSearchResponseBodyTest, hpaiOnlyGivesNoDibs)
{
    const std::vector<uint8_t> bytes = hexBytes(HPAI);
    const ExtendedSearchResponseBody body(bytes.data(), 8, true);
    EXPECT_TRUE(body.getDIBs().empty());
    EXPECT_FALSE(body.getDeviceInformationDIB().has_value());
}

TEST(ExtendedSearchResponseBodyTest, refusesMalformedLengthsFromThePeer)
{
    std::vector<uint8_t> bytes = join({hexBytes(HPAI), hexBytes(FAMILIES)});
    // An HPAI length of 6 is below the minimum of 8. The typed getter throws as well, since it
    // needs the same starting offset.
    bytes[0] = 6;
    const ExtendedSearchResponseBody shortHpai(bytes.data(), static_cast<uint32_t>(bytes.size()), true);
    EXPECT_THROW(shortHpai.getDIBs(), BufferTooSmallException);
    EXPECT_THROW(shortHpai.getSupportedServicesDIB(), BufferTooSmallException);

    // 0x40 puts the first block at offset 64 of a 16-byte body.
    bytes[0] = 0x40;
    const ExtendedSearchResponseBody hpaiPastEnd(bytes.data(), static_cast<uint32_t>(bytes.size()), true);
    EXPECT_THROW(hpaiPastEnd.getDIBs(), OutOfBoundsException);

    // A block length of 0 would keep the walk at the same offset for ever, so it has to be
    // refused.
    const std::vector<uint8_t> zeroLength = join({hexBytes(HPAI), hexBytes(FAMILIES), hexBytes("00 02")});
    const ExtendedSearchResponseBody stuck(zeroLength.data(), static_cast<uint32_t>(zeroLength.size()), true);
    EXPECT_THROW(stuck.getDIBs(), BufferTooSmallException);

    // A DIB running past the body is never read; the complete ones before it stay found.
    const std::vector<uint8_t> cut = join({hexBytes(HPAI), hexBytes(FAMILIES), hexBytes("36 01 02 00")});
    const ExtendedSearchResponseBody truncated(cut.data(), static_cast<uint32_t>(cut.size()), true);
    ASSERT_EQ(1u, truncated.getDIBs().size());
    EXPECT_TRUE(truncated.getSupportedServicesDIB().has_value());
    EXPECT_FALSE(truncated.getDeviceInformationDIB().has_value());

    // A found DIB below its class minimum.
    const std::vector<uint8_t> smallDevice = join({hexBytes(HPAI), hexBytes("04 01 00 00")});
    const ExtendedSearchResponseBody small(smallDevice.data(), static_cast<uint32_t>(smallDevice.size()), true);
    EXPECT_THROW(small.getDeviceInformationDIB(), BufferTooSmallException);
}

TEST(ExtendedSearchResponseBodyTest, damagedBodiesFailOnlyWithFrameExceptions)
{
    // The blocks start at 8, 16 and 70 and the body ends at 74. Those offsets, together with 0 for
    // the HPAI, are the length bytes overwritten below.
    const std::vector<uint8_t> good = join({hexBytes(HPAI), hexBytes(FAMILIES), deviceInfo(), hexBytes("04 07 00 FE")});
    std::vector<std::vector<uint8_t>> damaged;
    // Takes each prefix from the empty body up to the complete one, so an undamaged body is among
    // the cases.
    for (size_t length = 0; length <= good.size(); ++length)
        damaged.emplace_back(good.begin(), good.begin() + length);
    for (size_t i : {size_t(0), size_t(8), size_t(16), size_t(70)})
    {
        for (uint8_t value : {uint8_t(0x00), uint8_t(0x01), uint8_t(0x03), uint8_t(0xFF)})
        {
            damaged.push_back(good);
            damaged.back()[i] = value;
        }
    }
    // 75 prefixes and 4 x 4 overwritten copies make 91 bodies. Each may be read normally or end in
    // a FrameException; another exception type would escape the catch and fail the test.
    for (const std::vector<uint8_t>& bytes : damaged)
    {
        const KnxNetIpFrame frame(SEARCH_RESPONSE_EXTENDED, bytes);
        const auto body = std::dynamic_pointer_cast<ExtendedSearchResponseBody>(frame.createBody());
        ASSERT_TRUE(body);
        try
        {
            // No listed block may claim more bytes than it holds, or later reads based on its
            // length would leave the body.
            for (const DIB& dib : body->getDIBs())
                EXPECT_LE(dib.getStructureLength(), dib.size());
            if (auto supported = body->getSupportedServicesDIB())
                supported->getServiceFamilies();
            if (auto tunnelling = body->getTunnellingInformationDIB())
                tunnelling->getTunnellingSlots();
            body->getDeviceInformationDIB();
        }
        catch (const FrameException&)
        {
        }
    }
}
