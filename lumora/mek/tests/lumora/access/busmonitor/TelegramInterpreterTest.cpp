/*
 * Pins the exact text that the telegram column functions produce from a set of named properties. A
 * table of hand-built property sets feeds one parameterised test, which runs the function stored
 * in each case and compares the whole string. Separate tests cover what the table cannot hold: a
 * conversion that throws, properties filled by the frame describer instead of by hand, and the
 * helpers that turn property ids and keys into names.
 */
#include "lumora/access/busmonitor/TelegramInterpreter.h"

#include "frame/FrameDescriber.h"
#include "support/CemiTelegrams.h"

#include <Poco/Exception.h>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace mek {
namespace {

using Var = Poco::Dynamic::Var;
using Entries = std::vector<std::pair<std::string, Var>>;
using Column = std::function<QString(const TelegramProperties&, int)>;

// Wraps a one-argument column function so that it fits Column, dropping the direction. SOURCE and
// DESTINATION need no wrapper because their functions take the direction themselves.
Column column(QString (*operation)(const TelegramProperties&))
{
    return [operation](const TelegramProperties& p, int) { return operation(p); };
}

const Column SOURCE = getSourceText;
const Column DESTINATION = getDestinationText;
const Column SERVICE = column(getServiceText);
const Column CONTROL = column(getControlText);
const Column PRIORITY = column(getPriorityText);
const Column TPCI = column(getTpciText);
const Column TL_SEQ = column(getTlSequenceText);
const Column SEC_SERVICE = column(getSecurityServiceText);
const Column SEC_SEQ = column(getSecuritySequenceText);
const Column APCI = column(getApciText);
const Column AL_DATA = column(getApplicationDataText);
const Column ADD_INFO = column(getAdditionalInfoText);
const Column HOP_COUNT = column(getHopCountText);

struct ColumnCase
{
    // Becomes the suffix of the generated test name, so it has to be unique within CASES and may
    // hold only letters, digits and underscores.
    std::string name;
    Entries properties;
    // 1 for a telegram sent by this side and 0 for a received one: source address 0 reads "PC"
    // with 1 but "0.0.0" with 0.
    int direction;
    Column operation;
    std::string expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ColumnCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const ColumnCase& c, std::ostream* os)
{
    *os << c.name << " -> \"" << c.expected << "\"";
}

// Var keeps the type it is built from, and a bare literal would be stored as int. These constants
// store an octet.
const uint8_t U8_0 = 0, U8_1 = 1, U8_2 = 2, U8_3 = 3;

// A note in the list instead of a bus telegram. The service column shows its frame name, while
// source and control stay empty, even with direction 1.
Entries comment()
{
    return {{"frame.protocol", std::string("tag")}, {"frame.name", std::string("Comment")}, {"level", 2}};
}

// The frame name is the same for each code, so the message code alone decides: 0xFC and 0x41 give
// "Local", 0xF2 gives an empty source.
Entries local(uint8_t code)
{
    return {{"frame.protocol", std::string("knx")}, {"frame.name", std::string("GenericMPropWithData")},
        {"message_code", code}};
}

// Frame type and confirm flag are fixed, so only the middle mark changes. Repeat flag 0 gives "!R"
// for message code 0x11 but "R" for 0x29, and flag 1 leaves a blank there.
Entries control(uint8_t code, uint8_t repeat)
{
    return {{"message_code", code}, {"control_field_1.frame_type_flag", U8_1},
        {"control_field_1.repeat_flag", repeat}, {"control_field_1.confirm_flag", U8_1}};
}

// In the cases scf 0 reads as S-Data, 2 as S-Sync.req and 5 as Unknown. Only the data service
// reports its APCI as "Encrypted"; for the sync request that column is empty.
Entries secure(uint8_t scf)
{
    return {{"apdu.frame.name", std::string("SecureApdu")}, {"apdu.scf", scf},
        {"apdu.seq_nr", std::vector<unsigned char>{0, 0, 0, 0, 1, 2}}};
}

// The frame name stays GroupValueWrite even where apci is 0, so the cases show that the number,
// not the name, decides whether a float is tried.
Entries groupData(std::vector<unsigned char> data, uint8_t apci)
{
    return {{"apdu.frame.name", std::string("GroupValueWrite")}, {"apdu.apci", apci}, {"apdu.data", data}};
}

// Group address 0x0A03 splits into 5, 3 and 8 bits: 1/2/3. The float octets 0C 1A hold exponent 1
// and mantissa 0x41A = 1050, so 0.01 * 1050 * 2 = 21.00, while 7F FF is the format's invalid value
// and reads "Err". Without a float the text keeps the blank after the last octet. Destination 0
// has three readings: broadcast by default, system broadcast when that flag is 0, and 0.0.0 when
// the address type is 0. Additional info entries count from 0, with their number under "#_info".
const ColumnCase CASES[] = {
    {"commentService", comment(), 0, SERVICE, "Comment"},
    {"commentSource", comment(), 1, SOURCE, ""},
    {"commentControl", comment(), 0, CONTROL, ""},
    {"broadcast", {{"destination", 0}}, 0, DESTINATION, "Broadc"},
    {"systemBroadcast", {{"destination", 0}, {"control_field_1.system_broadcast_flag", U8_0}}, 0, DESTINATION,
        "SysBroadc"},
    {"individualZero", {{"destination", 0}, {"control_field_2.destination_address_type", U8_0}}, 0, DESTINATION,
        "0.0.0"},
    {"groupAddress", {{"destination", 0x0A03}}, 0, DESTINATION, "1/2/3"},
    {"dashesAreNoAddress", {{"destination", std::string("---")}}, 0, DESTINATION, ""},
    {"sentFromZeroIsPc", {{"source", 0}}, 1, SOURCE, "PC"},
    {"receivedFromZero", {{"source", 0}}, 0, SOURCE, "0.0.0"},
    {"localSentSource", local(0xFC), 1, SOURCE, "PC"},
    {"localSentDestination", local(0xFC), 1, DESTINATION, "Local"},
    {"localReceivedSource", local(0xFC), 0, SOURCE, "Local"},
    {"localReceivedDestination", local(0xFC), 0, DESTINATION, "PC"},
    {"localTransport", local(0x41), 0, SOURCE, "Local"},
    {"notLocal", local(0xF2), 0, SOURCE, ""},
    {"controlRequestNotRepeated", control(0x11, 0), 0, CONTROL, "S !R E"},
    {"controlOtherNotRepeated", control(0x29, 0), 0, CONTROL, "S R E"},
    {"controlRepeated", control(0x29, 1), 0, CONTROL, "S   E"},
    {"ack", {{"frame_format", std::string("l_ack")}, {"l_ack_type", static_cast<uint8_t>(0xCC)}}, 0, CONTROL, "ACK"},
    {"ackUnknownOctet", {{"frame_format", std::string("l_ack")}, {"l_ack_type", static_cast<uint8_t>(0x55)}}, 0, CONTROL,
        "ERROR"},
    {"ackWithoutOctet", {{"frame_format", std::string("l_ack")}}, 0, CONTROL, ""},
    {"poll", {{"frame_format", std::string("l_poll")}}, 0, CONTROL, "POLL"},
    {"invalid", {{"frame_format", std::string("l_invalid")}}, 0, CONTROL, "ERROR"},
    {"priorityLow", {{"control_field_1.priority", U8_3}}, 0, PRIORITY, "lo"},
    {"controlTpduNumberedOpen",
        {{"tpdu.data_control_flag", U8_1}, {"tpdu.numbered", U8_1}, {"tpdu.control_data", U8_0}}, 0, TPCI, ""},
    {"controlTpduAck", {{"tpdu.data_control_flag", U8_1}, {"tpdu.numbered", U8_1}, {"tpdu.control_data", U8_2}}, 0,
        TPCI, "T-Ack"},
    {"unnumberedData", {{"tpdu.data_control_flag", U8_0}, {"tpdu.numbered", U8_0}, {"tpdu.seq_no", U8_3}}, 0, TPCI,
        "U-Data"},
    {"unnumberedNoSequence", {{"tpdu.data_control_flag", U8_0}, {"tpdu.numbered", U8_0}, {"tpdu.seq_no", U8_3}}, 0,
        TL_SEQ, ""},
    {"numberedSequence", {{"tpdu.numbered", U8_1}, {"tpdu.seq_no", U8_3}}, 0, TL_SEQ, "3"},
    {"hopCountDashes", {{"control_field_2.hop_count", std::string("---")}}, 0, HOP_COUNT, "---"},
    {"secureData", secure(0), 0, SEC_SERVICE, "S-Data"},
    {"secureDataApci", secure(0), 0, APCI, "Encrypted"},
    {"secureSync", secure(2), 0, SEC_SERVICE, "S-Sync.req"},
    {"secureSyncApci", secure(2), 0, APCI, ""},
    {"secureUnknown", secure(5), 0, SEC_SERVICE, "Unknown"},
    {"secureSequence", secure(0), 0, SEC_SEQ, "00 00 00 00 01 02"},
    {"apciAbbreviated", {{"apdu.frame.name", std::string("GroupValueWriteShort")}}, 0, APCI, "GrpValWrite"},
    {"invalidFloat", groupData({0x7F, 0xFF}, 2), 0, AL_DATA, "Data=7F FF  Float=Err"},
    {"twoByteFloat", groupData({0x0C, 0x1A}, 2), 0, AL_DATA, "Data=0C 1A  Float=21.00"},
    {"threeBytesNoFloat", groupData({1, 2, 3}, 2), 0, AL_DATA, "Data=01 02 03 "},
    {"readNoFloat", groupData({0x0C, 0x1A}, 0), 0, AL_DATA, "Data=0C 1A "},
    {"additionalInfo",
        {{"additional_info.#_info", U8_2}, {"additional_info.0_info.type:description", std::string("PL Info")},
            {"additional_info.0_info.info:description", std::string("x")},
            {"additional_info.1_info.type:description", std::string("Relative Timestamp")},
            {"additional_info.1_info.info:description", std::string("12")}},
        0, ADD_INFO, "PL x | RelTimestamp 12"},
    {"knxNetIpService", {{"frame.protocol", std::string("KNXnet/IP")}, {"header.service_type", 0x0420}}, 0, SERVICE,
        "Tunneling.req"},
    {"messageCodeService", {{"frame.protocol", std::string("knx")}, {"message_code", static_cast<uint8_t>(0x11)}}, 0,
        SERVICE, "L-Data.req"},
};

class ColumnTest : public ::testing::TestWithParam<ColumnCase>
{
};

// Builds fresh properties for each case, so a key left out of the table is truly absent, as
// "ackWithoutOctet" needs.
TEST_P(ColumnTest, givesTheColumnText)
{
    const ColumnCase& c = GetParam();
    TelegramProperties properties;
    for (const auto& entry : c.properties)
        properties.setProperty(entry.first, entry.second);
    EXPECT_EQ(c.expected, c.operation(properties, c.direction).toStdString());
}

// The case name replaces the running index, giving Table/ColumnTest.givesTheColumnText/broadcast,
// so a single row can be picked with a test filter.
INSTANTIATE_TEST_SUITE_P(Table, ColumnTest, ::testing::ValuesIn(CASES),
    [](const ::testing::TestParamInfo<ColumnCase>& info) { return info.param.name; });

// Dashes are handled per column: the hop count passes them through and the destination turns
// empty, but the priority needs a number and lets the conversion error out to the caller.
TEST(TelegramInterpreter, dashesReadAsNumberRaise)
{
    TelegramProperties properties;
    properties.setProperty("control_field_1.priority", std::string("---"));
    EXPECT_THROW(getPriorityText(properties), Poco::Exception);
}

// Here the keys come from the describer, so a key spelled differently there and in the column
// functions shows up, which the hand-written table cannot reveal.
TEST(TelegramInterpreter, describedGroupWriteGivesItsColumns)
{
    using namespace lumora::test;
    // 0x1101 splits into 4, 4 and 8 bits and reads 1.1.1. The payload is the same 21.00 as in the
    // table.
    const Bytes frame = cemi::lData(cemi::L_DATA_IND, 0x1101, 0x0A03, true, cemi::apdu(0x00, 0x080, {0x0C, 0x1A}));
    TelegramProperties properties;
    lumora::frame::describeFrame(properties, frame.data(), frame.size(), "knx");
    EXPECT_EQ("L-Data.ind", getServiceText(properties).toStdString());
    EXPECT_EQ("1.1.1", getSourceText(properties, 0).toStdString());
    EXPECT_EQ("1/2/3", getDestinationText(properties, 0).toStdString());
    EXPECT_EQ("GrpValWrite", getApciText(properties).toStdString());
    // Looks only for the float part, so the rest of the data text is left open.
    EXPECT_NE(std::string::npos, getApplicationDataText(properties).toStdString().find(" Float=21.00"));
    EXPECT_EQ("U-Data", getTpciText(properties).toStdString());
}

// The object index is looked up under the prefix passed in. The same property id 57 has no name
// with index 3 and gets one with index 0.
TEST(TelegramInterpreter, fieldValueNamesAndPropertyShortNames)
{
    TelegramProperties properties;
    properties.setProperty("apdu.object_index", 3);
    EXPECT_EQ("", getFieldValueName("PropertyValueRead", "property_id", 57, properties, "apdu."));
    properties.setProperty("apdu.object_index", 0);
    // The expected value comes from the short name lookup itself, so this pins that both functions
    // agree, not how the name is spelled.
    EXPECT_EQ(getPropertyShortName(0, 57), getFieldValueName("PropertyValueRead", "property_id", 57, properties, "apdu."));
    EXPECT_EQ("Factory\\IA", getFieldValueName("RestartType1", "erase_code", 7, properties, ""));
    EXPECT_EQ("", getFieldValueName("PropertyExtValueRead", "property_id", 1, properties, "apdu."));
    // Numbered names are computed from the id: 101 is channel 1 with two digits, and for object
    // type 16 the string number is the id minus 60, so 260 gives Str200 and 61 gives Str001.
    EXPECT_EQ("Ch01Param", getPropertyShortName(0, 101));
    EXPECT_EQ("Str200", getPropertyShortName(16, 260));
    EXPECT_EQ("Str001", getPropertyShortName(16, 61));
}

// Each underscore is dropped and the letter after it raised, so leading and doubled underscores
// vanish as well. A dot does not raise the next letter: "name" and "priority" stay in lower case.
TEST(TelegramInterpreter, keyNames)
{
    EXPECT_EQ("Frame.name", formatKeyName("frame.name"));
    EXPECT_EQ("Hidden", formatKeyName("_hidden"));
    EXPECT_EQ("DestinationAddressType", formatKeyName("destination_address_type"));
    EXPECT_EQ("ControlField1.priority", formatKeyName("control_field_1.priority"));
    EXPECT_EQ("AB", formatKeyName("a__b"));
}

} // namespace
} // namespace mek
