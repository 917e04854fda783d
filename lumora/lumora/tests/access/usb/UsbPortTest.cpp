/*
 * Runs a real UsbPort against a simulated KNX USB interface, from opening and protocol negotiation
 * through sending and receiving to closing and failure. A test shapes the interface's feature
 * answers, mostly before the open, and then compares the port's properties with what the simulated
 * device recorded. The port keeps values it has read as properties, so tests remove a property to
 * make it ask the device again. Events and received packets arrive asynchronously, which is why
 * tests wait on a SignalRecorder instead of checking at once.
 */
#include "access/core/AccessException.h"
#include "access/core/KnxPacket.h"
#include "access/usb/UsbPort.h"
#include "access/usb/UsbTransfer.h"
#include "support/LogCapture.h"
#include "support/SignalRecorder.h"
#include "support/SimulatedKnxUsbInterface.h"

#include <gtest/gtest.h>

#include <Poco/Exception.h>

using lumora::access::KnxPacket;
using lumora::access::UsbPort;
using lumora::access::UsbTransfer;
using lumora::connector::Packet;
using lumora::test::hidDeviceInfo;
using lumora::test::LogCapture;
using lumora::test::ScopedHidLayer;
using lumora::test::SignalRecorder;
using lumora::test::SimulatedHidLayer;
using lumora::test::SimulatedKnxInterface;
using lumora::test::SimulatedKnxUsbInterface;
using Bytes = std::vector<uint8_t>;

namespace {

const uint16_t VENDOR = 0x0E77;
const uint16_t PRODUCT = 0x0104;

// cEMI L_Data.req 1.1.255 -> 1/0/1, GroupValue_Write 1
const Bytes GROUP_WRITE{0x11, 0x00, 0xBC, 0xE0, 0x11, 0xFF, 0x08, 0x01, 0x01, 0x00, 0x81};
// cEMI L_Data.ind 1.1.1 -> 1/0/1, GroupValue_Write 0
const Bytes GROUP_IND{0x29, 0x00, 0xBC, 0xE0, 0x11, 0x01, 0x08, 0x01, 0x01, 0x00, 0x80};

// Attaches one simulated interface as device 0 and creates a port that is still closed, so a test
// can alter the interface before it opens the port.
class UsbPortTest : public ::testing::Test
{
protected:
    UsbPortTest() : layer(std::make_shared<SimulatedHidLayer>()), scope(layer)
    {
        layer->attachAccepted(hidDeviceInfo("/dev/hidraw0", VENDOR, PRODUCT), usb.endpoint());
        port = std::make_shared<UsbPort>();
    }
    // Runs before the members are destroyed, so the port ends while the HID layer and the
    // interface it talks to still exist.
    ~UsbPortTest() override { port.reset(); }

    static unsigned lastErrorCode(UsbPort& p) { return p.getAs<unsigned>("last_error_code"); }
    /// Waits until the port delivered frame to its receivers; what the port
    /// reported before it has been delivered too (one notification queue).
    static bool waitForRx(const SignalRecorder& recorder, const Bytes& frame)
    {
        // Looks through all packets received so far for an identical buffer, so other traffic
        // before the frame does no harm. The wait is limited to 5000 ms.
        return recorder.waitUntil(
            [&frame](const SignalRecorder& r) {
                for (const Packet::Ptr& p : r.rxPackets())
                {
                    if (p->getBuffer() == frame)
                        return true;
                }
                return false;
            },
            5000);
    }

    SimulatedKnxUsbInterface usb;
    SimulatedHidLayer::Ptr layer;
    ScopedHidLayer scope;
    std::shared_ptr<UsbPort> port;
};

} // namespace

TEST_F(UsbPortTest, describesItselfByIndexMediaAndAddress)
{
    // The shown number is the internal index plus one, and a port without an index shows as USB1.
    // Media type and address are added once their properties are set: index 2, media 0x02 and
    // address 0xFFFF give "USB3 (TP) 15.15.255". No device has to be open for this.
    EXPECT_EQ("USB1", port->getDescription());
    port->setProperty("knx.usb.index.internal", 2);
    port->setProperty("knx.media_types", static_cast<uint16_t>(0x02));
    port->setProperty("knx.individual_address", 0xFFFFu);
    EXPECT_EQ("USB3 (TP) 15.15.255", port->getDescription());
}

