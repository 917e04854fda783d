#include "access/core/AccessException.h"
#include "access/ldm/LocalDeviceManager.h"
#include "access/ldm/TelegramMatcher.h"
#include "connector/ScopedQueueConnectorRxQueue.h"
#include "knx/cemi/Frame.h"
#include "support/LogCapture.h"
#include "support/TestKnxPort.h"

#include <gtest/gtest.h>

#include <chrono>

namespace lumora {
namespace access {
namespace {

using test::TestKnxPort;

TEST(LocalDeviceManagerTest, refusesEveryOperationBeforeAProtocolIsSet)
{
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
    EXPECT_EQ(1u, log.count("readMaskVersion"));
    EXPECT_TRUE(port->sentFrames().empty());
}

TEST(LocalDeviceManagerTest, protocolNoneOrAnInvalidOneRemovesTheImplementation)
{
    auto port = std::make_shared<TestKnxPort>();
    LocalDeviceManager manager(port.get());
    manager.setProtocol(4);
    EXPECT_EQ(0x07B0, manager.readMaskVersion());
    manager.setProtocol(16);
    EXPECT_THROW(manager.readMaskVersion(), ProtocolNotSetException);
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
    EXPECT_TRUE(port->sentFrames().empty());
}

TEST(TelegramWaitTest, quietQueueEndsAfterOneTimeout)
{
    auto port = std::make_shared<TestKnxPort>();
    connector::ScopedQueueConnectorRxQueue queue(*port);
    knx::cemi::L_Data_Con confirmation;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_THROW(waitForKnxPacket(TelegramMatcher(queue, {&confirmation}), 50), Poco::TimeoutException);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST(TelegramWaitTest, skipsPacketsNoTemplateAccepts)
{
    auto port = std::make_shared<TestKnxPort>();
    connector::ScopedQueueConnectorRxQueue queue(*port);
    const test::Bytes indication = test::cemi::lData(0x29, 0x1101, 0x0901, true, {0x00, 0x81});
    const test::Bytes confirmation = test::cemi::confirmationOf(test::cemi::groupWrite(0x11FF, 0x0901, 1));
    port->inject(indication);
    port->inject(confirmation);
    knx::cemi::L_Data_Con awaited;
    EXPECT_EQ(confirmation, waitForKnxPacket(TelegramMatcher(queue, {&awaited}), 2000)->getBuffer());
    EXPECT_EQ(0x0901, awaited.getDestination());
}

} // namespace
} // namespace access
} // namespace lumora
