/*
 * Drives a RemoteControl session against a simulated gateway on a test port. A session validates
 * the device, enters remote mode, switches the bus monitor on and then sends keep-alives; stopping
 * it, or releasing the port, undoes these steps in reverse. Tests compare the commands the
 * simulator logged with the signals and the state of the session. Faults injected into the
 * simulator cover refused and unanswered commands, and two tests use a second thread to take the
 * port or to send traffic while the port is being bound.
 */
#include "gateway/RemoteControl.h"

#include "support/ConnectorProbe.h"
#include "support/Eventually.h"
#include "support/RemoteSessionBench.h"
#include "support/TestKnxPort.h"
#include "support/TestPortGateway.h"

#include "services/ServicesException.h"
#include "stack/AbstractStack.h"

#include <Poco/Exception.h>

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using ravo2::test::Bytes;
using ravo2::test::GatewayFault;
using ravo2::test::GatewaySimulator;
using ravo2::test::GatewayState;
using Commands = std::vector<std::pair<uint8_t, uint8_t>>;
using solvane::test::errorOf;
using solvane::test::CrossThreadSpy;

constexpr uint16_t GATEWAY = GatewaySimulator::DEFAULT_ADDRESS;

// A remote session on a test port with the simulated gateway behind it.
class RemoteControlTest : public ::testing::Test
{
protected:
    // At 60000 ms no keep-alive comes due in a test that takes less than a minute, so the exact
    // command lists hold only what the test itself caused.
    explicit RemoteControlTest(int keepAliveMs = 60000) : remote(nullptr, keepAliveMs) {}

    void SetUp() override
    {
        remote.setIndividualAddress(GATEWAY);
        remote.setServicePort(port);  // bound before the port delivers telegrams
        port->open();  // received packets reach the port's signals only while it is open
    }

    // Releases the port while the port and the gateway still exist, because a running session
    // sends its closing commands at this point.
    void TearDown() override { remote.releaseServicePort(); }

    GatewaySimulator& gateway() { return placement.gateway(); }

    // The order of these three members matters: placement refers to the port, and remote, declared
    // last, is destroyed before both.
    lumora::test::TestKnxPort::Ptr port = std::make_shared<lumora::test::TestKnxPort>();
    ravo2::test::TestPortGateway placement{*port, std::make_shared<GatewaySimulator>()};
    RemoteControl remote;
};

TEST_F(RemoteControlTest, sessionStartValidatesEntersAndSwitchesTheBusMonitorOn)
{
    QSignalSpy connected(&remote, &RemoteControl::connected);
    QSignalSpy validated(&remote, &RemoteControl::validated);
    remote.startSession();

    EXPECT_TRUE(remote.isRemoteMode());
    EXPECT_EQ(1, connected.count());
    EXPECT_EQ(1, validated.count());
    // Each pair is a command and its argument. Command 0 with 1 enters remote mode and 225 with 1
    // switches the bus monitor on; with 0 they undo it.
    EXPECT_EQ((Commands{{0, 1}, {225, 1}}), gateway().remoteCommands());
    const auto requests = gateway().requests();
    // Stops the test here if the log is too short to be indexed below.
    ASSERT_GE(requests.size(), 2u);
    EXPECT_EQ(0, requests[0].objectIndex) << "manufacturer read first";
    EXPECT_EQ(12, requests[0].propertyId);
    EXPECT_EQ(6, requests[1].objectIndex);
    EXPECT_EQ(51, requests[1].propertyId);
    for (const auto& request : requests)
        if (request.propertyId == RemoteControl::REMOTE_COMMAND_PROPERTY)
            EXPECT_EQ(5u, request.data.size());
    EXPECT_TRUE(gateway().status().remoteMode);
    EXPECT_TRUE(gateway().status().busMonitor);
    EXPECT_EQ(4u, remote.model(0)->channelCount());

    gateway().clearRequests();
    remote.startSession();
    EXPECT_TRUE(gateway().remoteCommands().empty()) << "a running session is not started again";
    EXPECT_EQ(1, connected.count());
}

TEST_F(RemoteControlTest, stopSessionLeavesLearnModeBusMonitorAndRemoteMode)
{
    QSignalSpy disconnected(&remote, &RemoteControl::disconnected);
    remote.startSession();
    // Leaves three things to undo. The commands below come in the reverse order of entry: learn
    // mode, bus monitor, remote mode.
    remote.enterLearnModeAdd();
    gateway().clearRequests();
    remote.stopSession();
    EXPECT_EQ((Commands{{5, 0}, {225, 0}, {0, 0}}), gateway().remoteCommands());
    EXPECT_EQ(1, disconnected.count());
    EXPECT_FALSE(remote.isRemoteMode());
    EXPECT_FALSE(gateway().status().remoteMode);

    gateway().clearRequests();
    // Without a session there is nothing to leave, so no command goes out and disconnected is not
    // raised again.
    remote.stopSession();
    EXPECT_TRUE(gateway().remoteCommands().empty());
    EXPECT_EQ(1, disconnected.count());
}

