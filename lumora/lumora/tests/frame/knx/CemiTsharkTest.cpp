// Independent check of the cEMI descriptions with tshark: telegrams built
// with the formatter library travel inside KNXnet/IP tunnelling requests,
// tshark's cEMI dissector decodes them, and its message code, addresses,
// priority, hop count, transport control and application service are
// compared with what cemiToProperties describes.

#include "frame/Buffer.h"
#include "frame/knx/CemiFrame.h"
#include "knx/ApplicationScaffolds.h"
#include "knx/cemi/Frame.h"
#include "support/Tshark.h"
#include "utility/PropertyCollection.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace knx = lumora::knx;
using lumora::utility::PropertyCollection;
using Bytes = std::vector<uint8_t>;

namespace {

// In the usual KNX notation SOURCE is 1.1.1 and DEVICE 1.1.5 (four bits area, four bits line,
// eight bits device), while GROUP is 1/2/5 (five, three and eight bits). The bytes alone don't
// show which form applies; the address type has to say it.
const uint16_t SOURCE = 0x1101;
const uint16_t DEVICE = 0x1105;
const uint16_t GROUP = 0x0A05;

/// One telegram of the table: how it is built.
struct Telegram
{
    std::string name;
    // Called twice per telegram, once for the datagram sent to tshark and once for our own
    // description, so it must yield the same bytes on each call.
    std::function<Bytes()> build;
};

// Fills in the addresses last and serializes into a fresh vector. It leaves the address type
// alone, so the group telegrams below call setAddressType(1) before they get here.
template <typename T>
Bytes written(T& telegram, uint16_t destination)
{
    telegram.setSource(SOURCE);
    telegram.setDestination(destination);
    Bytes bytes;
    telegram.write(bytes);
    return bytes;
}

// Builds a telegram with a transport control service and no application data. The number matters
// for T_ACK and T_NAK; T_Connect and T_Disconnect are unnumbered in KNX and pass 0.
Bytes controlTelegram(void (*service)(knx::AbstractFrame&), uint8_t sequence)
{
    knx::cemi::L_Data_Req telegram;
    telegram.setSequenceNumber(sequence);
    service(telegram);
    return written(telegram, DEVICE);
}

std::vector<Telegram> telegrams()
{
    return {
        {"property value read", [] {
             knx::PropertyValue_Read_Scaffold t;
             t.setObjectIndex(0);
             t.setPropertyId(11);
             t.setNumberOfElements(1);
             t.setStartIndex(1);
             return written(t, DEVICE);
         }},
        {"property value write, connected", [] {
             knx::PropertyValue_Write_Scaffold t;
             t.setObjectIndex(6);
             t.setPropertyId(155);
             t.setNumberOfElements(1);
             t.setStartIndex(1);
             t.setPayload({0x01, 0x02});
             // Connected data telegrams are numbered, so this row makes the test compare cemi.num,
             // here with 3.
             knx::setTpciDataConnected(t);
             t.setSequenceNumber(3);
             return written(t, DEVICE);
         }},
        {"memory read, connected", [] {
             knx::Memory_Read_Scaffold t;
             t.setApciData(4);
             t.setAddress(0x0104);
             knx::setTpciDataConnected(t);
             t.setSequenceNumber(15);
             t.setPriority(0);
             return written(t, DEVICE);
         }},
        {"device descriptor read", [] {
             knx::DeviceDescriptor_Read_Scaffold t;
             return written(t, DEVICE);
         }},
        {"function property command", [] {
             knx::FunctionPropertyCommand_Scaffold t;
             t.setObjectIndex(6);
             t.setPropertyId(155);
             t.setPayload({0x05, 0x00});
             t.setHopCount(5);
             return written(t, DEVICE);
         }},
        {"individual address read", [] {
             knx::IndividualAddress_Read_Scaffold t;
             return written(t, 0x0000);
         }},
        {"restart", [] {
             knx::RestartType0_Scaffold t;
             t.setPriority(0);
             return written(t, DEVICE);
         }},
        {"T_Connect", [] { return controlTelegram(knx::setTpciConnect, 0); }},
        {"T_Disconnect", [] { return controlTelegram(knx::setTpciDisconnect, 0); }},
        {"T_ACK", [] { return controlTelegram(knx::setTpciAck, 7); }},
        {"T_NAK", [] { return controlTelegram(knx::setTpciNak, 2); }},
        {"group value write, short", [] {
             knx::cemi::L_Data_Ind t;
             t.setAddressType(1);
             // setApci takes the ten-bit code: 0x080 is service 2 in the four high bits with six
             // zero bits below, and setApciData puts the value 1 into those six.
             t.setApci(0x080);
             t.setApciData(1);
             t.setPriority(1);
             return written(t, GROUP);
         }},
        {"group value response, long", [] {
             knx::cemi::L_Data_Con t;
             t.setAddressType(1);
             t.setApci(0x040);
             t.setData({0x0C, 0x1A});
             t.setPriority(2);
             t.setHopCount(7);
             return written(t, GROUP);
         }},
        {"group value read with additional info", [] {
             knx::cemi::L_Data_Ind t;
             // Additional information is a type byte, a length byte and that many data bytes, here
             // one. It moves the control fields and addresses three bytes back, so a decoder with
             // fixed offsets would misread them.
             t.getAdditionalInfo() = {0x03, 0x01, 0x00};
             t.setAddressType(1);
             t.setApci(0x000);
             return written(t, GROUP);
         }},
    };
}

// The asterisk takes the minimum width from digits, giving lower-case, zero-padded text to match
// tshark's: 0x0A05 with four digits becomes 0x0a05.
std::string hexNumber(unsigned value, int digits)
{
    char text[16];
    std::snprintf(text, sizeof(text), "0x%0*x", digits, value);
    return text;
}

unsigned numberOf(const PropertyCollection& properties, const std::string& key)
{
    return properties.getProperty(key).convert<unsigned>();
}

} // namespace

