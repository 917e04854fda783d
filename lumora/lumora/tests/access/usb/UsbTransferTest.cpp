/*
 * Checks both directions of the USB transfer format: cutting a body into 64-byte reports and
 * joining reports back into a body. The split tests inspect each report's header and then feed the
 * reports to an assembler, so the two sides are held to the same layout. The assembly tests use
 * hand-made reports instead, which allows sequences the splitter would not produce, such as gaps,
 * wrong types and excessive lengths. The sizes follow from 61 data bytes per report, of which the
 * start report gives 8 to the transfer header.
 */
#include "access/usb/UsbReportAssembler.h"
#include "access/usb/UsbTransfer.h"
#include "frame/usb/HIDReportFrameStart.h"

#include <gtest/gtest.h>

#include <Poco/Exception.h>

#include <numeric>

using lumora::access::UsbReportAssembler;
using lumora::access::UsbTransfer;
using Bytes = std::vector<uint8_t>;

namespace {

// Values run from 1 upwards and wrap after 255, so in a longer body the byte at index 255 is 0.
// The changing values expose lost or swapped bytes when the body is joined again.
Bytes counting(std::size_t n)
{
    Bytes body(n);
    std::iota(body.begin(), body.end(), static_cast<uint8_t>(1));
    return body;
}

// One body size with the header values expected for it; both vectors have one entry per report, so
// their length is also the expected report count.
struct SplitCase
{
    const char* name;
    std::size_t bodySize;
    // Low four bits of byte 1: 3 for a transfer in a single report, 5 for the first of several, 4
    // for a middle one and 6 for the last.
    std::vector<uint8_t> packetTypes;
    // Byte 2 of each report. In the start report it counts the 8 header bytes too, so a body of 1
    // gives 9.
    std::vector<uint8_t> dataLengths;
};

void PrintTo(const SplitCase& c, std::ostream* os)
{
    *os << c.name;
}

class UsbTransferSplitTest : public ::testing::TestWithParam<SplitCase>
{
};

} // namespace

TEST_P(UsbTransferSplitTest, reportsCarryTypesSequenceLengthsAndJoinBack)
{
    const SplitCase& c = GetParam();
    const Bytes body = counting(c.bodySize);
    const std::vector<Bytes> reports = UsbTransfer::splitIntoReports(body, UsbTransfer::PROTOCOL_KNX_TUNNEL,
                                                                     UsbTransfer::EMI_ID_CEMI);
    // The loop below indexes both expectation vectors by report, so a different count has to end
    // the test here.
    ASSERT_EQ(c.packetTypes.size(), reports.size());
    for (std::size_t i = 0; i < reports.size(); ++i)
    {
        ASSERT_EQ(64u, reports[i].size());
        EXPECT_EQ(0x01, reports[i][0]) << "report id";
        // The sequence number sits in the high four bits and starts at 1, not 0.
        EXPECT_EQ(i + 1, reports[i][1] >> 4) << "sequence number of report " << i;
        EXPECT_EQ(c.packetTypes[i], reports[i][1] & 0x0F) << "packet type of report " << i;
        EXPECT_EQ(c.dataLengths[i], reports[i][2]) << "data length of report " << i;
    }
    // transfer header of the start report: version, header length, body length, protocol, EMI, manufacturer
    EXPECT_EQ((Bytes{0x00, 0x08, static_cast<uint8_t>(c.bodySize >> 8), static_cast<uint8_t>(c.bodySize), 0x01, 0x03,
                     0x00, 0x00}),
              Bytes(reports[0].begin() + 3, reports[0].begin() + 11));

    // The same reports go through the assembler to prove that padding and headers do not end up in
    // the body.
    UsbReportAssembler assembler;
    UsbReportAssembler::Transfer transfer;
    bool complete = false;
    // Each pass overwrites the flag, so after the loop it tells whether the last report completed
    // the transfer.
    for (const Bytes& report : reports)
        complete = assembler.addReport(report.data(), report.size(), transfer);
    ASSERT_TRUE(complete);
    EXPECT_EQ(body, transfer.body);
    EXPECT_EQ(UsbTransfer::PROTOCOL_KNX_TUNNEL, transfer.protocolId);
    EXPECT_EQ(UsbTransfer::EMI_ID_CEMI, transfer.emiId);
    EXPECT_EQ(reports, transfer.reports);
}

// The sizes lie on either side of the report limits: 53 fills the start report (61 - 8), 54 spills
// one byte into a second, 114 is 53 + 61, 115 needs a third, and 297 is 53 + 4 * 61.
INSTANTIATE_TEST_SUITE_P(
    BodySizes, UsbTransferSplitTest,
    ::testing::Values(SplitCase{"oneByte", 1, {3}, {9}}, SplitCase{"fullStartReport", 53, {3}, {61}},
                      SplitCase{"oneByteMore", 54, {5, 6}, {61, 1}}, SplitCase{"twoFullReports", 114, {5, 6}, {61, 61}},
                      SplitCase{"threeReports", 115, {5, 4, 6}, {61, 61, 1}},
                      SplitCase{"fiveFullReports", 297, {5, 4, 4, 4, 6}, {61, 61, 61, 61, 61}}),
    [](const ::testing::TestParamInfo<SplitCase>& info) { return std::string(info.param.name); });

TEST(UsbTransferTest, bodyBeyondFiveReportsIsRefused)
{
    // One byte more than the 297 that five reports can hold.
    EXPECT_THROW(UsbTransfer::splitIntoReports(counting(298), 0x01, 0x03), Poco::InvalidArgumentException);
}

