/*
 * Runs ConfigurationTransfer without a session around it, first with a getter that returns no
 * port, then on the port of a simulated gateway. Reads fill model 0, the image of the gateway;
 * writes send what differs in model 1, the reference, and bring model 0 into line with it. The
 * tests check both ends of that path: the requests the simulator logged and the state it holds
 * afterwards.
 */
#include "gateway/ConfigurationTransfer.h"

#include "support/RemoteSessionBench.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

using ravo2::test::Bytes;
using solvane::test::describeRequests;
using solvane::test::errorOf;
using solvane::test::RemoteSessionBench;
using Texts = std::vector<std::string>;

const char* const NOT_OPEN = "The Remote Connection is not open";

TEST(ConfigurationTransferTest, withoutAPortTheReadsDoNothingAndTheServicesSayTheConnectionIsNotOpen)
{
    ConfigurationTransfer transfer([] { return lumora::services::ServicePort::Ptr(); });
    transfer.readDeviceInfo(true);
    transfer.readConfiguration();
    transfer.readValues(true);
    EXPECT_EQ(0u, transfer.appId());
    EXPECT_EQ(0u, transfer.channelCount());

    // With a reference installed, the two writes still fail on the missing port instead of
    // returning quietly.
    transfer.setModel(std::make_shared<DeviceModel>(), 1);
    EXPECT_EQ(NOT_OPEN, errorOf([&] { transfer.readChannel(0); }));
    EXPECT_EQ(NOT_OPEN, errorOf([&] { transfer.readDeviceNameProperty(); }));
    EXPECT_EQ(NOT_OPEN, errorOf([&] { transfer.writeChannelLinks(); }));
    EXPECT_EQ(NOT_OPEN, errorOf([&] { transfer.writeSecureDevices(); }));
}

// The transfer reads and writes on the session's port by itself: it sends
// no remote command (those are the session's), so outside remote mode the
// gateway sees only property traffic.
TEST(ConfigurationTransferTest, onTheSessionsPortItReadsAndWritesWithoutAnyRemoteCommand)
{
    RemoteSessionBench bench;
    ConfigurationTransfer transfer([&bench] { return bench.remote().servicePort(); });
    transfer.setIndividualAddress(bench.remote().individualAddress());

    transfer.readConfiguration();
    transfer.readValues(true);
    ASSERT_EQ(bench.gateway().state().channels.size(), transfer.channelCount());
    EXPECT_EQ(bench.gateway().state().channels[0].links, transfer.channelLinks(0));
    const Texts reads = describeRequests(bench.gateway().requests());
    EXPECT_FALSE(reads.empty());
    // rfind with position 0 matches only at the start of the text, so this tests for the prefix of
    // a command to property 155.
    EXPECT_TRUE(std::none_of(reads.begin(), reads.end(), [](const std::string& request) {
        return request.rfind("C 155 ", 0) == 0;
    })) << ::testing::PrintToString(reads);

    auto reference = std::make_shared<DeviceModel>();
    // assign copies contents, so a later edit of the reference leaves model 0 as it was and shows
    // up as a difference.
    reference->assign(transfer.model(0));
    transfer.setModel(reference, 1);
    EXPECT_FALSE(transfer.isModified());
    const Bytes link = {0x01, 0x82, 0x3A, 0x77};
    reference->channel(0)->setLink(1, link);
    EXPECT_TRUE(transfer.isLinkModified(0, 1));
    bench.gateway().clearRequests();
    transfer.writeChannelLinks();

    // Only slot 1 changed, yet the channel's four slots are written. Elements count from 1, so
    // slot 1 is the request 1@2.
    EXPECT_EQ((Texts{"W 6/101 1@1", "W 6/101 1@2", "W 6/101 1@3", "W 6/101 1@4"}),
        describeRequests(bench.gateway().requests()));
    EXPECT_EQ(link, bench.gateway().state().channels[0].links[1]);
    EXPECT_FALSE(transfer.isModified());
    EXPECT_FALSE(bench.gateway().status().remoteMode);
}

TEST(ConfigurationTransferTest, onlyAnotherReferenceModelIsAChange)
{
    ConfigurationTransfer transfer([] { return lumora::services::ServicePort::Ptr(); });
    int changes = 0;
    transfer.referenceModelChanged.connect([&changes] { ++changes; });
    const auto reference = std::make_shared<DeviceModel>();
    transfer.setModel(reference, 1);
    transfer.setModel(reference, 1);
    // Index 0 is the remote image; replacing it is no change of the reference.
    transfer.setModel(std::make_shared<DeviceModel>(), 0);
    EXPECT_EQ(1, changes);
    EXPECT_EQ(reference, transfer.model(1));
    // Null differs from the pointer held, so removing the reference counts as a change too.
    transfer.setModel(nullptr, 1);
    EXPECT_EQ(2, changes);
    EXPECT_EQ(nullptr, transfer.model(2));
}

} // namespace
