/*
 * Checks how a port and its protocol stack work together. A received packet must reach the port's
 * own receivers before it climbs the stack, which a probe in the lowest layer observes from
 * inside. The other tests cover the KNX port's defaults and the lifetime of port and stack.
 */
#include "access/core/KnxPacket.h"
#include "access/core/PortKeys.h"
#include "connector/ScopedQueueConnectorRxQueue.h"
#include "stack/KnxLayer.h"
#include "stack/KnxStack.h"
#include "support/TestKnxPort.h"

#include <gtest/gtest.h>


namespace lumora {
namespace access {
namespace {

const int WAIT_MS = 2000;

// A bottom layer that looks into the port's scoped queue when a packet arrives.
class ProbeLayer : public stack::KnxLayer
{
public:
    ProbeLayer(stack::AbstractStack* stack, connector::ScopedQueueConnectorRxQueue& portQueue) :
        stack::KnxLayer(1, stack),
        _portQueue(portQueue)
    {
    }

    // A wait of 0 means the packet must already be queued; one delivered to the port's receivers
    // after the stack would leave the flag false. Passing it on to the base class is what lets it
    // reach the stack's queue.
    void receive(connector::Packet::Ptr packet) override
    {
        seenByPortFirst = _portQueue.receive(0) == packet;
        stack::KnxLayer::receive(packet);
    }

    bool seenByPortFirst = false;

private:
    connector::ScopedQueueConnectorRxQueue& _portQueue;
};

TEST(AccessPortTest, portReceiversSeeAPacketBeforeTheStack)
{
    auto port = std::make_shared<test::TestKnxPort>();
    connector::ScopedQueueConnectorRxQueue portQueue(*port);
    connector::ScopedQueueConnectorRxQueue stackQueue(*port->getStack());
    auto probe = std::make_unique<ProbeLayer>(port->getStack().get(), portQueue);
    // Taken before the move, since the stack owns the probe afterwards.
    ProbeLayer* pProbe = probe.get();
    port->getStack()->replaceLayer(1, std::move(probe));
    auto packet = std::make_shared<KnxPacket>(test::cemi::lData(0x29, 0x1101, 0x0901, true, {0x00, 0x81}));
    port->notifyRx(packet);
    EXPECT_TRUE(pProbe->seenByPortFirst);
    EXPECT_EQ(packet, stackQueue.receive(WAIT_MS));
}

TEST(KnxPortTest, constructionCreatesKnxStackAndDefaults)
{
    auto port = std::make_shared<test::TestKnxPort>();
    ASSERT_TRUE(port->getKnxStack());
    EXPECT_EQ(port->getStack(), port->getKnxStack());
    EXPECT_FALSE(port->isLazyConfirm());
    EXPECT_EQ("", port->getPropertyString(keys::KNX_KEYRING_ID));
    port->setProperty(keys::KNX_LAZY_CONFIRM, true);
    EXPECT_TRUE(port->isLazyConfirm());
    // Removing the key does not bring back the default: reading it then throws.
    port->removeProperty(keys::KNX_LAZY_CONFIRM);
    EXPECT_THROW(port->isLazyConfirm(), Poco::NotFoundException);
}

TEST(KnxPortTest, stackLivesOnWhileSharedButPortDiesWithItsOwner)
{
    std::weak_ptr<stack::AbstractStack> stack;
    {
        auto port = std::make_shared<test::TestKnxPort>();
        stack = port->getStack();
        EXPECT_FALSE(stack.expired());
    }
    // The port was the last owner; a reference cycle between port and stack would keep the stack
    // alive here.
    EXPECT_TRUE(stack.expired());
}

} // namespace
} // namespace access
} // namespace lumora
