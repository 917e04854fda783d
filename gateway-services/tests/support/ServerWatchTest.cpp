// The watch that tells the simulated gateway what became of its tunnel at
// knxd, inside a network namespace made by the test: knxd kept, ended, or
// restarted at once (the quickest restart there is), with or without a
// client that joined the new server first and so took the tunnel's channel.

#include "support/ServerWatch.h"

#include "support/KnxdServer.h"
#include "support/TunnelGateway.h"
#include "support/TunnelledTestPort.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

namespace ravo2 {
namespace test {
namespace {

struct WatchCase
{
    const char* name;
    bool serverEnds;
    bool serverStartsAgain;
    bool anotherClientJoins;
    ServerWatch::Verdict verdict;
};

void PrintTo(const WatchCase& watchCase, std::ostream* os)
{
    *os << watchCase.name;
}

class ServerWatchTest : public lumora::test::KnxdTest, public ::testing::WithParamInterface<WatchCase>
{
};

TEST_P(ServerWatchTest, tellsWhatBecameOfTheTunnel)
{
    const WatchCase& watchCase = GetParam();
    TunnelGateway gateway(knxd().serverAddress(), knxd().port());
    ServerWatch watch(knxd().serverAddress(), knxd().port());
    ASSERT_EQ(ServerWatch::TUNNEL_HELD, watch.check(gateway)) << "the tunnel just made";

    if (watchCase.serverEnds)
        _knxd.reset();
    if (watchCase.serverStartsAgain)
        _knxd.reset(new lumora::test::KnxdServer(netns()));
    std::unique_ptr<TunnelledTestPort> other;
    if (watchCase.anotherClientJoins)
    {
        other.reset(new TunnelledTestPort(knxd().serverAddress(), knxd().port()));
        ASSERT_EQ(gateway.address(), other->address()) << "the new server hands out the gateway's address again";
    }

    EXPECT_EQ(watchCase.verdict, watch.check(gateway));
    if (watchCase.serverEnds)
        gateway.abandon();  // a goodbye would end the other client's tunnel
}

INSTANTIATE_TEST_SUITE_P(Server, ServerWatchTest,
    ::testing::Values(WatchCase{"keepsTheTunnel", false, false, false, ServerWatch::TUNNEL_HELD},
        WatchCase{"ended", true, false, false, ServerWatch::SERVER_GONE},
        WatchCase{"restartedAndGaveTheChannelToAnotherClient", true, true, true, ServerWatch::TUNNEL_LOST},
        WatchCase{"restartedWithoutTheChannel", true, true, false, ServerWatch::TUNNEL_LOST}),
    [](const ::testing::TestParamInfo<WatchCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace test
} // namespace ravo2
