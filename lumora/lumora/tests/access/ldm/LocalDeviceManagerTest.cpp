/*
 * Drives the local device manager against a TestKnxPort, which records the frames sent to it and
 * lets a test read back the interface properties written. The manager tests share one order: build
 * the port, build the manager on its raw pointer, choose a protocol, call an operation, then look
 * at the result, the sent frames or the captured log. The last two tests leave the manager aside
 * and check how waitForKnxPacket takes packets from a receive queue through a TelegramMatcher.
 */
#include "access/core/AccessException.h"
#include "access/ldm/LocalDeviceManager.h"
#include "access/ldm/TelegramMatcher.h"
#include "connector/ScopedQueueConnectorRxQueue.h"
#include "knx/cemi/Frame.h"
#include "support/Eventually.h"
#include "support/LogCapture.h"
#include "support/TestKnxPort.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>

namespace lumora {
namespace access {
namespace {

using test::TestKnxPort;

TEST(LocalDeviceManagerTest, refusesEveryOperationBeforeAProtocolIsSet)
{
    // The manager gets a raw pointer only, so the shared pointer has to outlive it; declaring the
    // port first ensures that, since locals are destroyed in reverse order.
    auto port = std::make_shared<TestKnxPort>();
    LocalDeviceManager manager(port.get());
    test::LogCapture log("knx.access.LocalDeviceManager");
    try
    {
        manager.readMaskVersion();
        FAIL() << "read without protocol";
    }
    catch (ProtocolNotSetException& e)
    {
        EXPECT_EQ(0x1025, e.code());
        EXPECT_EQ("Set a valid protocol, before call the local device manager.", e.message());
    }
    // The call is logged even though it is refused, and the refusal comes before any frame is
    // sent.
    EXPECT_EQ(1u, log.count("readMaskVersion"));
    EXPECT_TRUE(port->sentFrames().empty());
}

TEST(LocalDeviceManagerTest, protocolNoneOrAnInvalidOneRemovesTheImplementation)
{
    auto port = std::make_shared<TestKnxPort>();
    LocalDeviceManager manager(port.get());
    manager.setProtocol(4);
    // A successful read first, so that the exception after setProtocol(16) can only come from the
    // implementation being removed.
    EXPECT_EQ(0x07B0, manager.readMaskVersion());
    manager.setProtocol(16);
    EXPECT_THROW(manager.readMaskVersion(), ProtocolNotSetException);
    // An implementation is put back before the invalid value is tried. Without this step the final
    // check would pass even if setProtocol(3) left the manager as it was.
    manager.setProtocol(4);
    test::LogCapture log("knx.access.LocalDeviceManager");
    try
    {
        manager.setProtocol(3);
        FAIL() << "protocol 3 accepted";
    }
    catch (UnsupportedProtocolException& e)
    {
        EXPECT_EQ(", protocol (3)", e.message());
    }
    EXPECT_EQ(Poco::Message::PRIO_CRITICAL, log.priorityOf("setProtocol, invalid protocol (3)"));
    EXPECT_THROW(manager.readMaskVersion(), ProtocolNotSetException);
}

TEST(LocalDeviceManagerTest, logsEachOperationWithItsArguments)
{
    auto port = std::make_shared<TestKnxPort>();
    LocalDeviceManager manager(port.get());
    manager.setProtocol(4);
    test::LogCapture log("knx.access.LocalDeviceManager");
    EXPECT_EQ(2u, manager.writeLayer(2));
    manager.writeIndividualAddress(0x1203);
    // An empty address fails the write, yet the log entry is still made, with nothing between its
    // parentheses.
    EXPECT_THROW(manager.writeRfDomainAddress({}), WriteLocalDeviceMgmtException);
    EXPECT_EQ(1u, log.count("writeLayer (2 = Busmon)"));
    EXPECT_EQ(1u, log.count("writeIndividualAddress (0x1203)"));
    EXPECT_EQ(1u, log.count("writeRfDomainAddress ()"));
}

TEST(LocalDeviceManagerTest, emiImplementationsGiveTheStandardApduLengthWithoutATelegram)
{
    auto port = std::make_shared<TestKnxPort>();
    LocalDeviceManager manager(port.get());
    for (uint32_t protocol : {1u, 2u})
    {
        manager.setProtocol(protocol);
        EXPECT_EQ(15, manager.readMaxApduLength());
    }
    // Checked once after both rounds, so neither the protocol changes nor the reads may have sent
    // a frame.
    EXPECT_TRUE(port->sentFrames().empty());
}

TEST(LocalDeviceManagerTest, replacingTheProtocolLetsARunningCallEnd)
{
    auto port = std::make_shared<TestKnxPort>();
    LocalDeviceManager manager(port.get());
    manager.setProtocol(4);
    // The interface holds the first property write until the test lets it
    // go, so that the protocol changes while the call is inside its
    // implementation; the call then writes the second byte and reads back.
    // Protocol none, then EMI1: a cEMI implementation freed under the call
    // would leave its memory to the EMI1 one, and the call would read back
    // in EMI1.
    auto inside = std::make_shared<test::Gate>();
    auto release = std::make_shared<test::Gate>();
    // The lambda holds both gates by value, so they stay alive for as long as the port keeps the
    // rule.
    port->addRule(test::messageCodeIs(0xF6),
        [inside, release](const test::Bytes&) {
            inside->open();
            release->wait();
            return std::vector<test::Bytes>{};
        },
        1);
    // std::launch::async is required: a deferred call would first run in write.get(), and nobody
    // would ever open the inside gate.
    std::future<void> write = std::async(std::launch::async, [&manager] { manager.writeIndividualAddress(0x1203); });
    // Waits until the write has reached the rule; otherwise the protocol could change before the
    // call has picked its implementation. Both setProtocol calls must then return while the write
    // is still blocked, because release opens only after them.
    ASSERT_TRUE(inside->wait());
    manager.setProtocol(16);
    manager.setProtocol(1);
    release->open();
    EXPECT_NO_THROW(write.get()) << "the call ends on the implementation it started with";
    // The address 0x1203 is split over two properties of object 0: the high byte 0x12 goes to 57,
    // the low byte 0x03 to 58.
    EXPECT_EQ((test::Bytes{0x12}), port->interfaceProperty(0, 57));
    EXPECT_EQ((test::Bytes{0x03}), port->interfaceProperty(0, 58));
    // Counted after the write has ended, so an unchanged number shows that the read of the APDU
    // length sent nothing.
    const std::size_t sent = port->sentFrames().size();
    EXPECT_EQ(15, manager.readMaxApduLength()) << "later calls speak EMI1";
    EXPECT_EQ(sent, port->sentFrames().size());
}

TEST(TelegramWaitTest, quietQueueEndsAfterOneTimeout)
{
    auto port = std::make_shared<TestKnxPort>();
    connector::ScopedQueueConnectorRxQueue queue(*port);
    knx::cemi::L_Data_Con confirmation;
    // Bounded: a wait that went on after its timeout fails here instead of hanging the run.
    auto waiting = std::async(std::launch::async,
        [&] { return waitForKnxPacket(TelegramMatcher(queue, {&confirmation}), 50); });
    ASSERT_EQ(std::future_status::ready, waiting.wait_for(std::chrono::milliseconds(test::EVENTUALLY_WAIT_MS)));
    // get() rethrows in this thread the exception that ended the wait in the other one.
    EXPECT_THROW(waiting.get(), Poco::TimeoutException);
}

TEST(TelegramWaitTest, skipsPacketsNoTemplateAccepts)
{
    auto port = std::make_shared<TestKnxPort>();
    connector::ScopedQueueConnectorRxQueue queue(*port);
    // The indication goes in ahead of the confirmation, so a wait that simply returned the first
    // packet would fail the comparison below.
    const test::Bytes indication = test::cemi::lData(0x29, 0x1101, 0x0901, true, {0x00, 0x81});
    const test::Bytes confirmation = test::cemi::confirmationOf(test::cemi::groupWrite(0x11FF, 0x0901, 1));
    port->inject(indication);
    port->inject(confirmation);
    knx::cemi::L_Data_Con awaited;
    EXPECT_EQ(confirmation, waitForKnxPacket(TelegramMatcher(queue, {&awaited}), 2000)->getBuffer());
    // Accepting a packet also fills the template: awaited was default-constructed, so the
    // destination 0x0901 (1/1/1) comes from the confirmation.
    EXPECT_EQ(0x0901, awaited.getDestination());
}

} // namespace
} // namespace access
} // namespace lumora
