#include "access/core/AccessException.h"
#include "access/core/KnxPacket.h"
#include "access/core/KnxPort.h"
#include "access/core/PortKeys.h"
#include "access/core/TransportPacket.h"
#include "connector/ScopedQueueConnectorRxQueue.h"
#include "connector/SdkKeys.h"
#include "stack/AbstractStack.h"
#include "support/Eventually.h"
#include "support/LogCapture.h"
#include "support/SignalRecorder.h"
#include "support/TestKnxPort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <optional>
#include <thread>

namespace lumora {
namespace access {
namespace {

using test::Bytes;
using test::TestKnxPort;

const int WAIT_MS = 5000;
const uint16_t OWN = TestKnxPort::DEFAULT_INDIVIDUAL_ADDRESS;

bool contains(const std::vector<unsigned long>& events, unsigned long event)
{
    return std::find(events.begin(), events.end(), event) != events.end();
}

// A port whose sends wait for their confirmation, with events delivered.
std::shared_ptr<TestKnxPort> confirmingPort(unsigned timeoutMs = 300)
{
    auto port = std::make_shared<TestKnxPort>();
    port->setWaitConfirm(true);
    port->setProperty(keys::KNX_L_DATA_CONFIRM_TIMEOUT, timeoutMs);
    port->enableNotification(true);
    return port;
}

// Events arrive in order: once a marker raised now has arrived, every event
// raised before it has too.
bool flushEvents(TestKnxPort& port, const test::SignalRecorder& recorder)
{
    const unsigned long marker = 99;
    port.notifyEvent(marker);
    return recorder.waitForEvent(marker, WAIT_MS);
}

void send(TestKnxPort& port, const Bytes& frame)
{
    port.send(std::make_shared<KnxPacket>(frame));
}

TEST(KnxPortConfirmTest, sendWaitsForTheConfirmationAndRaisesEvent10)
{
    auto port = confirmingPort();
    test::SignalRecorder recorder(*port);
    send(*port, test::cemi::groupWrite(OWN, 0x0901, 1));
    EXPECT_TRUE(recorder.waitForEvent(KnxPort::EVENT_CONFIRMATION_ARRIVED, WAIT_MS));
    EXPECT_FALSE(contains(recorder.events(), KnxPort::EVENT_CONFIRMATION_TIMEOUT));
}

TEST(KnxPortConfirmTest, missingConfirmationFailsTheSendWithEvent11)
{
    auto port = confirmingPort();
    port->setAutoConfirm(false);
    test::SignalRecorder recorder(*port);
    test::LogCapture log("knx.access.KnxPort");
    try
    {
        send(*port, test::cemi::groupWrite(OWN, 0x0901, 1));
        FAIL() << "send succeeded";
    }
    catch (LDataConfirmTimeoutException& e)
    {
        EXPECT_EQ(0x100A, e.code());
        EXPECT_EQ("L_Data.con timeout", e.displayText());
    }
    EXPECT_EQ(0x100A, port->getAs<int>(keys::LAST_ERROR_CODE));
    EXPECT_TRUE(recorder.waitForEvent(KnxPort::EVENT_CONFIRMATION_TIMEOUT, WAIT_MS));
    EXPECT_EQ(1u, log.count("waitConfirm: "));
}

TEST(KnxPortConfirmTest, lazyConfirmLetsTheSendEndAfterEvent11)
{
    auto port = confirmingPort();
    port->setAutoConfirm(false);
    port->setProperty(keys::KNX_LAZY_CONFIRM, true);
    test::SignalRecorder recorder(*port);
    EXPECT_NO_THROW(send(*port, test::cemi::groupWrite(OWN, 0x0901, 1)));
    EXPECT_TRUE(recorder.waitForEvent(KnxPort::EVENT_CONFIRMATION_TIMEOUT, WAIT_MS));
}

TEST(KnxPortConfirmTest, timeoutZeroWaitsForNothing)
{
    auto port = confirmingPort(0);
    port->setAutoConfirm(false);
    test::SignalRecorder recorder(*port);
    send(*port, test::cemi::groupWrite(OWN, 0x0901, 1));
    send(*port, {0xF1});  // something else, confirmed by nobody
    EXPECT_TRUE(port->waitUntilDelivered(WAIT_MS));
    port->setProperty(keys::KNX_L_DATA_CONFIRM_TIMEOUT, 300u);
    send(*port, {0xFC, 0x00, 0x00, 0x01, 0x53, 0x10, 0x01});  // an M_PropRead.req is not waited for
    EXPECT_TRUE(port->waitUntilDelivered(WAIT_MS));
    ASSERT_TRUE(flushEvents(*port, recorder));
    const std::vector<unsigned long> events = recorder.events();
    EXPECT_FALSE(contains(events, KnxPort::EVENT_CONFIRMATION_ARRIVED));
    EXPECT_FALSE(contains(events, KnxPort::EVENT_CONFIRMATION_TIMEOUT));
}

TEST(KnxPortConfirmTest, negativeConfirmationFailsTheSend)
{
    auto port = confirmingPort();
    port->setNegativeConfirm(true);
    port->setProperty(keys::KNX_LAZY_CONFIRM, true);
    test::SignalRecorder recorder(*port);
    EXPECT_THROW(send(*port, test::cemi::groupWrite(OWN, 0x0901, 1)), AccessPortException);
    EXPECT_EQ(0x1000, port->getAs<int>(keys::LAST_ERROR_CODE));
    ASSERT_TRUE(flushEvents(*port, recorder));
    EXPECT_TRUE(contains(recorder.events(), connector::Connector::EVENT_ERROR));
    EXPECT_FALSE(contains(recorder.events(), KnxPort::EVENT_CONFIRMATION_ARRIVED));
}

TEST(KnxPortConfirmTest, anotherTelegramsConfirmationDoesNotConfirmOurs)
{
    auto port = confirmingPort();
    port->setAutoConfirm(false);
    // Before our confirmation could come: the L_Data.con of a telegram to another group.
    port->addRule(test::destinationIs(0x0901),
        [](const Bytes&) { return std::vector<Bytes>{test::cemi::confirmationOf(test::cemi::groupWrite(OWN, 0x0902, 1))}; });
    EXPECT_THROW(send(*port, test::cemi::groupWrite(OWN, 0x0901, 1)), LDataConfirmTimeoutException);
    // Same destination, other value: not ours either.
    port->clearRules();
    port->addRule(test::destinationIs(0x0901),
        [](const Bytes&) { return std::vector<Bytes>{test::cemi::confirmationOf(test::cemi::groupWrite(OWN, 0x0901, 0))}; });
    EXPECT_THROW(send(*port, test::cemi::groupWrite(OWN, 0x0901, 1)), LDataConfirmTimeoutException);
}

TEST(KnxPortReceiveTest, deliversTelegramsToPortAndStackWithEvent9)
{
    auto port = std::make_shared<TestKnxPort>();
    port->enableNotification(true);
    test::SignalRecorder recorder(*port);
    connector::ScopedQueueConnectorRxQueue portQueue(*port);
    connector::ScopedQueueConnectorRxQueue stackQueue(*port->getStack());
    const Bytes indication = test::cemi::lData(0x29, 0x1101, 0x0901, true, {0x00, 0x81});
    port->inject(indication);
    EXPECT_EQ(indication, portQueue.receive(WAIT_MS)->getBuffer());
    EXPECT_EQ(indication, stackQueue.receive(WAIT_MS)->getBuffer());
    EXPECT_TRUE(recorder.waitForEvent(KnxPort::EVENT_PACKET_RECEIVED, WAIT_MS));
}

struct IndicationCase
{
    const char* name;
    Bytes frame;
    unsigned long event;  // 0: none besides 9
};

void PrintTo(const IndicationCase& c, std::ostream* os)
{
    *os << c.name;
}

class KnxPortIndicationTest : public testing::TestWithParam<IndicationCase>
{
};

TEST_P(KnxPortIndicationTest, raisesTheEventOfALocalIndication)
{
    auto port = std::make_shared<TestKnxPort>();
    port->setProperty(keys::KNX_AUTO_REINITIALIZE_AFTER_RESET, false);
    port->enableNotification(true);
    test::SignalRecorder recorder(*port);
    port->inject(GetParam().frame);
    ASSERT_TRUE(port->waitUntilDelivered(WAIT_MS));
    ASSERT_TRUE(flushEvents(*port, recorder));
    const std::vector<unsigned long> events = recorder.events();
    EXPECT_TRUE(contains(events, KnxPort::EVENT_PACKET_RECEIVED));
    for (unsigned long event : {KnxPort::EVENT_LOCAL_DEVICE_RESET, KnxPort::EVENT_CONNECT_IND, KnxPort::EVENT_DISCONNECT_IND})
        EXPECT_EQ(event == GetParam().event, contains(events, event)) << event;
}

INSTANTIATE_TEST_SUITE_P(Frames, KnxPortIndicationTest,
    testing::Values(IndicationCase{"ResetInd", {0xF0}, KnxPort::EVENT_LOCAL_DEVICE_RESET},
        IndicationCase{"TwoBytesStartingF0", {0xF0, 0x00}, 0},
        IndicationCase{"ConnectInd", {0xD5}, KnxPort::EVENT_CONNECT_IND},
        IndicationCase{"LongConnectInd", {0xD5, 0x01, 0x02}, KnxPort::EVENT_CONNECT_IND},
        IndicationCase{"DisconnectInd", {0xD7, 0x00}, KnxPort::EVENT_DISCONNECT_IND}),
    [](const testing::TestParamInfo<IndicationCase>& info) { return std::string(info.param.name); });

// An RF L_Data.ind (group 1/0/1) with the RF block of a domain address.
Bytes rfIndication(const Bytes& domain)
{
    Bytes frame = {0x29, 0x0A, 0x02, 0x08, 0x02};
    frame.insert(frame.end(), domain.begin(), domain.end());
    const Bytes rest = {0x07, 0xBC, 0xE0, 0x11, 0x05, 0x08, 0x01, 0x01, 0x00, 0x81};
    frame.insert(frame.end(), rest.begin(), rest.end());
    return frame;
}

TEST(KnxPortReceiveTest, rfPortDropsTelegramsOfOtherDomains)
{
    const Bytes own = {0x00, 0xFA, 0x01, 0x02, 0x03, 0x04};
    const Bytes other = {0x00, 0xFA, 0x01, 0x02, 0x03, 0x05};
    auto port = std::make_shared<TestKnxPort>();
    connector::ScopedQueueConnectorRxQueue queue(*port);
    // Not RF: everything passes whatever the filter switch says.
    port->inject(rfIndication(other));
    EXPECT_EQ(rfIndication(other), queue.receive(WAIT_MS)->getBuffer());
    port->setProperty(keys::KNX_MEDIA_TYPES, static_cast<uint16_t>(0x10));
    port->setProperty(keys::KNX_RF_DOMAIN_ADDRESS, own);
    port->inject(rfIndication(other));
    port->inject(rfIndication(own));
    EXPECT_EQ(rfIndication(own), queue.receive(WAIT_MS)->getBuffer());
    // Without a known domain address every domain telegram is dropped.
    port->removeProperty(keys::KNX_RF_DOMAIN_ADDRESS);
    port->inject(rfIndication(own));
    EXPECT_TRUE(port->waitUntilDelivered(WAIT_MS));
    EXPECT_THROW(queue.receive(0), Poco::TimeoutException);
    port->setFilterRfDomainAddress(false);
    port->inject(rfIndication(other));
    EXPECT_EQ(rfIndication(other), queue.receive(WAIT_MS)->getBuffer());
}

// An RF port that cannot read its own domain address filters with an empty
// one (every domain telegram dropped); a value that is there but unreadable
// is a fault worth a warning, a missing one is not.
struct UnreadableDomainCase
{
    const char* name;
    std::optional<Poco::Dynamic::Var> stored;  // "knx.rf_domain_address"; none: missing
    std::size_t warnings;
};

void PrintTo(const UnreadableDomainCase& row, std::ostream* out)
{
    *out << row.name;
}

class KnxPortUnreadableDomainTest : public testing::TestWithParam<UnreadableDomainCase>
{
};

TEST_P(KnxPortUnreadableDomainTest, filtersWithAnEmptyDomainAddress)
{
    const Bytes own = {0x00, 0xFA, 0x01, 0x02, 0x03, 0x04};
    auto port = std::make_shared<TestKnxPort>();
    port->setProperty(keys::KNX_MEDIA_TYPES, static_cast<uint16_t>(0x10));
    if (GetParam().stored)
        port->setProperty(keys::KNX_RF_DOMAIN_ADDRESS, *GetParam().stored);
    else
        port->removeProperty(keys::KNX_RF_DOMAIN_ADDRESS);
    connector::ScopedQueueConnectorRxQueue queue(*port);
    test::LogCapture log("knx.access.KnxPort");
    port->inject(rfIndication(own));
    port->inject(rfIndication(own));
    ASSERT_TRUE(port->waitUntilDelivered(WAIT_MS));
    EXPECT_THROW(queue.receive(0), Poco::TimeoutException);
    EXPECT_EQ(GetParam().warnings, log.count("RF domain address unreadable"));
}

INSTANTIATE_TEST_SUITE_P(Values, KnxPortUnreadableDomainTest,
    testing::Values(UnreadableDomainCase{"Missing", std::nullopt, 0},
        UnreadableDomainCase{"Empty", Poco::Dynamic::Var(), 0},
        UnreadableDomainCase{"Text", Poco::Dynamic::Var(std::string("00FA01020304")), 2}),
    [](const testing::TestParamInfo<UnreadableDomainCase>& info) { return std::string(info.param.name); });

TEST(KnxPortReceiveTest, transportFramesReachReceiversOnlyWhenRouted)
{
    auto port = std::make_shared<TestKnxPort>();
    port->enableNotification(true);
    test::SignalRecorder recorder(*port);
    connector::ScopedQueueConnectorRxQueue queue(*port);
    auto frame = std::make_shared<TransportPacket>(Bytes{0x06, 0x10, 0x04, 0x20});
    port->routeTransportPacketRx(frame);
    EXPECT_THROW(queue.receive(0), Poco::TimeoutException);
    port->setRouteTransportPacket(true);
    port->routeTransportPacketRx(frame);
    EXPECT_EQ(frame, queue.receive(WAIT_MS));
    ASSERT_TRUE(flushEvents(*port, recorder));
    EXPECT_FALSE(contains(recorder.events(), KnxPort::EVENT_PACKET_RECEIVED));
}

TEST(KnxPortReceiveTest, routedTransportFramesStayOutOfTheStack)
{
    auto port = std::make_shared<TestKnxPort>();
    port->setRouteTransportPacket(true);
    connector::ScopedQueueConnectorRxQueue portQueue(*port);
    connector::ScopedQueueConnectorRxQueue stackQueue(*port->getStack());
    auto frame = std::make_shared<TransportPacket>(Bytes{0x06, 0x10, 0x04, 0x20});
    port->routeTransportPacketRx(frame);
    EXPECT_EQ(frame, portQueue.receive(WAIT_MS));
    // The stack gets what it gets in order: a telegram behind the frame
    // shows that the frame did not go there before it.
    const Bytes indication = test::cemi::lData(0x29, 0x1101, 0x0901, true, {0x00, 0x81});
    port->notifyRx(std::make_shared<KnxPacket>(indication));
    EXPECT_EQ(indication, stackQueue.receive(WAIT_MS)->getBuffer());
}

TEST(KnxPortBusStateTest, raisesAnEventOnlyForAChangeToConnectedOrDisconnected)
{
    auto port = std::make_shared<TestKnxPort>();
    port->enableNotification(true);
    test::SignalRecorder recorder(*port);
    port->setKnxBusState(KnxPort::KnxBusStates::Connected);
    port->setKnxBusState(KnxPort::KnxBusStates::Connected);
    port->setKnxBusState(KnxPort::KnxBusStates::Unknown);
    port->setKnxBusState(KnxPort::KnxBusStates::Disconnected);
    EXPECT_EQ(1u, port->getAs<unsigned>(keys::KNX_KNX_BUS_STATE));
    ASSERT_TRUE(recorder.waitForEvent(KnxPort::EVENT_KNX_BUS_DISCONNECTED, WAIT_MS));
    const std::vector<unsigned long> events = recorder.events();
    EXPECT_EQ(1, std::count(events.begin(), events.end(), KnxPort::EVENT_KNX_BUS_CONNECTED));
    EXPECT_EQ(1, std::count(events.begin(), events.end(), KnxPort::EVENT_KNX_BUS_DISCONNECTED));
}

TEST(KnxPortReinitTest, resetIndicationWritesTheLayerAgain)
{
    auto port = std::make_shared<TestKnxPort>();
    port->open();
    port->setLayer(2);
    port->setInterfaceProperty(8, 52, 1, {0x00});  // the reset put the interface back to link layer
    test::LogCapture log("knx.access.KnxPort");
    port->inject({0xF0});
    EXPECT_TRUE(test::eventually([&] { return port->interfaceProperty(8, 52) == Bytes{0x01}; }));
    EXPECT_TRUE(log.waitFor("Try to reinitialize layer after reset", WAIT_MS));
    // A later reset starts a new run once the first has ended (a reset while
    // it still runs is skipped, so the test repeats it).
    port->setInterfaceProperty(8, 52, 1, {0x00});
    bool rewritten = false;
    for (int attempt = 0; attempt < 20 && !rewritten; ++attempt)
    {
        port->inject({0xF0});
        rewritten = test::eventually([&] { return port->interfaceProperty(8, 52) == Bytes{0x01}; }, 250);
    }
    EXPECT_TRUE(rewritten);
    port->close();
}

TEST(KnxPortReinitTest, resetHandledWhileThePortIsDestroyedStartsNoRun)
{
    test::LogCapture log("knx.access.KnxPort");
    auto port = std::make_shared<TestKnxPort>();
    // Open: a run started now would re-initialise (and log it) instead of
    // finding a closed port and doing nothing.
    port->open();
    // The held read below holds the port's property lock: nothing of the
    // open may still be on its way up then (the destructor waits for it).
    ASSERT_TRUE(port->waitUntilDelivered(WAIT_MS));
    port->enableNotification(true);
    // The reset's handler is held inside the port's event slot, where it
    // reads whether to re-initialise, while another thread lets the port go.
    auto hold = port->holdNextRead(keys::KNX_AUTO_REINITIALIZE_AFTER_RESET);
    port->notifyEvent(KnxPort::EVENT_LOCAL_DEVICE_RESET);
    ASSERT_TRUE(hold->reached.wait());
    std::atomic<bool> released{false};
    std::atomic<bool> endedWhileHeld{false};
    log.onMessage("Port destroyed", [&] { endedWhileHeld = !released; });
    test::Gate destroyed;
    std::thread destroyer([&] {
        port.reset();
        destroyed.open();
    });
    // The handler goes on only once the destruction has begun (bounded: a
    // destructor that closes re-initialisation late, after waiting for the
    // handler, never gets there, and the handler then starts a run).
    EXPECT_TRUE(log.waitFor("Port destruction begun", WAIT_MS));
    // The destructor waits for the running handler, which would otherwise go
    // on in a port that is gone: while the handler is held, the destruction
    // cannot end. Not a synchronisation: a destructor that does not wait
    // ends within this time and is caught by both checks.
    EXPECT_FALSE(destroyed.wait(300));
    released = true;
    hold->release.open();
    destroyer.join();
    EXPECT_FALSE(endedWhileHeld);
    EXPECT_EQ(0u, log.count("Try to reinitialize"));
}

TEST(KnxPortReinitTest, noRunWhenSwitchedOff)
{
    auto port = std::make_shared<TestKnxPort>();
    port->open();
    port->setProperty(keys::KNX_AUTO_REINITIALIZE_AFTER_RESET, false);
    test::SignalRecorder recorder(*port);
    const unsigned writes = port->interfaceObjects().writeCount();
    port->inject({0xF0});
    EXPECT_TRUE(recorder.waitForEvent(KnxPort::EVENT_LOCAL_DEVICE_RESET, WAIT_MS));
    EXPECT_TRUE(port->waitUntilDelivered(WAIT_MS));
    EXPECT_EQ(writes, port->interfaceObjects().writeCount());
    port->close();
}

} // namespace
} // namespace access
} // namespace lumora
