/*
 * Checks the conversion of bus messages between the EMI1, EMI2 and cEMI byte layouts in three
 * ways. A table pairs input bytes with the expected output or error text and drives one
 * parameterised test through convert. A separate test takes an L_Data request to EMI and back and
 * reads the fields in between. The last test hands the table's expected cEMI frames to tshark, so
 * that those bytes are confirmed by a second decoder.
 */
#include "access/core/details/EmiConversion.h"
#include "knx/emi1/Frame.h"
#include "support/Tshark.h"

#include <Poco/Exception.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <stdexcept>

namespace lumora {
namespace access {
namespace {

using Bytes = std::vector<uint8_t>;

enum Direction
{
    EMI1_TO_CEMI,
    EMI2_TO_CEMI,
    CEMI_TO_EMI1,
    CEMI_TO_EMI2
};

struct ConversionCase
{
    const char* name;
    Direction direction;
    uint32_t layer;  // EMI1 to cEMI only
    Bytes in;
    Bytes out;          // expected when error is empty
    std::string error;  // expected exception text
};

// GoogleTest finds this overload by argument-dependent lookup and prints the row name in place of
// a byte dump of the struct.
void PrintTo(const ConversionCase& c, std::ostream* os)
{
    *os << c.name;
}

// Only the EMI1 direction passes the layer on, because one EMI1 code stands for several cEMI
// codes: 0x49 becomes 0x29 in layer 1, 0x2B in layer 2, 0x89 in layer 8 and 0xD2 in layer 16.
void convert(const ConversionCase& c, Bytes& out)
{
    switch (c.direction)
    {
    case EMI1_TO_CEMI:
        convertEmi1ToEmiC(c.in, out, c.layer);
        break;
    case EMI2_TO_CEMI:
        convertEmi2ToEmiC(c.in, out);
        break;
    case CEMI_TO_EMI1:
        convertEmiCToEmi1(c.in, out);
        break;
    case CEMI_TO_EMI2:
        convertEmiCToEmi2(c.in, out);
        break;
    }
}

// EMI L_Data: code, control (low priority, not repeated), source, destination,
// group address with hop count 6 and length 1, A_GroupValue_Write 1.
const Bytes EMI_GROUP_WRITE_BODY = {0x0C, 0x11, 0x05, 0x09, 0x01, 0xE1, 0x00, 0x81};
// The cEMI form: standard frame, broadcast, low priority; group, hop count 6.
const Bytes CEMI_GROUP_WRITE_BODY = {0x00, 0xBC, 0xE0, 0x11, 0x05, 0x09, 0x01, 0x01, 0x00, 0x81};
const Bytes EMI_BUSMON_BODY = {0x00, 0x12, 0x34, 0xBC, 0x11, 0x01, 0x00, 0x01, 0xE1, 0x00, 0x81};
// The cEMI form moves status 0x00 and time stamp 0x1234 into 0x07 bytes of additional information:
// 03 01 00 for the status and 04 02 12 34 for the time stamp. The raw frame from 0xBC on follows
// unchanged.
const Bytes CEMI_BUSMON = {0x2B, 0x07, 0x03, 0x01, 0x00, 0x04, 0x02, 0x12, 0x34, 0xBC, 0x11, 0x01, 0x00, 0x01, 0xE1,
    0x00, 0x81};

Bytes with(uint8_t code, const Bytes& body)
{
    Bytes bytes{code};
    bytes.insert(bytes.end(), body.begin(), body.end());
    return bytes;
}

// The directions are not mirror images: EMI to cEMI rebuilds a bus-monitor body, while cEMI to
// EMI1 swaps 0x2B for 0x49 and leaves the additional information in place. Row names become test
// names, so they must be unique.
std::vector<ConversionCase> cases()
{
    // The group write rows show the repeat bit 0x20 of the first control field: a request comes
    // out with 0xBC, an indication or confirmation with 0x9C. The EMI byte 0xE1 is split into 0xE0
    // and the length 0x01. Transport and application layer bodies just get a new code in front.
    return {
        {"Emi1DataReqGetsTheRepeatFlag", EMI1_TO_CEMI, 1, with(0x11, EMI_GROUP_WRITE_BODY),
            with(0x11, CEMI_GROUP_WRITE_BODY), ""},
        {"Emi1DataIndInLinkLayer", EMI1_TO_CEMI, 1, with(0x49, EMI_GROUP_WRITE_BODY),
            {0x29, 0x00, 0x9C, 0xE0, 0x11, 0x05, 0x09, 0x01, 0x01, 0x00, 0x81}, ""},
        {"Emi1DataIndInBusMonitor", EMI1_TO_CEMI, 2, with(0x49, EMI_BUSMON_BODY), CEMI_BUSMON, ""},
        {"Emi1DataIndInTransportLayer", EMI1_TO_CEMI, 8, {0x49, 0x01, 0x02}, {0x89, 0x01, 0x02}, ""},
        {"Emi1DataIndInApplicationLayer", EMI1_TO_CEMI, 16, {0x49, 0x01}, {0xD2, 0x01}, ""},
        {"Emi1DataIndInRawLayer", EMI1_TO_CEMI, 4, with(0x49, EMI_GROUP_WRITE_BODY), {},
            "EMI1 code could not convert to cEMI code"},
        {"Emi1DataIndWithoutLayer", EMI1_TO_CEMI, 0, with(0x49, EMI_GROUP_WRITE_BODY), {}, "The layer is unknown."},
        {"Emi1DataConInTransportLayer", EMI1_TO_CEMI, 8, {0x4E, 0x05}, {0x7E, 0x05}, ""},
        {"Emi1SystemBroadcastIndInBusMonitor", EMI1_TO_CEMI, 2, {0x4D, 0x05}, {}, "EMI1 code could not convert to cEMI code"},
        {"Emi1GetValueReqWhateverTheLayer", EMI1_TO_CEMI, 4, {0x4C, 0x01, 0x01, 0x17}, {0xAC, 0x01, 0x01, 0x17}, ""},
        {"Emi1ResetInd", EMI1_TO_CEMI, 1, {0xA0}, {0xF0}, ""},
        {"Emi1InvalidCode", EMI1_TO_CEMI, 1, {0x10, 0x00}, {}, "Invalid EMI1 code"},
        {"Emi2DataInd", EMI2_TO_CEMI, 0, with(0x29, EMI_GROUP_WRITE_BODY),
            {0x29, 0x00, 0x9C, 0xE0, 0x11, 0x05, 0x09, 0x01, 0x01, 0x00, 0x81}, ""},
        {"Emi2DataCon", EMI2_TO_CEMI, 0, with(0x2E, EMI_GROUP_WRITE_BODY),
            {0x2E, 0x00, 0x9C, 0xE0, 0x11, 0x05, 0x09, 0x01, 0x01, 0x00, 0x81}, ""},
        {"Emi2BusmonInd", EMI2_TO_CEMI, 0, with(0x2B, EMI_BUSMON_BODY), CEMI_BUSMON, ""},
        {"Emi2ResetInd", EMI2_TO_CEMI, 0, {0xA0, 0x01, 0x02}, {0xF0, 0x01, 0x02}, ""},
        {"Emi2PeiIdentifyCon", EMI2_TO_CEMI, 0, {0xA8, 0x00, 0x01}, {0xA8, 0x00, 0x01}, ""},
        {"Emi2InvalidCode", EMI2_TO_CEMI, 0, {0xC0}, {}, "Invalid EMI2 code"},
        {"Emi2CodeOutsideTheTable", EMI2_TO_CEMI, 0, {0x13, 0x00}, {}, "EMI2 code could not convert to cEMI code"},
        {"Emi2ShortBusmonInd", EMI2_TO_CEMI, 0, {0x2B, 0x00, 0x12}, {}, "L_Busmon.ind shorter than 4 bytes"},
        {"CemiResetIndToEmi1", CEMI_TO_EMI1, 0, {0xF0}, {0xA0}, ""},
        {"CemiResetIndToEmi2", CEMI_TO_EMI2, 0, {0xF0}, {0xA0}, ""},
        {"CemiBusmonIndToEmi1KeepsItsBody", CEMI_TO_EMI1, 0, CEMI_BUSMON, with(0x49, Bytes(CEMI_BUSMON.begin() + 1,
            CEMI_BUSMON.end())), ""},
        {"CemiTransportConToEmi1", CEMI_TO_EMI1, 0, {0x7E, 0x01}, {0x4E, 0x01}, ""},
        {"CemiGetValueReqToEmi2", CEMI_TO_EMI2, 0, {0xAC, 0x01}, {0xAC, 0x01}, ""},
        {"CemiPropReadReqToEmi2", CEMI_TO_EMI2, 0, {0xFC, 0x00, 0x00, 0x01, 0x53, 0x10, 0x01}, {},
            "cEMI code could not convert to EMI2 code"},
        {"CemiPropReadReqToEmi1", CEMI_TO_EMI1, 0, {0xFC, 0x00, 0x00, 0x01, 0x53, 0x10, 0x01}, {},
            "cEMI code could not convert to EMI1 code"},
    };
}

class EmiConversionTest : public testing::TestWithParam<ConversionCase>
{
};

TEST_P(EmiConversionTest, convertsOrRefuses)
{
    const ConversionCase& c = GetParam();
    // The leftover byte shows whether a converter replaces the content of the output or appends to
    // it.
    Bytes out{0xEE};
    if (c.error.empty())
    {
        convert(c, out);
        EXPECT_EQ(c.out, out);
        return;
    }
    // The Poco handler has to come first: Poco::Exception derives from std::exception, and its
    // what() gives the class name, not the message text the table holds.
    try
    {
        convert(c, out);
        FAIL() << "converted";
    }
    catch (Poco::Exception& e)
    {
        EXPECT_EQ(c.error, e.message());
    }
    catch (std::exception& e)
    {
        EXPECT_EQ(c.error, e.what());
    }
}

INSTANTIATE_TEST_SUITE_P(Messages, EmiConversionTest, testing::ValuesIn(cases()),
    [](const testing::TestParamInfo<ConversionCase>& info) { return std::string(info.param.name); });

// The control byte 0xA6 carries the repeat bit 0x20, priority 1 in bits 2 and 3, and the
// acknowledge bit 0x02; 0x50 means an individual address with hop count 5. The way back is not
// byte-identical: 0xA6 returns as 0xB6, because bit 0x10 comes out set.
TEST(EmiConversionLDataTest, cemiRequestBecomesAnEmiRequestWithoutRepeatFlag)
{
    // cEMI L_Data.req, repeat flag set, high priority, ack requested, to device 1.1.5, A_PropertyValue_Read.
    const Bytes cemi = {0x11, 0x00, 0xA6, 0x50, 0x11, 0xFF, 0x11, 0x05, 0x05, 0x03, 0xD5, 0x00, 0x10, 0x10, 0x01};
    for (Direction direction : {CEMI_TO_EMI1, CEMI_TO_EMI2})
    {
        Bytes emi;
        convert(ConversionCase{"", direction, 0, cemi, {}, ""}, emi);
        knx::emi1::L_Data frame;
        frame.read(emi);
        EXPECT_EQ(0x11, frame.getMessageCode());
        EXPECT_EQ(0, frame.getRepeatFlag());
        EXPECT_EQ(1, frame.getPriority());
        EXPECT_EQ(1, frame.getAckRequest());
        EXPECT_EQ(0x11FF, frame.getSource());
        EXPECT_EQ(0x1105, frame.getDestination());
        EXPECT_EQ(0, frame.getAddressType());
        EXPECT_EQ(5, frame.getHopCount());
        EXPECT_EQ(0x3D5, frame.getApci());
        EXPECT_EQ((Bytes{0x00, 0x10, 0x10, 0x01}), frame.getData());
        // And back: the request regains the repeat flag of a cEMI request.
        Bytes again;
        if (direction == CEMI_TO_EMI1)
            convertEmi1ToEmiC(emi, again, 1);
        else
            convertEmi2ToEmiC(emi, again);
        EXPECT_EQ((Bytes{0x11, 0x00, 0xB6, 0x50, 0x11, 0xFF, 0x11, 0x05, 0x05, 0x03, 0xD5, 0x00, 0x10, 0x10, 0x01}),
            again);
    }
}

// Pads to a fixed width to match tshark's text: 0x901 with 4 digits gives 0x0901.
std::string hexText(unsigned value, int digits)
{
    char text[16];
    std::snprintf(text, sizeof(text), "0x%0*x", digits, value);
    return text;
}

TEST(EmiConversionTsharkTest, convertedLDataFramesDecodeAsTheEmiFieldsSay)
{
    if (!test::tsharkAvailable())
        GTEST_SKIP() << "tshark is not installed";
    test::Datagrams datagrams;
    std::vector<const ConversionCase*> checked;
    // The pointers in checked refer to this vector, so it must outlive both loops; iterating over
    // cases() directly would leave them dangling.
    const std::vector<ConversionCase> table = cases();
    for (const ConversionCase& c : table)
    {
        // The size limit keeps the 11-byte L_Data and 17-byte bus-monitor results and leaves out
        // the short messages of 1 to 4 bytes, which have no addresses to compare.
        if (c.error.empty() && (c.direction == EMI1_TO_CEMI || c.direction == EMI2_TO_CEMI) && c.out.size() > 10)
        {
            datagrams.push_back(test::wrapCemiInTunnellingRequest(c.out));
            checked.push_back(&c);
        }
    }
    const test::FieldRows rows =
        test::tsharkFields(datagrams, {"cemi.mc", "cemi.sa", "cemi.da", "cemi.prio", "cemi.hc", "cemi.at"});
    // Rows are matched to cases by position, so a missing row must end the test before anything is
    // indexed.
    ASSERT_EQ(checked.size(), rows.size());
    for (std::size_t i = 0; i < checked.size(); ++i)
    {
        SCOPED_TRACE(checked[i]->name);
        const Bytes& out = checked[i]->out;
        EXPECT_EQ(hexText(out[0], 2), rows[i][0]);
        if (out[0] == 0x2B)
            continue;  // a bus-monitor frame: the raw frame is tshark's business
        // The expected fields come from the EMI input, so this compares what went in with what
        // tshark reads from the cEMI bytes.
        knx::emi1::L_Data emi;
        emi.read(checked[i]->in);
        EXPECT_EQ(hexText(emi.getSource(), 4), rows[i][1]);
        EXPECT_EQ(hexText(emi.getDestination(), 4), rows[i][2]);
        EXPECT_EQ(std::to_string(emi.getPriority()), rows[i][3]);
        EXPECT_EQ(std::to_string(emi.getHopCount()), rows[i][4]);
        EXPECT_EQ(std::to_string(emi.getAddressType()), rows[i][5]);
    }
}

} // namespace
} // namespace access
} // namespace lumora
