/*
 * Checks how BusMonitor turns gateway user messages into reports, and which packets it drops with
 * or without a log entry. Most tests build a packet by hand, pass it straight to onPacket and look
 * at what the Reports collector received. The last test takes the longer path: the simulated
 * gateway sends through a test port to which the decoder is attached, so it has to wait for
 * delivery. A decoder starts without a source address, and tests that need the sender filter set
 * one.
 */
#include "ravo2/BusMonitor.h"

#include "access/core/KnxPacket.h"
#include "connector/TagPacket.h"
#include "ravo2/BusMonitorConstants.h"
#include "ravo2/GatewayFamily.h"
#include "support/ApciCodes.h"
#include "support/CemiTelegrams.h"
#include "support/Eventually.h"
#include "support/GatewaySimulator.h"
#include "support/LogCapture.h"
#include "support/TestKnxPort.h"

#include <gtest/gtest.h>

#include <map>
#include <mutex>

namespace ravo2 {
namespace test {
namespace {

namespace cemi = lumora::test::cemi;
using lumora::utility::PropertyCollection;

// Individual addresses 1.1.5 and 1.1.255.
constexpr uint16_t GATEWAY = 0x1105;
constexpr uint16_t TOOL = 0x11FF;

// A user message from source with the given data after the APCI.
lumora::connector::Packet::Ptr userMessage(const Bytes& data, uint16_t source = GATEWAY, uint16_t apci = BusMonitorConstants::APCI_USER_MESSAGE)
{
    return std::make_shared<lumora::access::KnxPacket>(
        cemi::lData(cemi::L_DATA_IND, source, TOOL, false, cemi::apdu(0x00, apci, data)));
}

// Collects the reports of a decoder.
struct Reports
{
    // The slot captures this, so a Reports object has to stay where it was built; the lock is
    // needed because a port may deliver on another thread.
    explicit Reports(BusMonitor& monitor) :
        connection(monitor.getReportSignal().connect([this](const PropertyCollection& report) {
            std::lock_guard<std::mutex> lock(mutex);
            received.push_back(report);
        }))
    {
    }

    std::vector<PropertyCollection> all() const
    {
        // Hands out a copy made under the lock, so callers can index it while more reports arrive.
        std::lock_guard<std::mutex> lock(mutex);
        return received;
    }