TEST_F(UsbPortTest, opensOnACemiInterfaceAndNegotiates)
{
    port->openByIndex(0);
    EXPECT_TRUE(port->isOpen());
    EXPECT_EQ(4u, port->getProtocol());
    // The USB side numbers protocols differently from the port: cEMI is 0x03 as the active EMI
    // type but 4 as the port's protocol.
    EXPECT_EQ(0x03, usb.activeEmiId());
    EXPECT_EQ(1u, port->getLayer()) << "link layer";
    EXPECT_EQ(2u, port->getAs<unsigned>("knx.knx_bus_state")) << "bus connected by Device Feature Get";
    EXPECT_EQ(0x11FFu, port->getAs<unsigned>("knx.individual_address"));
    EXPECT_EQ(0x07B0u, port->getMaskVersion());
    // The address 0x11FF reads as 1.1.255: four bits of area, four bits of line, eight bits of
    // device.
    EXPECT_EQ("USB1 (TP) 1.1.255", port->getDescription());
}

TEST_F(UsbPortTest, sendsATelegramAndWaitsForItsConfirmation)
{
    port->openByIndex(0);
    // Connected before the send, so that the confirmation event cannot slip by unrecorded.
    SignalRecorder recorder(*port);
    port->send(std::make_shared<KnxPacket>(GROUP_WRITE));
    EXPECT_TRUE(recorder.waitForEvent(10, 5000)) << "confirmation arrived";
    const std::vector<Bytes> frames = usb.device().framesFromHost();
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(GROUP_WRITE, frames.back()) << "cEMI travels unchanged";
}

TEST_F(UsbPortTest, missingConfirmationFailsTheSend)
{
    port->openByIndex(0);
    // A short limit keeps the test quick, as the send waits until it runs out.
    port->setProperty("knx.l_data_confirm_timeout", 100u);
    // 0x11 is the message code of GROUP_WRITE, so the device takes the request and never confirms
    // it.
    usb.device().silence(0x11);
    EXPECT_THROW(port->send(std::make_shared<KnxPacket>(GROUP_WRITE)), lumora::access::LDataConfirmTimeoutException);
}

TEST_F(UsbPortTest, receivesATelegramFromTheBus)
{
    port->openByIndex(0);
    SignalRecorder recorder(*port);
    usb.sendFrame(GROUP_IND);
    EXPECT_TRUE(waitForRx(recorder, GROUP_IND));
    EXPECT_TRUE(recorder.waitForEvent(9, 5000));
}

TEST_F(UsbPortTest, speaksEmi1WithAnInterfaceThatOffersOnlyEmi1)
{
    // The supported types are a bit mask in which 0x01 is EMI1, 0x02 EMI2 and 0x04 cEMI; here only
    // EMI1 is left to choose.
    usb.setFeature(UsbTransfer::FEATURE_SUPPORTED_EMI_TYPES, {0x00, 0x01});
    usb.setFeature(UsbTransfer::FEATURE_MASK_VERSION, {0x00, 0x12});
    port->openByIndex(0);
    EXPECT_EQ(1u, port->getProtocol());
    EXPECT_EQ(0x01, usb.activeEmiId());
    EXPECT_EQ(SimulatedKnxInterface::EMI1, usb.device().getProtocol());
    EXPECT_EQ(0x12, usb.device().getMemory(0x0060, 1)[0]) << "link layer written to the system state";
    EXPECT_EQ(0xFF, usb.device().getMemory(0x010D, 1)[0]) << "BCU error flags cleared";

    SignalRecorder recorder(*port);
    port->send(std::make_shared<KnxPacket>(GROUP_WRITE));
    EXPECT_TRUE(recorder.waitForEvent(10, 5000)) << "EMI1 L_Data.con converted to cEMI";
    // The caller hands over cEMI in both directions; the port converts it for the device. The
    // control byte 0xBC of GROUP_WRITE arrives as 0x9C, which differs in bit 0x20 alone.
    EXPECT_EQ(0x11, usb.device().framesFromHost().back()[0]);
    EXPECT_EQ(0x9C, usb.device().framesFromHost().back()[1]) << "EMI1 control byte: repeat flag 0";

    port->close();
    // Read after the close, so the last entry is the request that the close itself made: feature
    // 0x05 set to 0x00.
    const auto requests = usb.featureRequests();
    EXPECT_EQ((std::pair<uint8_t, Bytes>{UsbTransfer::FEATURE_SET, {0x05, 0x00}}), requests.back())
        << "closing an EMI1 port sets the active EMI type to none";
}