struct ValidationCase
{
    std::string name;
    std::function<void(GatewayState&)> change;
    std::string message;
};

void PrintTo(const ValidationCase& c, std::ostream* os)
{
    *os << c.name;
}

class RemoteControlValidationTest : public RemoteControlTest, public ::testing::WithParamInterface<ValidationCase>
{
};

TEST_P(RemoteControlValidationTest, failedValidationLeavesRemoteModeOff)
{
    // Applied before the start, since validation reads these values as the first step of
    // startSession.
    gateway().configure(GetParam().change);
    QSignalSpy connected(&remote, &RemoteControl::connected);
    QSignalSpy validated(&remote, &RemoteControl::validated);
    EXPECT_EQ(GetParam().message, errorOf([this] { remote.startSession(); }));
    EXPECT_FALSE(remote.isRemoteMode());
    EXPECT_EQ(0, connected.count());
    EXPECT_EQ(0, validated.count());
    // Validation fails before the enter command, so 0 with 1 never goes out, but leaving remote
    // mode is still sent.
    EXPECT_EQ((Commands{{0, 0}}), gateway().remoteCommands());
}

// Each case spoils one value and leaves the others as the simulator has them, so the message tells
// which check stopped the start.
const ValidationCase VALIDATION_CASES[] = {
    {"ForeignManufacturer", [](GatewayState& s) { s.manufacturer = 0x0001; }, "Manufacturer code did not match"},
    {"UnknownApplication", [](GatewayState& s) { s.appId = 0x1234; }, "The device application is not supported"},
    {"ApplicationVersionLowBits2", [](GatewayState& s) { s.appVersion = 0x22; },
        "The device application version is not supported"},
};

INSTANTIATE_TEST_SUITE_P(Checks, RemoteControlValidationTest, ::testing::ValuesIn(VALIDATION_CASES),
    [](const ::testing::TestParamInfo<ValidationCase>& info) { return info.param.name; });

TEST_F(RemoteControlTest, refusedRemoteCommandFailsTheSessionStart)
{
    // The fault applies to the command property only. The validation reads still pass and the
    // start fails on its first command.
    GatewayFault fault;
    fault.kind = GatewayFault::REFUSE;
    fault.propertyId = RemoteControl::REMOTE_COMMAND_PROPERTY;
    gateway().injectFault(fault);
    EXPECT_THROW(remote.startSession(), lumora::services::NegativeResponseException);
    EXPECT_FALSE(remote.isRemoteMode());
}

TEST_F(RemoteControlTest, selectChannelChecksModeAndRange)
{
    // Channel 0 would be in range, so this shows that the mode is checked before the index.
    EXPECT_EQ("Not in remote control mode", errorOf([this] { remote.selectChannel(0); }));
    remote.startSession();
    EXPECT_EQ("Channel out of range", errorOf([this] { remote.selectChannel(-1); }));
    // The simulated gateway has four channels, which makes 3 the last valid index.
    EXPECT_EQ("Channel out of range", errorOf([this] { remote.selectChannel(4); }));
    gateway().clearRequests();
    remote.selectChannel(2);
    // Channels count from 0 here and from 1 on the wire: index 2 is sent as 3, and the gateway
    // reports it as 2 again.
    EXPECT_EQ((Commands{{1, 3}}), gateway().remoteCommands());
    EXPECT_EQ(2, remote.selectedChannel());
    EXPECT_EQ(2, gateway().status().selectedChannel);
}