    mutable std::mutex mutex;
    std::vector<PropertyCollection> received;
    // Declared last so that it is connected after the mutex and the list exist and is disconnected
    // before they are destroyed.
    boost::signals2::scoped_connection connection;
};

// Every key of a report as text, for whole-report comparisons.
std::map<std::string, std::string> keysOf(const PropertyCollection& report)
{
    std::vector<std::string> keys;
    report.getKeys(keys);
    std::map<std::string, std::string> texts;
    for (const std::string& key : keys)
    {
        const Poco::Dynamic::Var value = report.getProperty(key);
        // Byte arrays shrink to the word "bytes", which proves only their presence and type;
        // numbers become decimal text, 0xA0 for example "160".
        texts[key] = value.type() == typeid(Bytes) ? std::string("bytes") : value.convert<std::string>();
    }
    // These two hold the whole packet and message, so the record test compares them byte by byte
    // instead.
    texts.erase("packet.buffer");
    texts.erase("raw.Message");
    return texts;
}

struct RecordCase
{
    const char* name;
    uint8_t messageType;
    uint8_t recordType;
    Bytes fields;  // bytes 4-13
    // The complete set of keys, without the two that keysOf removes: an extra key in the report
    // fails the test just as a missing one does.
    std::map<std::string, std::string> expected;
};

void PrintTo(const RecordCase& recordCase, std::ostream* os)
{
    *os << recordCase.name;
}

const std::vector<RecordCase>& recordCases()
{
    // Two-byte fields are big-endian: in KnxMarker 0x01 0x02 gives 258 and 0x0A 0x0B gives 2571.
    // In EnOceanUp, 0xD5 is RORG 213 and RSSI 35 falls in class 4. An unknown record type is still
    // reported, with its number and "Unknown". For message types other than 0xA0 the record type
    // is left out, as NegativeResponse shows with its record type 3.
    static const std::vector<RecordCase> cases = {
        {"EnOceanUp", 0xA0, 0, {0x01, 0xA2, 0xFF, 0x00, 0xD5, 35, 0x05, 0x11, 0x22, 0x33},
            {{"Source Address", "0"}, {"raw.MessageType", "160"}, {"raw.TelegramType", "0"},
                {"decoded.TelegramType", "ENO UP"}, {"raw.Data", "bytes"}, {"decoded.Data", "01 A2 FF 00"},
                {"raw.RORG", "213"}, {"decoded.RORG", "213"}, {"raw.RSSI", "35"}, {"decoded.RSSI", "4"},
                {"raw.Id", "bytes"}, {"decoded.Id", "05 11 22 33"}}},
        {"KnxMarker", 0xA0, 4, {1, 2, 3, 4, 0x01, 0x02, 2, 0x0A, 0x0B, 0},
            {{"Source Address", "0"}, {"raw.MessageType", "160"}, {"raw.TelegramType", "4"},
                {"decoded.TelegramType", "KNX MARKER"}, {"raw.Data", "bytes"}, {"decoded.Data", "01 02 03 04"},
                {"raw.GO", "258"}, {"decoded.GO", "258"}, {"raw.Size", "2"}, {"decoded.Size", "2"},
                {"raw.GroupAddress", "2571"}, {"decoded.GroupAddress", "2571"}}},
        {"SecurityTeachIn", 0xA0, 6, {0xD2, 0x01, 0x12, 0, 0, 90, 0x04, 0x00, 0x00, 0x01},
            {{"Source Address", "0"}, {"raw.MessageType", "160"}, {"raw.TelegramType", "6"},
                {"decoded.TelegramType", "ENO SECURITY TEACH IN"}, {"raw.RORG", "210"}, {"decoded.RORG", "210"},
                {"raw.FUNC", "1"}, {"decoded.FUNC", "1"}, {"raw.TYPE", "18"}, {"decoded.TYPE", "18"},
                {"raw.RSSI", "90"}, {"decoded.RSSI", "1"}, {"raw.Id", "bytes"}, {"decoded.Id", "04 00 00 01"}}},
        {"UnknownRecordType", 0xA0, 7, Bytes(10, 0x55),
            {{"Source Address", "0"}, {"raw.MessageType", "160"}, {"raw.TelegramType", "7"},
                {"decoded.TelegramType", "Unknown"}}},
        {"PositiveResponse", 1, 0, Bytes(10, 0),
            {{"Source Address", "0"}, {"raw.MessageType", "1"}, {"decoded.MessageType", "Positive Response"}}},
        {"NegativeResponse", 0, 3, Bytes(10, 0),
            {{"Source Address", "0"}, {"raw.MessageType", "0"}, {"decoded.MessageType", "Negative Response"}}},
        {"OtherMessageType", 2, 0, Bytes(10, 0), {{"Source Address", "0"}, {"raw.MessageType", "2"}}},
    };
    return cases;
}

class BusMonitorRecordTest : public ::testing::TestWithParam<RecordCase>
{
};

TEST_P(BusMonitorRecordTest, decodesTheReportKeys)
{
    // No source address is set, which is why each case expects "Source Address" 0 although the
    // packet comes from GATEWAY.
    BusMonitor monitor;
    Reports reports(monitor);
    const Bytes message = GatewaySimulator::reportMessage(GetParam().messageType, GetParam().recordType, GetParam().fields);
    auto packet = userMessage(message);
    monitor.onPacket(packet);
    const auto received = reports.all();
    // Must stop the test on failure, since the lines below index the first report.
    ASSERT_EQ(1u, received.size());
    EXPECT_EQ(GetParam().expected, keysOf(received[0]));
    EXPECT_EQ(message, received[0].getProperty("raw.Message").extract<Bytes>());
    EXPECT_EQ(packet->getBuffer(), received[0].getProperty("packet.buffer").extract<Bytes>());
}

INSTANTIATE_TEST_SUITE_P(Records, BusMonitorRecordTest, ::testing::ValuesIn(recordCases()),
    [](const ::testing::TestParamInfo<RecordCase>& info) { return std::string(info.param.name); });

TEST(BusMonitorTest, rssiClasses)
{
    // Both ends of each class: 0 to 35 is 4, 36 to 70 is 3, 71 to 85 is 2, and 86 to 255 is 1.
    const std::vector<std::pair<int, int>> classes = {{0, 4}, {35, 4}, {36, 3}, {70, 3}, {71, 2}, {85, 2}, {86, 1}, {255, 1}};
    for (const auto& rssi : classes)
        EXPECT_EQ(rssi.second, BusMonitorConstants::signalLevel(static_cast<uint8_t>(rssi.first))) << rssi.first;
}

struct DropCase
{
    const char* name;
    lumora::connector::Packet::Ptr packet;
};

void PrintTo(const DropCase& dropCase, std::ostream* os)
{
    *os << dropCase.name;
}

Bytes record()
{
    // A valid 14-byte message, four header bytes and ten field bytes; the drop cases each spoil
    // one thing about it or its packet.
    return GatewaySimulator::reportMessage(0xA0, 0, Bytes(10, 1));
}

Bytes withSize(std::size_t size)
{
    Bytes message = record();
    // Cuts the end off or pads it with zeros; 13 and 15 are the nearest lengths on either side of
    // the valid 14.
    message.resize(size, 0);
    return message;
}

Bytes otherMaker()
{
    Bytes message = record();
    // Flipping one bit gives a different byte whatever the valid value is.
    message[1] ^= 0x01;
    return message;
}

class BusMonitorDropTest : public ::testing::TestWithParam<DropCase>
{
};

TEST_P(BusMonitorDropTest, dropsForeignTelegramsSilently)
{
    lumora::test::LogCapture log("lumora.rpc.ravo2.BusMonitor");
    BusMonitor monitor;
    // Needed for the OtherSender case: with no address set, a packet from 0x1106 would be
    // accepted.
    monitor.setSourceAddress(GATEWAY);
    Reports reports(monitor);
    monitor.onPacket(GetParam().packet);
    EXPECT_TRUE(reports.all().empty());
    // Foreign telegrams are normal bus traffic and leave no log entry, unlike the packets that
    // cannot be converted.
    EXPECT_TRUE(log.texts().empty());
}

INSTANTIATE_TEST_SUITE_P(Drops, BusMonitorDropTest,
    ::testing::Values(DropCase{"Thirteen", userMessage(withSize(13))}, DropCase{"Fifteen", userMessage(withSize(15))},
        DropCase{"OtherManufacturer", userMessage(otherMaker())},
        DropCase{"OtherSender", userMessage(record(), 0x1106)},
        DropCase{"OtherApci", userMessage(record(), GATEWAY, lumora::test::apci::A_USER_MESSAGE_MANUFACTURER_1)}),
    [](const ::testing::TestParamInfo<DropCase>& info) { return std::string(info.param.name); });

TEST(BusMonitorTest, sourceAddressZeroAcceptsAnySender)
{
    BusMonitor monitor;
    Reports reports(monitor);
    monitor.onPacket(userMessage(record(), 0x1106));
    monitor.setSourceAddress(0x1106);
    monitor.onPacket(userMessage(record(), 0x1106));
    const auto received = reports.all();
    ASSERT_EQ(2u, received.size());
    // The report carries the address the decoder was set to, not the sender of the packet: both
    // packets come from 0x1106, yet the first report says 0.
    EXPECT_EQ(0, received[0].getAs<int>("Source Address"));
    EXPECT_EQ(0x1106, received[1].getAs<int>("Source Address"));
}

TEST(BusMonitorTest, packetOfAnotherKindIsLoggedAndDropped)
{
    lumora::test::LogCapture log("lumora.rpc.ravo2.BusMonitor");
    BusMonitor monitor;
    Reports reports(monitor);
    monitor.onPacket(std::make_shared<lumora::connector::TagPacket>("comment", 2));
    // Of the right class, but three bytes are too few for a complete cEMI frame.
    monitor.onPacket(std::make_shared<lumora::access::KnxPacket>(Bytes{0x29, 0x00, 0xBC}));
    EXPECT_TRUE(reports.all().empty());
    // One entry for each packet, but only one of them has the conversion text; the other is worded
    // differently.
    ASSERT_EQ(2u, log.texts().size());
    EXPECT_EQ(1u, log.count("Packet conversion failed"));
    EXPECT_EQ(Poco::Message::PRIO_ERROR, log.priorityOf("Packet conversion failed"));
}

// The decoder listens to the port: the simulated gateway's report, sent
// while its bus monitor is on, arrives as a decoded report.
TEST(BusMonitorTest, attachedDecoderReportsWhatTheGatewaySends)
{
    lumora::test::TestKnxPort port;
    port.open();  // packets reach the port's signals only while it is open
    GatewaySimulator gateway(GATEWAY);
    // The sender keeps a reference to the port, which is declared first and so outlives the
    // gateway.
    gateway.setSender([&port](const Bytes& frame) { port.inject(frame); });
    BusMonitor monitor;
    monitor.attach(port);
    monitor.setSourceAddress(GATEWAY);
    Reports reports(monitor);

    // report returns false when the gateway sends nothing.
    EXPECT_FALSE(gateway.report(BusMonitorConstants::ENO_UP, Bytes(10, 0x11)));  // bus monitor off
    // Remote mode on (0, 1), then the bus monitor (225, 1).
    for (const Bytes& command : {Bytes{0x00, 0x01}, Bytes{0xE1, 0x01}})
        gateway.receive(cemi::lData(cemi::L_DATA_REQ, TOOL, GATEWAY, false,
            cemi::apdu(0x00, 0x2C7, {6, 155, command[0], command[1], 0, 0, 0})));
    // Without this stop, a failed switch-on would show up only as a missing report further down.
    ASSERT_TRUE(gateway.status().busMonitor);
    EXPECT_TRUE(gateway.report(BusMonitorConstants::KNX_UP, {1, 2, 3, 4, 0, 7, 1, 0x0A, 0x01, 0}));
    // Delivery through the port is not immediate, so the test polls instead of checking once.
    ASSERT_TRUE(lumora::test::eventually([&] { return reports.all().size() == 1; }));
    EXPECT_EQ("KNX UP", reports.all()[0].getPropertyString("decoded.TelegramType"));

    monitor.detach();
    EXPECT_TRUE(gateway.report(BusMonitorConstants::KNX_UP, Bytes(10, 0)));
    // The gateway still sends after detach. Waiting for the delivery matters: checked earlier, the
    // count could be 1 merely because the second report had not arrived yet.
    ASSERT_TRUE(port.waitUntilDelivered(5000));
    EXPECT_EQ(1u, reports.all().size());
}

} // namespace
} // namespace test
} // namespace ravo2