TEST_F(UsbPortTest, unpluggedInterfaceEndsInTerminatedEventAndFailingSends)
{
    port->openByIndex(0);
    SignalRecorder recorder(*port);
    usb.unplug();
    // The send below must meet a port that has already noticed the loss. Without this wait it
    // could still run into the unplugging and fail in another way.
    ASSERT_TRUE(recorder.waitForEvent(5, 5000)) << "terminated";
    try
    {
        port->send(std::make_shared<KnxPacket>(GROUP_WRITE));
        FAIL() << "send on an unplugged interface";
    }
    catch (Poco::IOException& e)
    {
        EXPECT_EQ("Interface not connected", e.message());
    }
    // Closing has to work after the device is gone, and it still has to give the HID device back.
    port->close();
    EXPECT_FALSE(port->isOpen());
    EXPECT_TRUE(usb.endpoint()->waitUntilClosed(5000));
}

TEST_F(UsbPortTest, failedOpenKeepsItsOwnErrorAndLeavesNoTransport)
{
    // Only device 0 is attached, so index 3 has nothing to open.
    port->setProperty("knx.usb.index.internal", 3);
    try
    {
        port->open();
        FAIL() << "open of a missing device";
    }
    catch (Poco::IOException& e)
    {
        // The message names the index the port tried and then gives the cause on a second line.
        // The port also keeps it as last_error_message, which must survive the cleanup after the
        // failed open.
        EXPECT_EQ("Failed to open usb port (index: 3).\nUSB Interface not exist or already opened", e.message());
    }
    EXPECT_FALSE(port->isOpen());
    EXPECT_NE(std::string::npos, port->getAs<std::string>("last_error_message").find("index: 3"));
    port->openByIndex(0);
    EXPECT_TRUE(port->isOpen()) << "a later open makes a new transport";
}

TEST_F(UsbPortTest, failedNegotiationLeavesNothingOpen)
{
    // The device opens, but it offers no EMI type the port can speak.
    usb.setFeature(UsbTransfer::FEATURE_SUPPORTED_EMI_TYPES, {0x00, 0x00});
    // The second round shows that a failed open leaves nothing behind that changes the next one:
    // same exception, same error code, device closed again.
    for (int attempt = 1; attempt <= 2; ++attempt)
    {
        EXPECT_THROW(port->openByIndex(0), lumora::access::NoPreferredProtocolFoundException) << "attempt " << attempt;
        EXPECT_FALSE(port->isOpen()) << "attempt " << attempt;
        EXPECT_TRUE(usb.endpoint()->waitUntilClosed(5000)) << "HID device closed, attempt " << attempt;
        EXPECT_EQ(0x1023u, lastErrorCode(*port)) << "attempt " << attempt;
    }
    // Once the device offers cEMI, the same port opens and negotiates: the
    // failed open kept nothing of what it had read.
    usb.setFeature(UsbTransfer::FEATURE_SUPPORTED_EMI_TYPES, {0x00, 0x05});
    // The mask 0x05 offers EMI1 and cEMI together, and the port picks cEMI, protocol 4.
    port->openByIndex(0);
    EXPECT_TRUE(port->isOpen());
    EXPECT_EQ(4u, port->getProtocol());
}

TEST_F(UsbPortTest, negotiationFailingWithAnyExceptionClosesTheDevice)
{
    // The device opens, then every report written to it fails with an
    // exception that is no Poco exception.
    usb.endpoint()->throwOnWrites("HID write failed");
    try
    {
        port->openByIndex(0);
        FAIL() << "open with a device that cannot be written";
    }
    catch (const std::runtime_error& e)
    {
        // Poco exceptions do not derive from std::runtime_error, so arriving in this handler shows
        // that the original exception passed through the cleanup unchanged.
        EXPECT_STREQ("HID write failed", e.what());
    }
    EXPECT_FALSE(port->isOpen());
    EXPECT_TRUE(usb.endpoint()->waitUntilClosed(5000)) << "HID device closed";
    usb.endpoint()->throwOnWrites("");
    port->openByIndex(0);
    EXPECT_TRUE(port->isOpen()) << "a later open makes a new transport";
    EXPECT_EQ(4u, port->getProtocol());
}

