// The simulated gateway itself: what later sessions rely on.

#include "support/GatewaySimulator.h"

#include "ravo2/GatewayProperties.h"
#include "services/device/FunctionPropertyCommand.h"
#include "services/device/FunctionPropertyStateRead.h"
#include "services/device/IndividualAddressProgModeReadSingle.h"
#include "services/device/PropertyValueRead.h"
#include "services/device/RestartDeviceType0.h"
#include "support/CemiTelegrams.h"
#include "support/Eventually.h"
#include "support/GatewayTestBench.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace ravo2 {
namespace test {
namespace {

namespace cemi = lumora::test::cemi;
using lumora::services::FunctionPropertyCommand;
using lumora::services::FunctionPropertyCommand_Out;

// GATEWAY is where the bench's gateway answers; TOOL is the sender in the test that builds its
// frames by hand.
constexpr uint16_t GATEWAY = GatewayTestBench::GATEWAY;
constexpr uint16_t TOOL = 0x11FF;

// Sends one remote command through a function property command service and
// returns the gateway's return code.
uint8_t remote(GatewayTestBench& bench, uint8_t command, uint8_t parameter)
{
    // A new service for each command, so no return code of an earlier command can be read by
    // mistake. The three zeros fill up the command's data after command and parameter.
    FunctionPropertyCommand service(bench.servicePort());
    bench.configure(service);
    service.command(GATEWAY, 6, property::REMOTE_COMMAND, {command, parameter, 0, 0, 0});
    return FunctionPropertyCommand_Out(service).getReturnCode();
}

// One row of the command table: the commands that bring a fresh gateway into the wanted state,
// then the command under test and the return code it must give.
struct CommandCase
{
    const char* name;
    std::vector<std::pair<uint8_t, uint8_t>> before;  // accepted commands first
    uint8_t command;
    uint8_t parameter;
    uint8_t returnCode;
};

// Found by GoogleTest through the argument's type, so a failure shows the case's name instead of
// its raw bytes.
void PrintTo(const CommandCase& commandCase, std::ostream* os)
{
    *os << commandCase.name;
}

class RemoteCommandTest : public ::testing::TestWithParam<CommandCase>
{
};

TEST_P(RemoteCommandTest, answersWithItsReturnCode)
{
    // Each case gets its own gateway, so remote mode, selection and cleared links do not carry
    // over to the next one.
    GatewayTestBench bench(lumora::test::ServiceRoute{false, false, "DirectIndividual"});
    // A refused preparation stops the case here. Otherwise an expected 0 could come from missing
    // remote mode instead of the command under test.
    for (const auto& command : GetParam().before)
        ASSERT_EQ(1, remote(bench, command.first, command.second));
    EXPECT_EQ(GetParam().returnCode, remote(bench, GetParam().command, GetParam().parameter));
}

// Command 0 with parameter 1 enters remote mode, which the commands other than 0 require.
const std::vector<std::pair<uint8_t, uint8_t>> REMOTE = {{0, 1}};

// Cases that select nothing work on the first channel, index 0, the initial selection. In the
// standard state it has two links and then two free slots, so sending slot 1 succeeds and slot 3,
// index 2, is refused.
INSTANTIATE_TEST_SUITE_P(Commands, RemoteCommandTest,
    ::testing::Values(CommandCase{"Enter", {}, 0, 1, 1}, CommandCase{"KeepAliveOutsideRemoteMode", {}, 0, 2, 0},
        CommandCase{"KeepAlive", REMOTE, 0, 2, 1}, CommandCase{"LeaveAlways", {}, 0, 0, 1},
        CommandCase{"SelectOutsideRemoteMode", {}, 1, 1, 0}, CommandCase{"SelectChannel4", REMOTE, 1, 4, 1},
        CommandCase{"SelectChannel5Of4", REMOTE, 1, 5, 0}, CommandCase{"LearnAdd", REMOTE, 2, 0, 1},
        CommandCase{"SendLinkOfSlot1", REMOTE, 2, 1, 1}, CommandCase{"SendFreeSlot3", REMOTE, 2, 3, 0},
        CommandCase{"LearnDelete", REMOTE, 3, 0, 1}, CommandCase{"ClearLinks", REMOTE, 4, 1, 1},
        CommandCase{"LeaveLearn", REMOTE, 5, 0, 1}, CommandCase{"BusMonitorOn", REMOTE, 225, 1, 1},
        CommandCase{"UnknownCommand", REMOTE, 9, 0, 0}),
    [](const ::testing::TestParamInfo<CommandCase>& info) { return std::string(info.param.name); });

TEST(GatewaySimulatorTest, remoteModeEndsWithoutKeepAlive)
{
    GatewayTestBench bench(lumora::test::ServiceRoute{false, false, "DirectIndividual"});
    const std::chrono::milliseconds watchdog(30000);
    bench.gateway().setWatchdog(watchdog);
    remote(bench, 0, 1);
    remote(bench, 225, 1);
    // The accepted keep-alive sets the deadline anew, 30 s from this moment, and that is the
    // deadline the clock is moved past below.
    EXPECT_EQ(1, remote(bench, 0, 2));
    EXPECT_TRUE(bench.gateway().status().remoteMode);
    // One millisecond more than the watchdog time goes past the deadline, whatever real time has
    // gone by since the keep-alive.
    bench.gateway().advanceClock(watchdog + std::chrono::milliseconds(1));
    const GatewayStatus status = bench.gateway().status();
    EXPECT_FALSE(status.remoteMode);
    EXPECT_FALSE(status.busMonitor);
    // Once remote mode has ended, a keep-alive is refused; only entering again would bring it
    // back.
    EXPECT_EQ(0, remote(bench, 0, 2));
    // The last pair is the refused keep-alive: commands are logged whatever their return code.
    const std::vector<std::pair<uint8_t, uint8_t>> sent = {{0, 1}, {225, 1}, {0, 2}, {0, 2}};
    EXPECT_EQ(sent, bench.gateway().remoteCommands());
    EXPECT_TRUE(bench.gateway().waitForRequests(4, 0));
    // The helper's timeout path. Every request above was answered before
    // remote returned, so none can still be on its way.
    EXPECT_FALSE(bench.gateway().waitForRequests(5, 10));
}

TEST(GatewaySimulatorTest, stateReadOfTheRemoteCommandProperty)
{
    GatewayTestBench bench(lumora::test::ServiceRoute{false, false, "DirectIndividual"});
    remote(bench, 0, 1);
    remote(bench, 1, 2);
    remote(bench, 2, 0);
    auto parent = bench.bench().parent();
    bench.configure(*parent);
    lumora::services::FunctionPropertyStateRead read(*parent);
    read.read(GATEWAY, 6, property::REMOTE_COMMAND, {0});
    // Remote mode on, learn add, bus monitor off, channel 2. The channel counts from 1 here,
    // although the status holds index 1.
    EXPECT_EQ((Bytes{1, GatewayStatus::LEARN_ADD, 0, 2}), lumora::services::FunctionPropertyStateRead_Out(read).getData());
}

// Learn add fills the first free slot of the selected channel and answers
// with a positive user message; without a free slot the answer is negative.
TEST(GatewaySimulatorTest, teachInAndOut)
{
    GatewayTestBench bench(lumora::test::ServiceRoute{false, false, "DirectIndividual"});
    const Bytes id = {0x05, 0x99, 0x88, 0x77};
    // No learn mode yet, so nothing is sent and the call returns false.
    EXPECT_FALSE(bench.gateway().teachIn(id));
    remote(bench, 0, 1);
    remote(bench, 1, 2);  // the actuator: two free slots
    remote(bench, 2, 0);
    ASSERT_TRUE(bench.gateway().teachIn(id));
    // One teach-in ends learn mode, which is why a learn command precedes each of the teach-ins
    // below.
    EXPECT_EQ(GatewayStatus::LEARN_OFF, bench.gateway().status().learn);
    // Channel 2 of the command is index 1 in the state, and the first free slot is the first one
    // searched.
    EXPECT_EQ(id, bench.gateway().state().channels[1].links[0]);
    remote(bench, 3, 0);
    ASSERT_TRUE(bench.gateway().teachIn(id));
    EXPECT_EQ(Bytes(4, 0xFF), bench.gateway().state().channels[1].links[0]);
    remote(bench, 1, 4);  // the control channel: no free slot after one teach-in
    remote(bench, 2, 0);
    ASSERT_TRUE(bench.gateway().teachIn(id));
    remote(bench, 2, 0);
    // Still true, because a negative response was sent. That no slot was left shows only in the
    // links, which keep the first id.
    ASSERT_TRUE(bench.gateway().teachIn({1, 2, 3, 4}));
    EXPECT_EQ((std::vector<Bytes>{id}), bench.gateway().state().channels[3].links);
}

TEST(GatewaySimulatorTest, restartMakesItSilentThenAsAfterBoot)
{
    GatewayTestBench bench(lumora::test::ServiceRoute{true, true, "KernelConnected"});
    // Far longer than the test takes, so that only advanceClock ends the silence.
    const std::chrono::milliseconds restartTime(600000);
    bench.gateway().setRestartTime(restartTime);
    remote(bench, 0, 1);
    remote(bench, 225, 1);
    lumora::services::RestartDeviceType0 restart(bench.servicePort());
    restart.setConnectionOriented(true);
    restart.restart(GATEWAY);
    // Polled, so the test does not depend on the gateway having handled the restart by the time
    // the service returns.
    ASSERT_TRUE(lumora::test::eventually([&] { return bench.gateway().status().restarts == 1; }));
    const GatewayStatus status = bench.gateway().status();
    EXPECT_FALSE(status.remoteMode);
    EXPECT_FALSE(status.busMonitor);

    lumora::services::PropertyValueRead read(bench.servicePort());
    // A short timeout, because this read is meant to run out; the read after the silence gets a
    // longer one.
    bench.configure(read, 150);
    // Connectionless, so the read needs no connection to a gateway that is silent.
    read.setConnectionOriented(false);
    EXPECT_THROW(read.read(GATEWAY, 6, property::DEVICE_CONFIGURATION, 1, 1), Poco::Exception);
    // The full restart time is enough: the real time since the restart comes on top of it.
    bench.gateway().advanceClock(restartTime);
    bench.configure(read, 3000);
    EXPECT_TRUE(read.read(GATEWAY, 6, property::DEVICE_CONFIGURATION, 1, 1));
    // The read that got no answer must still be in the log, marked as having arrived during the
    // silence.
    bool silentRequest = false;
    for (const GatewayRequest& request : bench.gateway().requests())
        silentRequest = silentRequest || request.silent;
    EXPECT_TRUE(silentRequest);
}

TEST(GatewaySimulatorTest, transportConnectionIsAcknowledgedAndNumbered)
{
    // Uses the simulator without a bench, so the test sees each reply frame and sets the sequence
    // numbers itself.
    GatewaySimulator gateway(GATEWAY);
    auto request = [](uint8_t tpci) {
        // A_PropertyValue_Read of object 6, property 51. In 0x10 0x01 the upper four bits are the
        // element count, 1, and the other twelve the start index, 1.
        return cemi::lData(cemi::L_DATA_REQ, TOOL, GATEWAY, false, cemi::apdu(tpci, 0x3D5, {6, 51, 0x10, 0x01}));
    };
    // Numbered data without a connection is answered with a disconnect.
    auto replies = gateway.receive(request(cemi::tDataConnected(0)));
    ASSERT_EQ(1u, replies.size());
    EXPECT_EQ(cemi::tDisconnect(), cemi::tpci(replies[0]));

    gateway.receive(cemi::lData(cemi::L_DATA_REQ, TOOL, GATEWAY, false, {cemi::tConnect()}));
    replies = gateway.receive(request(cemi::tDataConnected(0)));
    // The acknowledgement comes first, then the answer as numbered data of its own.
    ASSERT_EQ(2u, replies.size());
    EXPECT_EQ(cemi::tAck(0), cemi::tpci(replies[0]));
    // The low two bits of this byte already belong to the application code, so they are masked
    // out: 0x43 becomes 0x40, numbered data with sequence number 0.
    EXPECT_EQ(cemi::tDataConnected(0), cemi::tpci(replies[1]) & 0xFC);
    EXPECT_EQ(TOOL, cemi::destination(replies[1]));
    // A repetition is acknowledged again but not answered again.
    replies = gateway.receive(request(cemi::tDataConnected(0)));
    ASSERT_EQ(1u, replies.size());
    EXPECT_EQ(cemi::tAck(0), cemi::tpci(replies[0]));
    // The next number is taken as new data, and the answer carries 1, so the repetition above did
    // not advance the gateway's own numbering.
    replies = gateway.receive(request(cemi::tDataConnected(1)));
    ASSERT_EQ(2u, replies.size());
    EXPECT_EQ(cemi::tDataConnected(1), cemi::tpci(replies[1]) & 0xFC);
}

TEST(GatewaySimulatorTest, answersTheProgrammingModeRead)
{
    GatewayTestBench bench(lumora::test::ServiceRoute{false, false, "DirectIndividual"});
    // Programming mode is switched on directly in the state, as the gateway answers this broadcast
    // read only in that mode.
    bench.gateway().configure([](GatewayState& s) { s.programmingMode = true; });
    lumora::services::IndividualAddressProgModeReadSingle read(bench.servicePort());
    read.read(300);
    EXPECT_EQ(GATEWAY, lumora::services::IndividualAddressProgModeReadSingle_Out(read).getIndividualAddress());
}

// A held answer lets a test act while its side waits for the gateway: it
// goes out when released, or by itself once its bound has passed.
TEST(GatewaySimulatorTest, aHeldAnswerGoesOutWhenReleasedOrAfterItsBound)
{
    GatewayTestBench bench(lumora::test::ServiceRoute{false, false, "DirectIndividual"});
    GatewayFault hold;
    hold.kind = GatewayFault::HOLD;
    hold.propertyId = property::DEVICE_CONFIGURATION;
    // Longer than the reader's timeout of 30000, so the read can succeed only through releaseHeld
    // and not by the bound running out.
    hold.holdMs = 60000;
    bench.gateway().injectFault(hold);
    std::atomic<bool> answered{false};
    // The read blocks until its answer arrives, so it runs in a thread of its own while this one
    // looks at the gateway and releases the answer.
    std::thread reader([&] {
        lumora::services::PropertyValueRead read(bench.servicePort());
        bench.configure(read, 30000);
        answered = read.read(GATEWAY, 6, property::DEVICE_CONFIGURATION, 1, 1);
    });
    // Waits until the request has reached the gateway; only then does the check that nothing was
    // answered mean anything.
    ASSERT_TRUE(lumora::test::eventually([&] { return bench.gateway().holding(); }));
    EXPECT_FALSE(answered);
    bench.gateway().releaseHeld();
    reader.join();
    EXPECT_TRUE(answered);
    EXPECT_FALSE(bench.gateway().holding());

    hold.holdMs = 1;
    // The first fault applied to one request, the default of times, and is used up, so the hold is
    // injected again with the short bound.
    bench.gateway().injectFault(hold);
    lumora::services::PropertyValueRead read(bench.servicePort());
    bench.configure(read, 30000);
    EXPECT_TRUE(read.read(GATEWAY, 6, property::DEVICE_CONFIGURATION, 1, 1)) << "never released: out after its bound";
}

TEST(GatewaySimulatorTest, elementCountAtStartIndexZero)
{
    GatewayTestBench bench(lumora::test::ServiceRoute{false, false, "DirectIndividual"});
    lumora::services::PropertyValueRead read(bench.servicePort());
    bench.configure(read);
    // Count 1 at start index 0 asks for the number of elements instead of the name's text.
    read.read(GATEWAY, 6, property::DEVICE_NAME, 1, 0);
    // The count is two bytes, high byte first: 0, 30 is the full room for the name, 30 bytes.
    EXPECT_EQ((Bytes{0, 30}), lumora::services::PropertyValueRead_Out(read).getData());
}

} // namespace
} // namespace test
} // namespace ravo2