TEST(CemiTsharkTest, descriptionsAgreeWithTshark)
{
    if (!lumora::test::tsharkAvailable())
        GTEST_SKIP() << "tshark is not installed";
    const std::vector<Telegram> table = telegrams();
    lumora::test::Datagrams datagrams;
    for (const Telegram& telegram : table)
        datagrams.push_back(lumora::test::wrapCemiInTunnellingRequest(telegram.build()));
    // The order here fixes the indexes into theirs below, from cemi.mc at 0 to cemi.ax at 11; a
    // field inserted in the middle shifts the later ones.
    const std::vector<std::string> fields = {"cemi.mc", "cemi.sa", "cemi.da", "cemi.prio", "cemi.hc", "cemi.tpt",
        "cemi.st", "cemi.num", "cemi.tc", "cemi.at", "cemi.ac", "cemi.ax"};
    const lumora::test::FieldRows rows = lumora::test::tsharkFields(datagrams, fields);
    // Rows are matched to telegrams by position, so the counts must be equal before the loop;
    // otherwise rows[i] could run past the end.
    ASSERT_EQ(table.size(), rows.size());

    for (std::size_t i = 0; i < table.size(); ++i)
    {
        SCOPED_TRACE(table[i].name);
        const Bytes cemi = table[i].build();
        PropertyCollection ours;
        lumora::frame::knx::cemiToProperties(ours, lumora::frame::Buffer(cemi));
        const std::vector<std::string>& theirs = rows[i];
        EXPECT_EQ(hexNumber(numberOf(ours, "message_code"), 2), theirs[0]);
        EXPECT_EQ(hexNumber(numberOf(ours, "source"), 4), theirs[1]);
        EXPECT_EQ(hexNumber(numberOf(ours, "destination"), 4), theirs[2]);
        EXPECT_EQ(std::to_string(numberOf(ours, "control_field_1.priority")), theirs[3]);
        EXPECT_EQ(std::to_string(numberOf(ours, "control_field_2.hop_count")), theirs[4]);
        EXPECT_EQ(std::to_string(numberOf(ours, "control_field_2.destination_address_type")), theirs[9]);
        const unsigned control = numberOf(ours, "tpdu.data_control_flag");
        const unsigned numbered = numberOf(ours, "tpdu.numbered");
        EXPECT_EQ(std::to_string(control), theirs[5]);
        EXPECT_EQ(std::to_string(numbered), theirs[6]);
        // An unnumbered telegram must leave cemi.num empty, and a data telegram must leave cemi.tc
        // empty, so the absence of a field is compared too.
        EXPECT_EQ(numbered ? std::to_string(numberOf(ours, "tpdu.seq_no")) : std::string(), theirs[7]);
        EXPECT_EQ(control ? hexNumber(numberOf(ours, "tpdu.control_data"), 2) : std::string(), theirs[8]);
        if (!control)
        {
            // The application frames report the 4-bit code of the services that
            // the four high APCI bits name and the 10-bit code otherwise; tshark
            // gives the 4-bit service (cemi.ac) or, for the escape range and
            // restart, the 10-bit one (cemi.ax). Both compare as 10-bit codes.
            const unsigned apci = numberOf(ours, "apdu.apci");
            // Service 2 becomes 0x080 and restart, reported as 14, becomes 0x380, whereas 0x3D5 is
            // above 15 and stays.
            const unsigned oursTenBit = apci <= 15 ? apci << 6 : apci;
            // The shift belongs to the cemi.ac branch alone: a cemi.ac of 2 gives 0x080, while a
            // cemi.ax value is taken as it is. If both were empty, stoul would throw and the test
            // would fail.
            const unsigned theirsTenBit = !theirs[11].empty() ? std::stoul(theirs[11], nullptr, 16)
                                                              : std::stoul(theirs[10], nullptr, 16) << 6;
            EXPECT_EQ(oursTenBit, theirsTenBit);
        }
    }
}
