/*
 * Reads the two description blocks (DIBs) of a description response, which lie back to back:
 * device information first, supported services behind it. The position of the second follows from
 * the length byte of the first, so a wrong length there affects both getters. Blocks are views
 * into the received bytes and are checked when they are asked for, not when the body is
 * constructed.
 */
#include "frame/knxnetip/body/DescriptionResponseBody.h"

#include "frame/knxnetip/KnxNetIpFrame.h"
#include "support/FrameDescriptionChecks.h"

#include <gtest/gtest.h>

using namespace lumora::frame;
using namespace lumora::frame::knxnetip;
using lumora::test::hexBytes;

namespace {

std::vector<uint8_t> descriptionBody()
{
    // 0x36 is 54, the full size of the device block, so the zero padding has to end there for the
    // services block to start at offset 54.
    std::vector<uint8_t> bytes = hexBytes("36 01 02 00 11 FA");
    bytes.resize(54, 0);
    const std::vector<uint8_t> families = hexBytes("06 02 02 01 04 02");
    bytes.insert(bytes.end(), families.begin(), families.end());
    return bytes;
}

} // namespace

TEST(DescriptionResponseBodyTest, viewsBothDibsOfAReceivedFrame)
{
    const KnxNetIpFrame frame(DESCRIPTION_RESPONSE, descriptionBody());
    const DescriptionResponseBody body(frame.getBody());
    // Equal addresses prove that neither the body nor the device block copied the datagram; both
    // begin right behind the 6-byte header.
    EXPECT_EQ(frame.getData() + 6, body.getData());
    const DeviceInformationDIB device = body.getDeviceInformationDIB();
    EXPECT_EQ(0x11FA, device.getIndividualAddress());
    EXPECT_EQ(frame.getData() + 6, device.getData());
    SupportedServicesDIB supported = body.getSupportedServicesDIB();
    ASSERT_EQ(2u, supported.getServiceFamilies().size());
    EXPECT_EQ(4, supported.getServiceFamilies()[1].getId());
    EXPECT_EQ(2, supported.getServiceFamilies()[1].getVersion());
}

TEST(DescriptionResponseBodyTest, refusesDibsBelowMinimumOrPastTheBody)
{
    std::vector<uint8_t> bytes = descriptionBody();
    // The 50 claimed bytes are present, but the device block needs 54, so this is refused as too
    // small and not as out of bounds.
    bytes[0] = 50;
    const DescriptionResponseBody shortDevice(bytes.data(), static_cast<uint32_t>(bytes.size()), true);
    try
    {
        shortDevice.getDeviceInformationDIB();
        FAIL();
    }
    catch (const BufferTooSmallException& e)
    {
        EXPECT_EQ(0x7002, e.code());
    }

    bytes[0] = 54;
    bytes[54] = 0x20; // second DIB claims more than the body holds
    const DescriptionResponseBody pastEnd(bytes.data(), static_cast<uint32_t>(bytes.size()), true);
    // The damaged second block does not stop the first from being read.
    EXPECT_NO_THROW(pastEnd.getDeviceInformationDIB());
    EXPECT_THROW(pastEnd.getSupportedServicesDIB(), OutOfBoundsException);

    // Cut at 54 bytes, the body ends where the services block should begin; cut at 40, it cannot
    // hold even the 54 bytes the device block claims.
    const DescriptionResponseBody deviceOnly(bytes.data(), 54, true);
    EXPECT_THROW(deviceOnly.getSupportedServicesDIB(), OutOfBoundsException);
    const DescriptionResponseBody cutDevice(bytes.data(), 40, true);
    EXPECT_THROW(cutDevice.getDeviceInformationDIB(), OutOfBoundsException);
}
