// The remote session end to end: the session on a KNXnet/IP tunnelling port
// made by the port factory, knxd in a network namespace made by the test,
// and the simulated gateway as another tunnel client of knxd.

#include "gateway/LinkFile.h"
#include "gateway/RemoteControl.h"

#include "support/KnxdServer.h"
#include "support/RemoteSessionBench.h"
#include "support/TunnelGateway.h"

#include "access/ip/tunneling/TunnelingPort.h"
#include "services/ServicesException.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using ravo2::test::Bytes;
using ravo2::test::GatewayFault;
using solvane::test::describeRequests;
using Texts = std::vector<std::string>;

const Bytes NEW_LINK = {0x05, 0x12, 0x34, 0x56};

class RemoteSessionKnxdTest : public lumora::test::KnxdTest
{
protected:
    void SetUp() override
    {
        KnxdTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        gateway.reset(new ravo2::test::TunnelGateway(knxd().serverAddress(), knxd().port()));
        port = knxd().tunnelingPort();
        ASSERT_TRUE(port);
    }

    void TearDown() override
    {
        remote.reset();
        if (port)
            port->close();
        port.reset();
        gateway.reset();
        KnxdTest::TearDown();
    }

    // The session with the gateway over the port, as the link document
    // makes it (the restart wait shortened to twice the gateway's restart).
    void makeSession(int keepAliveMs)
    {
        remote.reset(new RemoteControl(nullptr, keepAliveMs));
        remote->setRestartWait(1000);
        remote->setIndividualAddress(gateway->address());
        // Bound before the port opens: binding puts the transport layer into
        // the port's stack, which must not happen while it delivers telegrams.
        remote->setServicePort(port);
        port->open();
    }

    // Links of the sensor and the actuator, channel security and secure
    // devices are the same in both models.
    void expectSameAsReference()
    {
        for (std::size_t channel : {0u, 1u})
            EXPECT_EQ(remote->model(1)->channel(channel)->links(), remote->model(0)->channel(channel)->links());
        EXPECT_FALSE(remote->isChannelKeyModified(3));
        EXPECT_FALSE(remote->isChannelRlcModified(3));
        EXPECT_FALSE(remote->secureDevicesDiffer());
    }

    Texts log() { return describeRequests(gateway->gateway().requests()); }

    std::unique_ptr<ravo2::test::TunnelGateway> gateway;
    std::shared_ptr<lumora::access::TunnelingPort> port;
    std::unique_ptr<RemoteControl> remote;
};

TEST_F(RemoteSessionKnxdTest, readSaveChangeALinkWriteBackAndReadAgain)
{
    makeSession(60000);
    remote->startSession();
    remote->readDeviceName(true);
    remote->readRemainingCycles(true);
    remote->readIdBase(false);
    remote->readChannelConfiguration(true);
    remote->readValues(true);

    // Saved and opened again as the reference model: the same configuration.
    lumora::test::TemporaryDirectory directory;
    const std::string path = directory.path() + "/gateway.dvsolvane2";
    ASSERT_TRUE(writeLinkFile(remote->model(0), path));
    auto loaded = std::make_shared<DeviceModel>();
    ASSERT_TRUE(readLinkFile(loaded, path));
    remote->setModel(loaded, 1);
    expectSameAsReference();
    EXPECT_TRUE(remote->isLinkModified(3, 0)) << "a control channel's links are not saved";

    // One new link on the actuator (two slots): only that channel is written.
    loaded->channel(1)->setLink(0, NEW_LINK);
    gateway->gateway().clearRequests();
    remote->writeSecureDevices();
    remote->writeChannelLinks();
    remote->writeChannelSecurity();
    remote->restartDevice();
    EXPECT_EQ((Texts{"W 6/102 1@1", "W 6/102 1@2", "W 6/102 1@3", "W 6/102 1@4",  // four values, two slots
                  "Restart", "C 155 0,1", "C 155 225,1",                         // back in remote mode
                  "S 156 0,0", "S 156 1,0", "S 156 1,1", "S 156 1,2", "S 156 2,0", "S 156 2,1", "S 156 2,2"}),
        log());
    EXPECT_EQ(NEW_LINK, gateway->gateway().state().channels[1].links[0]);

    gateway->gateway().clearRequests();
    remote->readValues(true);
    EXPECT_EQ((Texts{"S 156 0,0", "S 156 1,0", "S 156 1,1", "S 156 1,2", "S 156 2,0", "S 156 2,1", "S 156 2,2",
                  "R 6/101 2@1", "R 6/101 2@3", "R 6/102 2@1", "R 6/104 1@1", "S 157 4,0", "S 157 4,1"}),
        log());
    expectSameAsReference();
    EXPECT_EQ(NEW_LINK, remote->model(0)->channel(1)->link(0));
    for (const auto& request : gateway->gateway().requests())
        EXPECT_EQ(gateway->address() + 1, request.from) << "knxd's next tunnel address is the session's";

    remote->stopSession();
    EXPECT_FALSE(gateway->gateway().status().remoteMode);
}

TEST_F(RemoteSessionKnxdTest, remoteCommandsAndALearnedLinkTravelThroughKnxd)
{
    using Commands = std::vector<std::pair<uint8_t, uint8_t>>;
    makeSession(60000);
    solvane::test::CrossThreadSpy<> learned(remote.get(), &RemoteControl::learnOk);
    remote->startSession();
    remote->readChannelConfiguration(true);
    remote->selectChannel(1);
    remote->enterLearnModeAdd();
    ASSERT_TRUE(gateway->gateway().teachIn(NEW_LINK));
    ASSERT_TRUE(learned.waitForCount(1, 5000)) << "the gateway's learn response comes back through knxd";
    EXPECT_FALSE(remote->isLearnMode());
    remote->readChannelLinks(1, true);
    EXPECT_EQ(NEW_LINK, remote->model(0)->channel(1)->link(0));
    remote->stopSession();
    EXPECT_EQ((Commands{{0, 1}, {225, 1}, {1, 2}, {2, 0}, {225, 0}, {0, 0}}), gateway->gateway().remoteCommands());
}

TEST_F(RemoteSessionKnxdTest, aGatewayThatStopsAnsweringEndsTheSession)
{
    makeSession(300);
    solvane::test::CrossThreadSpy<> terminated(remote.get(), &RemoteControl::terminated);
    QSignalSpy disconnected(remote.get(), &RemoteControl::disconnected);
    remote->startSession();
    remote->readChannelConfiguration(true);

    GatewayFault silence;
    silence.kind = GatewayFault::NO_ANSWER;
    silence.times = -1;
    for (uint8_t property : {uint8_t(155), uint8_t(101)})
    {
        silence.propertyId = property;
        gateway->gateway().injectFault(silence);
    }
    EXPECT_THROW(remote->readChannelLinks(0, true), lumora::services::NoResponseFromDeviceException);
    ASSERT_TRUE(terminated.waitForCount(1, 20000)) << "the keep-alive fails";

    // What the link document does on terminated(): stop, which completes
    // although the gateway does not answer.
    remote->stopSession();
    EXPECT_FALSE(remote->isRemoteMode());
    EXPECT_EQ(1, disconnected.count());
}

} // namespace