TEST_F(UsbPortTest, activeEmi2IsRefusedWithUnsupportedProtocol)
{
    port->openByIndex(0);
    // Queued after the open, so the open negotiates cEMI normally and the answer 0x02 meets the
    // next query.
    usb.queueFeatureAnswers(UsbTransfer::FEATURE_ACTIVE_EMI_TYPE, {{0x02}});
    // With the property in place getProtocol would not have to ask the device, and the queued
    // answer would stay unused.
    port->removeProperty("knx.protocol");
    EXPECT_THROW(port->getProtocol(), lumora::access::UnsupportedProtocolException);
    EXPECT_EQ(4100u, lastErrorCode(*port));
}

namespace {

// One run of the supported protocols query: the answers the interface gives in turn, then the
// expected result and the number of warnings and errors logged.
struct SupportedCase
{
    const char* name;
    std::vector<Bytes> answers;
    unsigned protocols;
    std::size_t warnings;
    std::size_t errors;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name instead
// of its raw bytes.
void PrintTo(const SupportedCase& c, std::ostream* os)
{
    *os << c.name;
}

class UsbPortSupportedProtocolsTest : public UsbPortTest, public ::testing::WithParamInterface<SupportedCase>
{
};

} // namespace

TEST_P(UsbPortSupportedProtocolsTest, keepsEmi1AndCemiAndRetriesZero)
{
    const SupportedCase& c = GetParam();
    // Opened with the interface's normal answers. The queue, the log capture and the property
    // removal follow, so that the open neither uses up the prepared answers nor adds to the
    // counts.
    port->openByIndex(0);
    LogCapture log("lumora.access.UsbPort");
    usb.queueFeatureAnswers(UsbTransfer::FEATURE_SUPPORTED_EMI_TYPES, c.answers);
    port->removeProperty("knx.supported_protocols");
    EXPECT_EQ(c.protocols, port->getSupportedProtocols());
    EXPECT_EQ(c.warnings, log.count("Rcvd supported protocols is 0. Try it again."));
    // This text differs from the warning in its first letter, and the counts must stay apart:
    // zeroThreeTimes expects three warnings and no error.
    EXPECT_EQ(c.errors, log.count("rcvd supported protocols is 0"));
}

// A zero answer is asked for again up to three times. With three zeros and then 0x04 the port logs
// three warnings and returns 0x04; a fourth zero adds the error and returns 0. EMI2 alone also
// gives 0, but without a retry, because the answer itself was not zero.
INSTANTIATE_TEST_SUITE_P(
    Answers, UsbPortSupportedProtocolsTest,
    ::testing::Values(SupportedCase{"allThree", {{0x00, 0x07}}, 0x15, 0, 0},
                      SupportedCase{"emi2Only", {{0x00, 0x02}}, 0x00, 0, 0},
                      SupportedCase{"cemiOnly", {{0x00, 0x04}}, 0x04, 0, 0},
                      SupportedCase{"zeroThreeTimes", {{0, 0}, {0, 0}, {0, 0}, {0x00, 0x04}}, 0x04, 3, 0},
                      SupportedCase{"zeroFourTimes", {{0, 0}, {0, 0}, {0, 0}, {0, 0}}, 0x00, 3, 1}),
    [](const ::testing::TestParamInfo<SupportedCase>& info) { return std::string(info.param.name); });

namespace {

// One change of the bus connection status: what the open reads, what the interface then reports,
// and the state and event that must follow.
struct BusStateCase
{
    const char* name;
    uint8_t atOpen; // bus connection status read by the open
    uint8_t info;   // then reported by Device Feature Info
    unsigned state;
    unsigned long event; // 6 connected, 7 disconnected, 0 none
};

void PrintTo(const BusStateCase& c, std::ostream* os)
{
    *os << c.name;
}

class UsbPortBusStateTest : public UsbPortTest, public ::testing::WithParamInterface<BusStateCase>
{
};

} // namespace

TEST_P(UsbPortBusStateTest, featureInfoSetsTheBusState)
{
    const BusStateCase& c = GetParam();
    // Set before the open, because the open reads it as the starting state.
    usb.setFeature(UsbTransfer::FEATURE_BUS_STATUS, {c.atOpen});
    {
        // The bus state read while opening raises its event asynchronously:
        // wait until a marker behind it is delivered, so that the recorder
        // below sees only what the feature info raises.
        SignalRecorder opening(*port);
        port->openByIndex(0);
        usb.sendFrame(GROUP_IND);
        ASSERT_TRUE(waitForRx(opening, GROUP_IND));
    }
    // A fresh recorder: the one used during the open has gone out of scope along with its events.
    SignalRecorder recorder(*port);
    usb.sendFeatureInfo(UsbTransfer::FEATURE_BUS_STATUS, {c.info});
    usb.sendFrame(GROUP_IND); // a marker behind the info
    ASSERT_TRUE(waitForRx(recorder, GROUP_IND));
    EXPECT_EQ(c.state, port->getAs<unsigned>("knx.knx_bus_state"));
    const std::vector<unsigned long> events = recorder.events();
    // Both events are counted each time, so the expected one must come exactly once and the other
    // not at all. With event 0 neither may appear.
    for (unsigned long event : {6ul, 7ul})
        EXPECT_EQ(event == c.event ? 1 : 0, std::count(events.begin(), events.end(), event)) << "event " << event;
}

// Status 0x00 becomes state 1 and 0x01 becomes state 2; any other tested value, 0x05, becomes 0.
// An event needs a real change to a known state: 0x00 followed by 0x01 raises 6, while 0x00
// reported twice raises nothing, and neither does the step to 0x05.
INSTANTIATE_TEST_SUITE_P(Values, UsbPortBusStateTest,
                         ::testing::Values(BusStateCase{"connected", 0x00, 0x01, 2, 6},
                                           BusStateCase{"disconnected", 0x01, 0x00, 1, 7},
                                           BusStateCase{"unchanged", 0x00, 0x00, 1, 0},
                                           BusStateCase{"unknown", 0x00, 0x05, 0, 0}),
                         [](const ::testing::TestParamInfo<BusStateCase>& info) { return std::string(info.param.name); });

TEST_F(UsbPortTest, featureGetWithoutAnswerTimesOutAndAnotherFeaturesAnswerIsRefused)
{
    port->openByIndex(0);
    Bytes value;
    usb.silenceFeature(UsbTransfer::FEATURE_MANUFACTURER_CODE);
    EXPECT_THROW(port->sendDeviceFeatureGet(UsbTransfer::FEATURE_MANUFACTURER_CODE, value), Poco::TimeoutException);

    // The interface now answers the mask version request under feature id 0x01, which the port
    // must refuse instead of taking the value.
    usb.answerFeatureAs(UsbTransfer::FEATURE_MASK_VERSION, 0x01);
    try
    {
        port->sendDeviceFeatureGet(UsbTransfer::FEATURE_MASK_VERSION, value);
        FAIL() << "answer for another feature";
    }
    catch (lumora::access::AccessPortException& e)
    {
        EXPECT_EQ("Unexpected Feature Response", e.message());
        EXPECT_EQ(0x1000, e.code());
    }
    // A normal request after both failures shows that the port stays usable and that no earlier
    // answer is mistaken for this one.
    port->sendDeviceFeatureGet(UsbTransfer::FEATURE_BUS_STATUS, value);
    EXPECT_EQ((Bytes{0x01}), value);
}

TEST_F(UsbPortTest, maskVersionFallsBackToAssumedValueOnRfCemiInterface)
{
    port->openByIndex(0);
    LogCapture log("lumora.access.UsbPort");
    // Takes away each source of the mask version in turn: the device feature, property 83 of
    // object 0 and the value stored by the open. What remains is the assumption based on the media
    // type.
    usb.silenceFeature(UsbTransfer::FEATURE_MASK_VERSION);
    usb.device().removeProperty(0, 83);
    port->removeProperty("knx.mask_version");
    port->setProperty("knx.media_types", static_cast<uint16_t>(0x10));
    EXPECT_EQ(0x2310u, port->getMaskVersion());
    EXPECT_EQ(1u, log.count("Workaround, assume it's 0x2310"));

    // Removed again, so that a value kept from the first call cannot answer the second. Media type
    // 0x20 has no assumed value, and the failure reaches the caller.
    port->removeProperty("knx.mask_version");
    port->setProperty("knx.media_types", static_cast<uint16_t>(0x20));
    EXPECT_THROW(port->getMaskVersion(), Poco::Exception);
}

TEST_F(UsbPortTest, closingACemiPortWritesLayerNone)
{
    port->openByIndex(0);
    port->close();
    // The property is read from the device after the close, so the port must have written it while
    // the connection was still up.
    EXPECT_EQ((Bytes{0xFF}), usb.device().getProperty(8, 52)) << "communication mode none";
    EXPECT_FALSE(port->isOpen());
}