TEST_F(RemoteControlTest, learnModeEndsWithTheGatewaysResponse)
{
    CrossThreadSpy<> ok(&remote, &RemoteControl::learnOk);
    remote.startSession();
    remote.selectChannel(0);
    gateway().clearRequests();
    remote.enterLearnModeAdd();
    // Learn mode is already on, so the second call sends nothing and the log holds a single
    // command.
    remote.enterLearnModeAdd();
    EXPECT_EQ((Commands{{2, 0}}), gateway().remoteCommands());
    ASSERT_TRUE(gateway().teachIn({0x05, 0x11, 0x22, 0x33}));
    // The gateway's response may arrive on another thread, so the state can be checked only after
    // this wait.
    ASSERT_TRUE(ok.waitForCount(1, 5000));
    EXPECT_FALSE(remote.isLearnMode());
    gateway().clearRequests();
    // The response has already ended learn mode, hence there is nothing to leave and nothing to
    // send.
    remote.leaveLearnMode();
    EXPECT_TRUE(gateway().remoteCommands().empty());

    remote.sendLink(0);
    // Slot 0 goes out with argument 1, while 255 goes out with argument 0, the same command that
    // enterLearnModeAdd sends.
    remote.sendLink(255);
    remote.enterLearnModeDelete();
    remote.leaveLearnMode();
    EXPECT_EQ((Commands{{2, 1}, {2, 0}, {3, 0}, {5, 0}}), gateway().remoteCommands());
}

TEST_F(RemoteControlTest, busMonitorRecordsArePassedOnWhole)
{
    CrossThreadSpy<lumora::utility::PropertyCollection> indication(&remote, &RemoteControl::busMonitorIndication);
    remote.startSession();
    ASSERT_TRUE(gateway().report(0, {0x01, 0xA2, 0xFF, 0x00, 0xA5, 40, 0x05, 0x01, 0x02, 0x03}));
    ASSERT_TRUE(indication.waitForCount(1, 5000));
    const auto report = std::get<0>(indication.at(0));
    EXPECT_EQ("ENO UP", report.getPropertyString("decoded.TelegramType"));

    // stopSession switches the bus monitor off in the gateway, after which the simulator no longer
    // delivers a report and returns false.
    remote.stopSession();
    EXPECT_FALSE(gateway().report(0, Bytes(10, 0))) << "the gateway's bus monitor is off";
}

TEST_F(RemoteControlTest, commandsWithoutPortFail)
{
    // TearDown releases the port once more, so a release without a bound port has to do no harm.
    remote.releaseServicePort();
    EXPECT_FALSE(remote.isOpen());
    EXPECT_EQ("The Remote Connection is not open", errorOf([this] { remote.sendRemoteCommand(0, 2); }));
}

TEST_F(RemoteControlTest, releasingThePortDuringASessionLeavesRemoteMode)
{
    QSignalSpy disconnected(&remote, &RemoteControl::disconnected);
    auto second = std::make_shared<lumora::test::TestKnxPort>();
    remote.startSession();
    // While a port is bound, another one is not taken over; it would have to be released first.
    remote.setServicePort(second);
    EXPECT_EQ(port, remote.servicePort()->getAccessPort()) << "a second port is ignored";
    gateway().clearRequests();
    // Null acts as a release and so ends the session first. Learn mode was not on, which is why no
    // command 5 appears.
    remote.setServicePort(nullptr);
    EXPECT_EQ((Commands{{225, 0}, {0, 0}}), gateway().remoteCommands());
    EXPECT_EQ(1, disconnected.count());
    EXPECT_FALSE(remote.isOpen());
}

// The user closes the port on the GUI thread while the keep-alive or a
// session step takes the port for its next service on another thread. Each
// sees the port bound or released, never a port half replaced (the thread
// checker build reports it otherwise).
TEST_F(RemoteControlTest, anotherThreadTakesThePortWhileItIsReleasedAndBoundAgain)
{
    std::atomic<bool> done{false};
    std::atomic<int> bound{0};
    std::thread taker([&] {
        // The bound on the loop ends the thread even if done is never set, for instance after an
        // exception on the main thread's side.
        for (int i = 0; i < 1000000 && !done; ++i)
        {
            try
            {
                // servicePort throws while no port is bound. That is an expected outcome here, as
                // the other thread keeps releasing the port.
                if (remote.servicePort()->getAccessPort() == port)
                    ++bound;
            }
            catch (const Poco::Exception&)
            {
                // released just now
            }
        }
    });
    // Each cycle ends with a bind, so the port is bound when the loop is over and the checks below
    // can count on it.
    for (int cycle = 0; cycle < 3; ++cycle)
    {
        remote.releaseServicePort();
        remote.setServicePort(port);
    }
    done = true;
    taker.join();
    EXPECT_TRUE(remote.isOpen());
    // A forced read goes through the port and shows that the session works again, not merely that
    // a pointer is set.
    remote.readManufacturer(true);
    EXPECT_NE(0u, remote.model(0)->manufacturer()) << "the session works on the port bound last";
}

// The application binds ports that the user opened before: the session binds
// while bus traffic already flows through the port's receive thread.
class RemoteControlOpenPortTest : public RemoteControlTest
{
protected:
    // Opens the port without binding the session, the reverse of the order in the base fixture.
    // The test binds it later, once traffic flows.
    void SetUp() override
    {
        remote.setIndividualAddress(GATEWAY);
        port->open();
    }
};

