/*
 * Tests the system network parameter frames, whose parameter id is 12 bits wide and does not end
 * on a byte boundary. Two tables feed the shared decode and class suites, and two further tests
 * call the accessors of the read frame directly. Those check the values, that the test info points
 * into the frame's own bytes, and which accessors fail as the frame is shortened.
 */
#include "frame/knx/SystemNetworkParameterFrames.h"
#include "support/ApduFrameTestSuite.h"

#include <gtest/gtest.h>

using namespace lumora::frame::knx;
using namespace lumora::test;

namespace {

// The pid is bytes 4 and 5 shifted right by four: 0x00BF gives 11, 0xFFF0 gives 4095 and 0x017F
// gives 0x17. The object type sits in bytes 2 and 3, and the rest from byte 6 is test info, which
// the response reports under the key "test_info_response".
const ApduDecodeCase decodeCases[] = {
    {"SystemNetworkParameterRead", makeApduFrame<SystemNetworkParameterRead>, {0x01, 0xC8, 0x00, 0x00, 0x00, 0xBF},
        {{"apci", u16(456)}, {"object_type", u16(0)}, {"pid", u16(11)}, {"test_info", bytes({})}}},
    {"SystemNetworkParameterRead", makeApduFrame<SystemNetworkParameterRead>,
        {0x01, 0xC8, 0x12, 0x34, 0xFF, 0xF0, 0x01},
        {{"apci", u16(456)}, {"object_type", u16(0x1234)}, {"pid", u16(4095)}, {"test_info", bytes({0x01})}}},
    {"SystemNetworkParameterResponse", makeApduFrame<SystemNetworkParameterResponse>,
        {0x01, 0xC9, 0x00, 0x0B, 0x00, 0xB0, 0x01, 0x02, 0x03},
        {{"apci", u16(457)}, {"object_type", u16(11)}, {"pid", u16(11)}, {"test_info_response", bytes({1, 2, 3})}}},
    {"SystemNetworkParameterWrite", makeApduFrame<SystemNetworkParameterWrite>,
        {0x01, 0xCA, 0x00, 0x0B, 0x01, 0x7F, 0xEE},
        {{"apci", u16(458)}, {"object_type", u16(11)}, {"pid", u16(0x17)}, {"test_info", bytes({0xEE})}}},
};
INSTANTIATE_TEST_SUITE_P(SystemNetworkParameter, ApduDecodeTest, testing::ValuesIn(decodeCases),
    apduCaseName<ApduDecodeCase>);

// The read row starts from 0xB3 and must end as 0xB1, so the low two bits are replaced, not just
// combined with the new APCI. An OR would leave 0xB3.
const ApduClassCase classCases[] = {
    {"SystemNetworkParameterRead", makeApduFrame<SystemNetworkParameterRead>, 6,
        {{"apci", 2}, {"object_type", 4}, {"pid", 6}, {"test_info", 6, true}}, {0xB3, 0x00, 0x00, 0x00, 0x00, 0x00},
        {0xB1, 0xC8, 0x00, 0x00, 0x00, 0x00}},
    {"SystemNetworkParameterResponse", makeApduFrame<SystemNetworkParameterResponse>, 6,
        {{"apci", 2}, {"object_type", 4}, {"pid", 6}, {"test_info_response", 6, true}},
        {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01}, {0x01, 0xC9, 0x00, 0x00, 0x00, 0x00, 0x01}},
    {"SystemNetworkParameterWrite", makeApduFrame<SystemNetworkParameterWrite>, 6,
        {{"apci", 2}, {"object_type", 4}, {"pid", 6}, {"test_info", 6, true}}, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
        {0x01, 0xCA, 0x00, 0x00, 0x00, 0x00}},
};
INSTANTIATE_TEST_SUITE_P(SystemNetworkParameter, ApduClassTest, testing::ValuesIn(classCases),
    apduCaseName<ApduClassCase>);

} // namespace

TEST(SystemNetworkParameterFramesTest, readAccessorsGiveObjectTypePidAndTestInfo)
{
    const std::vector<uint8_t> bytes{0x01, 0xC8, 0x00, 0x00, 0x00, 0xBF, 0x01};
    SystemNetworkParameterRead frame(bytes.data(), bytes.size(), false);
    EXPECT_EQ(0, frame.getObjectType());
    EXPECT_EQ(11, frame.getPid()); // bits 3-0 of byte 5 are ignored
    const lumora::frame::Buffer testInfo = frame.getTestInfo();
    EXPECT_EQ(std::vector<uint8_t>{0x01}, testInfo.getVector());
    EXPECT_EQ(frame.getData() + 6, testInfo.getData()); // a view, not a copy
}

TEST(SystemNetworkParameterFramesTest, accessorsFollowTheBytesAndTheirBounds)
{
    std::vector<uint8_t> bytes{0x01, 0xC8, 0x12, 0x34, 0xFF, 0xF0};
    SystemNetworkParameterRead frame(bytes.data(), bytes.size(), true);
    EXPECT_EQ(0x1234, frame.getObjectType());
    EXPECT_EQ(4095, frame.getPid());
    // The test info starts at byte 6, exactly the end of this frame, which counts as empty and not
    // as out of bounds.
    EXPECT_EQ(0u, frame.getTestInfo().size());
    // Five bytes still hold the object type in bytes 2 and 3, but cut the pid in half and put the
    // start of the test info past the end.
    frame.setSize(5);
    EXPECT_EQ(0x1234, frame.getObjectType());
    EXPECT_THROW(frame.getPid(), lumora::frame::OutOfBoundsException);
    EXPECT_THROW(frame.getTestInfo(), lumora::frame::OutOfBoundsException);
    // Now byte 3, the low half of the object type, is gone as well.
    frame.setSize(3);
    EXPECT_THROW(frame.getObjectType(), lumora::frame::OutOfBoundsException);
}
