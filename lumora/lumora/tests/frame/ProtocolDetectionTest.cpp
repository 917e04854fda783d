/*
 * Runs byte sequences through protocol detection and compares the returned number, where 0 means
 * that no protocol accepted them. Each row holds a label, the bytes and the expected number; the
 * label names the row in test output and failure messages.
 */
#include "frame/ProtocolDetection.h"
#include "support/FrameDescriptionChecks.h"
#include "support/PrintedName.h"

#include <gtest/gtest.h>

using lumora::frame::detectProtocol;
using lumora::test::hexBytes;

namespace {

struct DetectCase
{
    const char* what;
    std::vector<uint8_t> bytes;
    int protocol;
};

void PrintTo(const DetectCase& row, std::ostream* out)
{
    *out << row.what;
}

// The size must be at least 3, since the first three bytes are written unconditionally. In a
// 64-byte report 61 bytes (0x3D) remain after them, so a data length of 62 cannot fit.
std::vector<uint8_t> usbReport(uint8_t dataLength, std::size_t size = 64)
{
    std::vector<uint8_t> bytes(size, 0);
    bytes[0] = 0x01;
    bytes[1] = 0x13;
    bytes[2] = dataLength;
    return bytes;
}

class ProtocolDetectionTest : public ::testing::TestWithParam<DetectCase>
{
};

} // namespace

TEST_P(ProtocolDetectionTest, firstAcceptingValidatorWins)
{
    const DetectCase& c = GetParam();
    EXPECT_EQ(c.protocol, detectProtocol(c.bytes.data(), c.bytes.size())) << c.what;
}

// Some refused rows differ from an accepted one in a single value: the search request has 14
// bytes, so total length 0x0E is accepted and 0x0F gives 0.
INSTANTIATE_TEST_SUITE_P(Families, ProtocolDetectionTest,
    ::testing::Values(
        DetectCase{"cEMI L_Data.ind", hexBytes("29 00 BC E0 11 0A 00 01 01 00 81"), 1},
        DetectCase{"KNXnet/IP search request", hexBytes("06 10 02 01 00 0E 08 01 C0 A8 01 0A 0E 57"), 2},
        DetectCase{"KNXnet/IP total length off by one", hexBytes("06 10 02 01 00 0F 08 01 C0 A8 01 0A 0E 57"), 0},
        DetectCase{"USB start report", usbReport(0x3D), 3},
        DetectCase{"USB data length 62", usbReport(62), 0},
        DetectCase{"USB report of 63 bytes", usbReport(0x3D, 63), 0},
        DetectCase{"stack RPC", hexBytes("44 76 52 63 01 00 00 01 00 00 00 00"), 4},
        DetectCase{"stack RPC, unknown service", hexBytes("44 76 52 63 01 00 00 07 00 00 00 00"), 0},
        DetectCase{"object server over TCP", hexBytes("06 20 F0 80 00 10 04 00 00 00 F0 01 00 00 00 00"), 5},
        DetectCase{"object-server service", hexBytes("F0 01 00 00 00 00"), 6},
        DetectCase{"FT1.2 acknowledgement", hexBytes("E5"), 7},
        DetectCase{"FT1.2 variable frame", hexBytes("68 02 02 68 53 A1 B2 06 16"), 7},
        DetectCase{"nothing", hexBytes("01 02 03"), 0},
        DetectCase{"empty", {}, 0}),
    lumora::test::PrintedName());

TEST(ProtocolDetectionNullTest, nullBytesAreNoProtocol)
{
    EXPECT_EQ(0, detectProtocol(nullptr, 0));
}
