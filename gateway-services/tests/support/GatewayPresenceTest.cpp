// The simulated gateway kept on knxd's bus by the loop of the simulator
// program, inside a network namespace made by the test: its loop turns
// while the watch waits for the server, and it joins again after a restart
// in which another client took its channel before the tunnel's first check.

#include "support/GatewayPresence.h"

#include "ravo2/BusMonitorConstants.h"
#include "ravo2/GatewayProperties.h"
#include "support/CemiTelegrams.h"
#include "support/Eventually.h"
#include "support/KnxdBusWatch.h"
#include "support/KnxdServer.h"
#include "support/RawTunnelClient.h"
#include "support/TunnelGateway.h"
#include "support/TunnelledTestPort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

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

/// The gateway's bus monitor switched on as a session does (remote mode
/// first), by frames handed to the simulator itself: its reports go out then.
void switchTheBusMonitorOn(GatewaySimulator& gateway)
{
    namespace cemi = lumora::test::cemi;
    using namespace ravo2::command;
    for (const auto& command : {std::make_pair(REMOTE_MODE, ENTER), std::make_pair(BUS_MONITOR, ON)})
        gateway.receive(cemi::lData(cemi::L_DATA_IND, 0x11FE, gateway.address(), false,
            cemi::apdu(0x00, 0x2C7,
                {ravo2::property::OBJECT_INDEX, ravo2::property::REMOTE_COMMAND, command.first, command.second, 0, 0,
                    0})));
    ASSERT_TRUE(gateway.status().busMonitor);
}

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
// first check of the tunnel: the gateway finds its tunnel taken (not the
// server gone, which a check during the restart would find) and joins again.
TEST_F(GatewayPresenceTest, joinsAgainWhenTheChannelWasTakenBeforeTheFirstCheck)
{
    std::mutex linesMutex;
    std::vector<std::string> lines;
    GatewayPresence presence(knxd().serverAddress(), knxd().port(), [&](const std::string& line, bool) {
        std::lock_guard<std::mutex> lock(linesMutex);
        lines.push_back(line);
    });
    _knxd.reset();
    _knxd.reset(new lumora::test::KnxdServer(netns()));
    TunnelledTestPort tool(knxd().serverAddress(), knxd().port());
    ASSERT_EQ(0x11F0, tool.address()) << "the tool took the gateway's channel and address";
    ASSERT_EQ(0u, presence.checks()) << "the watch checked the tunnel before the tool took its channel";
    bool joinedAgain = false;
    {
        RunningLoop loop(presence);
        joinedAgain = lumora::test::eventually([&] { return presence.joins() == 2; });
    }
    EXPECT_TRUE(joinedAgain);
    std::lock_guard<std::mutex> lock(linesMutex);
    const auto told = [&](const std::string& line) { return std::count(lines.begin(), lines.end(), line); };
    EXPECT_EQ(1, told("The server that held the tunnel was replaced, leaving the tunnel"))
        << ::testing::PrintToString(lines);
    EXPECT_EQ(0, told("The server went, leaving its tunnel")) << ::testing::PrintToString(lines);
}

// knxd restarts at once after the gateway joined it, and another client
// takes the gateway's channel. Before the watch has said anything, the
// gateway sends a report (as the simulator's loop does while the bus monitor
// is on) and the presence goes (the program ends), with its tunnel. The
// client then sends its first request: before its acknowledgement nothing
// reached it, and its request went onto the bus (knxd confirms it) rather
// than being taken for a repetition of the gateway's, on a tunnel that no
// goodbye ended.
TEST_F(GatewayPresenceTest, sendsNothingThatReachesTheChannelsNewHolder)
{
    auto presence = std::make_unique<GatewayPresence>(knxd().serverAddress(), knxd().port());
    ASSERT_TRUE(presence->gateway());
    ASSERT_NO_FATAL_FAILURE(switchTheBusMonitorOn(presence->gateway()->gateway()));
    const uint8_t channel = presence->gateway()->channel();
    _knxd.reset();
    _knxd.reset(new lumora::test::KnxdServer(netns()));
    lumora::test::KnxdBusWatch bus(knxd().directory() + "/knx.sock");
    RawTunnelClient other(knxd().serverAddress(), knxd().port());
    ASSERT_EQ(channel, other.channel()) << "the new server hands out the gateway's channel again";

    ASSERT_TRUE(presence->gateway()) << "the old tunnel looks connected until the watch's verdict";
    EXPECT_TRUE(presence->gateway()->gateway().report(
        BusMonitorConstants::ENO_UP, {0x08, 0x00, 0x00, 0x00, 0xD5, 0x30, 0x01, 0x82, 0x3A, 0x10}));
    presence.reset();
    const RawTunnelClient::Exchange exchange = other.firstGroupWrite();
    EXPECT_EQ(std::vector<Bytes>{}, exchange.before) << "datagrams before the acknowledgement of the client's request";
    const Bytes& datagram = exchange.acknowledgement;
    ASSERT_EQ(10u, datagram.size()) << "no acknowledgement";
    EXPECT_EQ((Bytes{0x04, channel, 0x00, 0x00}), Bytes(datagram.begin() + 6, datagram.end()));
    const Bytes& confirmation = exchange.confirmation;
    ASSERT_GE(confirmation.size(), 11u) << "no confirmation of the client's request";
    EXPECT_EQ(0x2E, confirmation[10]) << "L_Data.con";
    // The bus carried the client's group write, and nothing of the gateway.
    std::vector<lumora::test::KnxdBusWatch::Telegram> telegrams;
    EXPECT_TRUE(lumora::test::eventually([&] {
        telegrams = bus.telegrams();
        return std::any_of(telegrams.begin(), telegrams.end(), [](const auto& telegram) { return telegram.group; });
    })) << "the client's group write did not reach the bus";
    std::vector<uint16_t> individual;
    for (const auto& telegram : telegrams)
        if (!telegram.group)
            individual.push_back(telegram.destination);
    EXPECT_EQ(std::vector<uint16_t>{}, individual) << "telegrams to individual addresses on the bus";
}

} // namespace
} // namespace test
} // namespace ravo2