TEST_F(RemoteControlOpenPortTest, bindsToAnOpenPortWhileTelegramsArrive)
{
    std::atomic<bool> stop{false};
    std::atomic<int> delivered{0};
    // Each telegram waits until the stack has reported it, so that no backlog
    // of reports delays the session's answers behind the traffic.
    lumora::test::ConnectorProbe stackReports(*port->getStack());
    std::thread bus([&] {
        for (int i = 0; i < 100000 && !stop; ++i)
        {
            port->inject(lumora::test::cemi::groupWrite(0x1105, 0x0A01, static_cast<uint8_t>(i)));
            // Gives up if the stack never reports the telegram, so that the thread ends and the
            // join below cannot hang.
            if (!lumora::test::eventually([&] { return !stackReports.received().empty(); }))
                return;
            // Emptied before the next telegram; otherwise the old report would end the next wait
            // at once.
            stackReports.clear();
            ++delivered;
        }
    });
    // Waits for the first delivered telegram, so the bind below happens with the receive thread at
    // work and not before it.
    EXPECT_TRUE(lumora::test::eventually([&] { return delivered > 0; })) << "traffic flows before the bind";
    remote.setServicePort(port);
    // Traffic ends before startSession, so what overlaps with it is the bind, not the session's
    // own requests.
    stop = true;
    bus.join();
    remote.startSession();

    EXPECT_TRUE(remote.isRemoteMode());
    EXPECT_EQ((Commands{{0, 1}, {225, 1}}), gateway().remoteCommands());
    EXPECT_TRUE(gateway().status().remoteMode);
}

class RemoteControlKeepAliveTest : public RemoteControlTest
{
protected:
    // A keep-alive every 100 ms, so that several of them fall into one short test.
    RemoteControlKeepAliveTest() : RemoteControlTest(100) {}
};

TEST_F(RemoteControlKeepAliveTest, keepAliveFollowsAndAGatewayThatStopsAnsweringTerminates)
{
    CrossThreadSpy<> terminated(&remote, &RemoteControl::terminated);
    remote.startSession();
    gateway().clearRequests();
    // The log was cleared after the start, so the requests that arrive now come from the
    // keep-alive: command 0 with argument 2.
    ASSERT_TRUE(gateway().waitForRequests(2, 5000));
    EXPECT_EQ((std::pair<uint8_t, uint8_t>(0, 2)), gateway().remoteCommands().at(0));

    GatewayFault fault;
    fault.kind = GatewayFault::NO_ANSWER;
    fault.propertyId = RemoteControl::REMOTE_COMMAND_PROPERTY;
    // With -1 the fault does not wear off, so repeating the keep-alive cannot help and the session
    // has to report its end.
    fault.times = -1;
    gateway().injectFault(fault);
    ASSERT_TRUE(terminated.waitForCount(1, 20000));
    // The gateway still does not answer commands. Stopping has to cope with that without throwing
    // and still leave remote mode on this side.
    remote.stopSession();
    EXPECT_FALSE(remote.isRemoteMode());
}

// The gateway's answers to its remote commands say nothing of the request
// they answer: the keep-alive's answer, had it gone out while a command
// waited, would pass for the command's. The command is answered by its own
// answer only; here none comes, while the gateway answers every keep-alive.
TEST_F(RemoteControlKeepAliveTest, aCommandIsAnsweredOnlyByItsOwnAnswerWhileKeepAlivesGoOn)
{
    CrossThreadSpy<> terminated(&remote, &RemoteControl::terminated);
    remote.startSession();
    GatewayFault silent;
    silent.kind = GatewayFault::NO_ANSWER;
    silent.propertyId = RemoteControl::REMOTE_COMMAND_PROPERTY;
    // Limits the silence to requests that begin with this command; the keep-alives use the same
    // property and are still answered.
    silent.data = {ravo2::command::SELECT_CHANNEL};
    gateway().injectFault(silent);
    gateway().clearRequests();

    EXPECT_THROW(remote.selectChannel(1), lumora::services::NoResponseFromDeviceException);
    // The selection is taken over only after the gateway has answered, so the failed command
    // leaves it at 0.
    EXPECT_EQ(0, remote.selectedChannel());
    // The keep-alives go on once the command has ended, all answered.
    ASSERT_TRUE(gateway().waitForRequests(3, 5000));
    EXPECT_EQ(0, terminated.count());
}

} // namespace