namespace {

/// A report with the given header fields; body bytes are 0xB0 + index.
Bytes report(uint8_t sequence, uint8_t type, uint8_t dataLength, uint8_t protocolId = 0x01)
{
    // Starting from zeros leaves the body length of the transfer header at 0, so the sizes
    // expected by the cases come from the data lengths of the reports alone.
    Bytes r(64, 0);
    r[0] = 0x01;
    // Sequence 2 with type 6 gives 0x26.
    r[1] = static_cast<uint8_t>((sequence << 4) | type);
    r[2] = dataLength;
    if (sequence == 1)
    {
        r[4] = 0x08;
        r[8] = protocolId;
        r[9] = 0x03;
    }
    // Body bytes start at 11 in a start report, after 3 bytes of report header and 8 of transfer
    // header, and at 3 in the others.
    for (std::size_t i = (sequence == 1 ? 11 : 3); i < 64; ++i)
        r[i] = static_cast<uint8_t>(0xB0 + sequence);
    return r;
}

struct AssemblyCase
{
    const char* name;
    std::vector<Bytes> reports;
    /// Index of the report that completes a transfer, -1 for none.
    int completesAt;
    // Compared only when a transfer completes; cases without one leave it at 0.
    std::size_t bodySize;
};

void PrintTo(const AssemblyCase& c, std::ostream* os)
{
    *os << c.name;
}

class UsbReportAssemblerTest : public ::testing::TestWithParam<AssemblyCase>
{
};

} // namespace

TEST_P(UsbReportAssemblerTest, completesOnlyWellFormedTransfers)
{
    const AssemblyCase& c = GetParam();
    UsbReportAssembler assembler;
    UsbReportAssembler::Transfer transfer;
    int completedAt = -1;
    for (std::size_t i = 0; i < c.reports.size(); ++i)
    {
        // Reports keep coming after a completion, so a transfer that completes twice is caught as
        // well.
        if (assembler.addReport(c.reports[i].data(), c.reports[i].size(), transfer))
        {
            EXPECT_EQ(-1, completedAt) << "a second transfer completed";
            completedAt = static_cast<int>(i);
        }
    }
    EXPECT_EQ(c.completesAt, completedAt);
    if (c.completesAt >= 0)
    {
        EXPECT_EQ(c.bodySize, transfer.body.size());
    }
}

// A completed body is the sum of the data lengths less 8: newStartWhileCollecting drops its first
// start and gives 53 + 7 = 60. A length of 62 is refused because only 64 - 3 = 61 bytes follow the
// report header, and a start of length 8 has a header but no body. After an unknown type, even a
// last report with the right sequence number completes nothing.
INSTANTIATE_TEST_SUITE_P(
    Sequences, UsbReportAssemblerTest,
    ::testing::Values(
        AssemblyCase{"singleReport", {report(1, 3, 10)}, 0, 2},
        AssemblyCase{"gapInSequence", {report(1, 5, 61), report(3, 6, 4)}, -1, 0},
        AssemblyCase{"gapThenNewStart", {report(1, 5, 61), report(3, 6, 4), report(1, 3, 9)}, 2, 1},
        AssemblyCase{"newStartWhileCollecting", {report(1, 5, 61), report(1, 5, 61), report(2, 6, 7)}, 2, 60},
        AssemblyCase{"partialWhileIdle", {report(2, 4, 61), report(2, 6, 61)}, -1, 0},
        AssemblyCase{"startWithoutBody", {report(1, 3, 8)}, -1, 0},
        AssemblyCase{"startLongerThanItsReport", {report(1, 3, 62)}, -1, 0},
        AssemblyCase{"partialLongerThanItsReport", {report(1, 5, 61), report(2, 6, 62)}, -1, 0},
        AssemblyCase{"fiveReports",
                     {report(1, 5, 61), report(2, 4, 61), report(3, 4, 61), report(4, 4, 61), report(5, 6, 61)},
                     4, 297},
        AssemblyCase{"sixthReportRefused",
                     {report(1, 5, 61), report(2, 4, 61), report(3, 4, 61), report(4, 4, 61), report(5, 4, 61),
                      report(6, 6, 1)},
                     -1, 0},
        AssemblyCase{"unknownTypeEndsCollecting", {report(1, 5, 61), report(2, 7, 61), report(2, 6, 1)}, -1, 0}),
    [](const ::testing::TestParamInfo<AssemblyCase>& info) { return std::string(info.param.name); });

TEST(UsbReportAssemblerTest, reportsOfAnotherSizeOrIdAreIgnored)
{
    UsbReportAssembler assembler;
    UsbReportAssembler::Transfer transfer;
    Bytes wrongId = report(1, 3, 9);
    // With id 0x01 these header values complete a transfer on their own, as in gapThenNewStart, so
    // the id alone makes the difference.
    wrongId[0] = 0x02;
    EXPECT_FALSE(assembler.addReport(wrongId.data(), wrongId.size(), transfer));
    const Bytes shortReport(63, 0x01);
    EXPECT_FALSE(assembler.addReport(shortReport.data(), shortReport.size(), transfer));
}

TEST(UsbReportAssemblerTest, featureTransferKeepsServiceIdentifierAndBody)
{
    // protocol 0x0F, service identifier 0x02 (Response) in the EMI id byte, body 03 01
    const std::vector<Bytes> reports = UsbTransfer::splitIntoReports({0x03, 0x01}, 0x0F, 0x02);
    UsbReportAssembler assembler;
    UsbReportAssembler::Transfer transfer;
    // Two body bytes fit the start report, so the first report already completes the transfer.
    ASSERT_TRUE(assembler.addReport(reports[0].data(), 64, transfer));
    EXPECT_EQ(0x0F, transfer.protocolId);
    EXPECT_EQ(0x02, transfer.emiId);
    EXPECT_EQ((Bytes{0x03, 0x01}), transfer.body);
}
