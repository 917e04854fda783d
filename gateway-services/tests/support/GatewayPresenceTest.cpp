// The simulated gateway kept on knxd's bus by the loop of the simulator
// program, inside a network namespace made by the test: its loop turns
// while the watch waits for the server, and it joins again after a restart
// in which another client took its channel before the tunnel's first check.

#include "support/GatewayPresence.h"

#include "support/Eventually.h"
#include "support/KnxdServer.h"
#include "support/TunnelledTestPort.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <thread>

namespace ravo2 {
namespace test {
namespace {

/// The presence's loop on a thread of its own (which shares the test
/// thread's network namespace), stopped and joined on leaving.
class RunningLoop
{
public:
    explicit RunningLoop(GatewayPresence& presence) :
        _thread([this, &presence] { presence.run(std::chrono::milliseconds(0), _stop); })
    {
    }
    ~RunningLoop()
    {
        _stop = true;
        _thread.join();
    }

private:
    std::atomic<bool> _stop{false};
    std::thread _thread;
};

/// knxd stopped (SIGSTOP) while the object lives: it answers nothing, and
/// whatever waits for it waits until it goes on.
class FrozenServer
{
public:
    explicit FrozenServer(pid_t pid) : _pid(pid) { ::kill(_pid, SIGSTOP); }
    ~FrozenServer() { ::kill(_pid, SIGCONT); }

private:
    pid_t _pid;
};

class GatewayPresenceTest : public lumora::test::KnxdTest
{
};

// The server answers nothing, so that each check of the watch waits for its
// answer: while one check waits, the loop keeps turning.
TEST_F(GatewayPresenceTest, keepsTurningWhileACheckWaits)
{
    GatewayPresence presence(knxd().serverAddress(), knxd().port());
    bool turnedDuringACheck = false;
    {
        RunningLoop loop(presence);
        FrozenServer frozen(knxd().pid());
        // One check under way across two readings (no other began) and the
        // loop's turns between them.
        uint64_t check = 0;
        uint64_t turns = 0;
        turnedDuringACheck = lumora::test::eventually([&] {
            const uint64_t begun = presence.checks();
            const bool waiting = presence.checking();
            const uint64_t turned = presence.turns();
            const bool progressed = waiting && check == begun && turned > turns;
            check = waiting ? begun : 0;
            turns = turned;
            return progressed;
        });
    }
    EXPECT_TRUE(turnedDuringACheck) << presence.checks() << " checks, " << presence.turns() << " turns";
}

// knxd restarts at once after the gateway joined it, and a tool joins the
// new server first, taking the gateway's channel, all before the watch's
// first check of the tunnel: the gateway joins again.
TEST_F(GatewayPresenceTest, joinsAgainWhenTheChannelWasTakenBeforeTheFirstCheck)
{
    GatewayPresence presence(knxd().serverAddress(), knxd().port());
    _knxd.reset();
    _knxd.reset(new lumora::test::KnxdServer(netns()));
    TunnelledTestPort tool(knxd().serverAddress(), knxd().port());
    ASSERT_EQ(0x11F0, tool.address()) << "the tool took the gateway's channel and address";
    bool joinedAgain = false;
    {
        RunningLoop loop(presence);
        joinedAgain = lumora::test::eventually([&] { return presence.joins() == 2; });
    }
    EXPECT_TRUE(joinedAgain);
}

} // namespace
} // namespace test
} // namespace ravo2
