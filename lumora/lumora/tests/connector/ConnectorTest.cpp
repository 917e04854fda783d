#include "connector/Connector.h"
#include "connector/ConnectorNotificationHandler.h"
#include "connector/ScopedEventBlocker.h"
#include "connector/SdkKeys.h"
#include "support/LogCapture.h"
#include "support/PrintedName.h"
#include "support/SignalRecorder.h"
#include "utility/PropertyAttributes.h"

#include <Poco/Exception.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <typeinfo>

using lumora::connector::Connector;
using lumora::connector::ConnectorNotificationHandler;
using lumora::connector::Packet;
using lumora::connector::ScopedEventBlocker;
using lumora::test::SignalRecorder;
namespace keys = lumora::keys;

namespace lumora {
namespace test {

// Outside the anonymous namespace: the macros define members that this file
// does not all use.
POCO_DECLARE_EXCEPTION(, TestOpenException, Poco::IOException)
POCO_IMPLEMENT_EXCEPTION(TestOpenException, Poco::IOException, "test open exception")

} // namespace test
} // namespace lumora

namespace {

using lumora::test::TestOpenException;

const int WAIT_MS = 5000;
const unsigned long MARKER = 99;

/// A failure that no link reports, of a type of its own: the connector logs
/// each kind once, and these tests' kinds stay apart from those of others.
struct PlacedFailure : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

/// A connector whose hooks count their calls and can be made to fail.
class ScriptedConnector : public Connector
{
public:
    int openCalls = 0;
    int closeCalls = 0;
    int reinitializeCalls = 0;
    int failOpenCode = -1;
    bool failClose = false;
    bool failCloseUnexpectedly = false;
    /// isOpenImpl reports the link, as a port's does, not the open flag.
    bool reportsLink = false;
    /// When set, closeImpl runs it before it takes the link down.
    std::function<void()> failCloseWith;
    /// When set, closeImpl runs it after it took the link down.
    std::function<void()> failAfterLinkDownWith;

    void reinitialize() override { ++reinitializeCalls; }
    std::string getDescription() const override { return "scripted"; }

protected:
    void openImpl() override
    {
        ++openCalls;
        if (failOpenCode >= 0)
            throw TestOpenException("interface gone", failOpenCode);
        _linkUp = true;
    }
    void closeImpl() override
    {
        ++closeCalls;
        if (failClose)
            throw Poco::IOException("close refused");
        if (failCloseUnexpectedly)
            throw std::runtime_error("socket table corrupt");
        if (failCloseWith)
            failCloseWith();
        _linkUp = false;
        if (failAfterLinkDownWith)
            failAfterLinkDownWith();
    }
    bool isOpenImpl() override { return reportsLink ? _linkUp : Connector::isOpenImpl(); }

private:
    bool _linkUp = false;
};

/// A synchronous handler (a slot's exception reaches the reporter, as for
/// the USB port's transport connector) that can fail when switched off.
class HandlerFailingWhenDisabled : public ConnectorNotificationHandler
{
public:
    using ConnectorNotificationHandler::ConnectorNotificationHandler;

    bool failDisable = false;

    void setEnabled(bool on) override
    {
        if (!on && failDisable)
            throw PlacedFailure("handler worker gone");
        ConnectorNotificationHandler::setEnabled(on);
    }
};

/// Events up to (not including) the latest marker, after waiting for it:
/// the asynchronous handler delivers in order, so nothing raised before the
/// marker can still be missing.
std::vector<unsigned long> eventsBeforeMarker(Connector& connector, SignalRecorder& recorder)
{
    const auto markers = [](const std::vector<unsigned long>& events) {
        return std::count(events.begin(), events.end(), MARKER);
    };
    const auto before = markers(recorder.events());
    connector.notifyEvent(MARKER);
    EXPECT_TRUE(recorder.waitUntil([&](const SignalRecorder& r) { return markers(r.events()) > before; }, WAIT_MS));
    std::vector<unsigned long> events = recorder.events();
    events.erase(std::find(events.rbegin(), events.rend(), MARKER).base() - 1, events.end());
    return events;
}

} // namespace

TEST(ConnectorTest, openAndCloseRaiseTheirEventsOnce)
{
    ScriptedConnector connector;
    connector.setKeepNotificationAfterClose(true);
    SignalRecorder recorder(connector);

    connector.open();
    connector.open();
    EXPECT_EQ((std::vector<unsigned long>{1, 2}), eventsBeforeMarker(connector, recorder));
    EXPECT_EQ(1, connector.openCalls);
    EXPECT_TRUE(connector.isOpen());
    EXPECT_EQ(Connector::STATE_OPEN, connector.getState());

    connector.close();
    connector.close();
    EXPECT_EQ((std::vector<unsigned long>{1, 2, 99, 3, 4}), eventsBeforeMarker(connector, recorder));
    EXPECT_EQ(1, connector.closeCalls);
    EXPECT_FALSE(connector.isOpen());
    EXPECT_EQ(Connector::STATE_CLOSED, connector.getState());
}

TEST(ConnectorTest, closeDeliversClosingAndClosedBeforeDisablingNotification)
{
    ScriptedConnector connector;
    SignalRecorder recorder(connector);
    connector.open();
    connector.close();
    // The handler is disabled now; what close raised was delivered first.
    EXPECT_FALSE(connector.isNotificationEnabled());
    EXPECT_EQ((std::vector<unsigned long>{1, 2, 3, 4}), recorder.events());
}

struct OpenFailureCase
{
    int code;
    unsigned int storedCode;
};

void PrintTo(const OpenFailureCase& row, std::ostream* out)
{
    *out << "open fails with code " << row.code;
}

class ConnectorOpenFailureTest : public ::testing::TestWithParam<OpenFailureCase>
{
};

TEST_P(ConnectorOpenFailureTest, failingOpenIsRecordedAndRethrownWithItsOwnType)
{
    ScriptedConnector connector;
    connector.failOpenCode = GetParam().code;
    SignalRecorder recorder(connector);

    try
    {
        connector.open();
        FAIL() << "expected TestOpenException";
    }
    catch (const Poco::Exception& e)
    {
        EXPECT_EQ(typeid(TestOpenException), typeid(e));
        EXPECT_EQ("interface gone", e.message());
    }
    EXPECT_EQ(GetParam().storedCode, connector.getProperty(keys::LAST_ERROR_CODE).extract<unsigned int>());
    EXPECT_EQ("test open exception: interface gone", connector.getPropertyString(keys::LAST_ERROR_MESSAGE));
    EXPECT_EQ((std::vector<unsigned long>{1, 12, 12, 0}), eventsBeforeMarker(connector, recorder));
    EXPECT_EQ(Connector::STATE_OPENING, connector.getState());
    EXPECT_FALSE(connector.isOpen());
    EXPECT_TRUE(connector.isNotificationEnabled());
}

INSTANTIATE_TEST_SUITE_P(Codes, ConnectorOpenFailureTest,
    ::testing::Values(OpenFailureCase{0x1005, 4101}, OpenFailureCase{0, 1}),
    lumora::test::PrintedName());

TEST(ConnectorTest, failingCloseLeavesClosingAndLetsCloseTryAgain)
{
    ScriptedConnector connector;
    connector.open();
    connector.failClose = true;
    EXPECT_THROW(connector.close(), Poco::IOException);
    EXPECT_EQ(Connector::STATE_CLOSING, connector.getState());
    EXPECT_EQ("I/O error: close refused", connector.getPropertyString(keys::LAST_ERROR_MESSAGE));
    connector.failClose = false;
    connector.close();
    EXPECT_EQ(2, connector.closeCalls);
    EXPECT_EQ(Connector::STATE_CLOSED, connector.getState());
}

// A failure that is no failure of the link passes on unchanged and leaves
// the close where it failed, as a failure of the link does (closing, so that
// a later close tries again); the log says it once, however often it repeats.
TEST(ConnectorTest, closeFailingInAnUnexpectedWayPassesOnAndIsLoggedOncePerKind)
{
    lumora::test::LogCapture log("lumora.connector.Connector");
    for (int round = 0; round < 3; ++round)
    {
        ScriptedConnector connector;
        connector.setKeepNotificationAfterClose(true);
        SignalRecorder recorder(connector);
        connector.open();
        connector.failCloseUnexpectedly = true;
        EXPECT_THROW(connector.close(), std::runtime_error);
        EXPECT_EQ(Connector::STATE_CLOSING, connector.getState());
        const auto events = eventsBeforeMarker(connector, recorder);
        EXPECT_EQ(0, std::count(events.begin(), events.end(), Connector::EVENT_CLOSED));
        connector.failCloseUnexpectedly = false;
        connector.close();
        EXPECT_EQ(Connector::STATE_CLOSED, connector.getState());
    }
    EXPECT_EQ(1u, log.count("error close socket table corrupt")) << ::testing::PrintToString(log.texts());
}

const unsigned long NO_EVENT = 1000;

/// What fails in a close: nothing, a failure that is no Poco one, or a Poco one.
enum class Failure
{
    NONE,
    OTHER,
    POCO
};

// Where a close fails, and what it leaves: the close ends at the failing
// step, whatever the kind of failure. The state and the open flag stay as
// that step left them, "closed" is raised only after a sound closeImpl, and
// only a close that got past "closed" switches the notification off; a
// later close tries again while the link reports open.
struct CloseFailureCase
{
    const char* where;
    unsigned long failingSlotEvent; // a slot fails on this event (NO_EVENT: none)
    Failure failure;                // what the slot or closeImpl throws
    Failure closeImplFails;         // closeImpl throws before it takes the link down
    Failure failsAfterLinkDown;     // closeImpl throws after it took the link down
    bool reportsLink;
    bool disableFails;
    bool keepNotification; // setKeepNotificationAfterClose
    int state;          // the state left behind
    bool open;          // whether the connector is open then
    int closedEvents;   // how often "closed" was raised by then
    bool notifying;     // whether its notification handler is still enabled then
    int stateAfterAnotherClose;  // the state once a close without the failure has run
    int closedEventsAfterAnotherClose;
};

void PrintTo(const CloseFailureCase& row, std::ostream* out)
{
    *out << row.where;
}

const int CLOSING_LEFT = Connector::STATE_CLOSING;
const int CLOSED_LEFT = Connector::STATE_CLOSED;
const Failure NO_FAILURE = Failure::NONE;
const Failure NOT_POCO = Failure::OTHER;
const Failure POCO_FAILURE = Failure::POCO;

const CloseFailureCase CLOSE_FAILURES[] = {
    {"a slot fails on closing", Connector::EVENT_CLOSING, NOT_POCO, NO_FAILURE, NO_FAILURE, false, false, false,
        CLOSING_LEFT, true, 0, true, CLOSED_LEFT, 1},
    {"a slot fails on closing with a Poco failure", Connector::EVENT_CLOSING, POCO_FAILURE, NO_FAILURE, NO_FAILURE,
        false, false, false, CLOSING_LEFT, true, 0, true, CLOSED_LEFT, 1},
    {"closeImpl fails, the open flag being its link", NO_EVENT, NO_FAILURE, NOT_POCO, NO_FAILURE, false, false,
        false, CLOSING_LEFT, true, 0, true, CLOSED_LEFT, 1},
    {"closeImpl fails with its link up", NO_EVENT, NO_FAILURE, NOT_POCO, NO_FAILURE, true, false, false,
        CLOSING_LEFT, true, 0, true, CLOSED_LEFT, 1},
    {"closeImpl fails with its link already down", NO_EVENT, NO_FAILURE, NO_FAILURE, NOT_POCO, true, false, false,
        CLOSING_LEFT, false, 0, true, CLOSING_LEFT, 0},
    {"closeImpl fails with a Poco failure, its link already down", NO_EVENT, NO_FAILURE, NO_FAILURE, POCO_FAILURE,
        true, false, false, CLOSING_LEFT, false, 0, true, CLOSING_LEFT, 0},
    {"a slot fails on closed", Connector::EVENT_CLOSED, NOT_POCO, NO_FAILURE, NO_FAILURE, false, false, false,
        CLOSED_LEFT, false, 1, true, CLOSED_LEFT, 1},
    {"a slot fails on closed with a Poco failure", Connector::EVENT_CLOSED, POCO_FAILURE, NO_FAILURE, NO_FAILURE,
        false, false, false, CLOSED_LEFT, false, 1, true, CLOSED_LEFT, 1},
    {"a slot fails on closed, notification kept", Connector::EVENT_CLOSED, NOT_POCO, NO_FAILURE, NO_FAILURE, false,
        false, true, CLOSED_LEFT, false, 1, true, CLOSED_LEFT, 1},
    {"the handler fails when disabled", NO_EVENT, NO_FAILURE, NO_FAILURE, NO_FAILURE, false, true, false,
        CLOSED_LEFT, false, 1, true, CLOSED_LEFT, 1},
};

/// Throws failure: PlacedFailure or a Poco::IOException.
void throwFailure(Failure failure, const char* what)
{
    if (failure == Failure::POCO)
        throw Poco::IOException(what);
    if (failure == Failure::OTHER)
        throw PlacedFailure(what);
}

class ConnectorCloseFailureTest : public ::testing::TestWithParam<CloseFailureCase>
{
};

TEST_P(ConnectorCloseFailureTest, endsTheCloseWhereItFailed)
{
    const CloseFailureCase& row = GetParam();
    ScriptedConnector connector;
    connector.reportsLink = row.reportsLink;
    connector.setKeepNotificationAfterClose(row.keepNotification);
    auto handler = std::make_unique<HandlerFailingWhenDisabled>(connector);
    HandlerFailingWhenDisabled& failingHandler = *handler;
    connector.setNotificationHandler(std::move(handler));
    SignalRecorder recorder(connector);
    bool slotFails = true;
    boost::signals2::scoped_connection failingSlot = connector.getEventSignal().connect([&](unsigned long event) {
        if (slotFails && event == row.failingSlotEvent)
            throwFailure(row.failure, "observer failed");
    });
    connector.open();
    connector.failCloseWith = [&row] { throwFailure(row.closeImplFails, "socket table corrupt"); };
    connector.failAfterLinkDownWith = [&row] { throwFailure(row.failsAfterLinkDown, "socket table corrupt"); };
    failingHandler.failDisable = row.disableFails;
    const bool poco = row.failure == POCO_FAILURE || row.closeImplFails == POCO_FAILURE || row.failsAfterLinkDown == POCO_FAILURE;

    if (poco)
        EXPECT_THROW(connector.close(), Poco::IOException);
    else
        EXPECT_THROW(connector.close(), PlacedFailure);
    const auto closed = [&] {
        const std::vector<unsigned long> events = recorder.events();
        return std::count(events.begin(), events.end(), Connector::EVENT_CLOSED);
    };
    EXPECT_EQ(row.state, connector.getState());
    EXPECT_EQ(row.open, connector.isOpen());
    EXPECT_EQ(row.closedEvents, closed());
    EXPECT_EQ(row.notifying, failingHandler.isEnabled());

    // Once the failure is gone, a close ends what the first one left while
    // the link reports open.
    slotFails = false;
    connector.failCloseWith = nullptr;
    connector.failAfterLinkDownWith = nullptr;
    failingHandler.failDisable = false;
    connector.close();
    EXPECT_EQ(row.stateAfterAnotherClose, connector.getState());
    EXPECT_FALSE(connector.isOpen());
    EXPECT_EQ(row.closedEventsAfterAnotherClose, closed());
}

INSTANTIATE_TEST_SUITE_P(Places, ConnectorCloseFailureTest, ::testing::ValuesIn(CLOSE_FAILURES),
    lumora::test::PrintedName());

TEST(ConnectorTest, readOnlyKeysRefuseCheckedWrites)
{
    Connector connector;
    try
    {
        connector.setPropertyChecked(keys::LAST_ERROR_CODE, 5u);
        FAIL() << "expected Poco::Exception";
    }
    catch (const Poco::Exception& e)
    {
        EXPECT_EQ("The property last_error_code is read only", e.message());
        EXPECT_EQ(0, e.code());
    }
    EXPECT_EQ(0u, connector.getProperty(keys::LAST_ERROR_CODE).extract<unsigned int>());
    connector.setProperty(keys::LAST_ERROR_CODE, 5u);
    EXPECT_EQ(5u, connector.getProperty(keys::LAST_ERROR_CODE).extract<unsigned int>());
    connector.setPropertyChecked(keys::PORT_TYPE, std::string("knx.usb"));
    EXPECT_EQ("knx.usb", connector.getPortType());
}

TEST(ConnectorTest, basePropertiesCarryTheirAttributes)
{
    Connector connector;
    EXPECT_EQ("Connector", connector.getPortType());
    EXPECT_EQ("Connector", connector.getDescription());
    EXPECT_EQ("", connector.getPropertyString(keys::LAST_ERROR_MESSAGE));
    EXPECT_EQ("Last Error Code", lumora::utility::getPropertyDescription(connector, keys::LAST_ERROR_CODE, ""));
    EXPECT_TRUE(lumora::utility::isPropertyReadOnly(connector, keys::LAST_ERROR_MESSAGE));
    EXPECT_FALSE(lumora::utility::isPropertyReadOnly(connector, keys::PORT_TYPE));
    EXPECT_FALSE(lumora::utility::isPropertyVisible(connector, keys::PORT_TYPE));
    std::set<std::string> configuration;
    connector.getConfigurationKeys(configuration);
    EXPECT_EQ((std::set<std::string>{"port.type"}), configuration);
}

TEST(ConnectorTest, resetPropertiesRestoresBaseValuesAndKeepsAttributes)
{
    Connector connector;
    connector.setProperty("knx.layer", 1u);
    lumora::utility::setPropertyDescription(connector, "knx.layer", "Layer");
    connector.setProperty(keys::PORT_TYPE, std::string("knx.usb"));
    connector.resetProperties();
    EXPECT_FALSE(connector.hasProperty("knx.layer"));
    EXPECT_EQ("Connector", connector.getPortType());
    EXPECT_EQ("Layer", lumora::utility::getPropertyDescription(connector, "knx.layer", ""));
}

TEST(ConnectorTest, propertyWritesRaiseEventTwelveUnlessBlocked)
{
    Connector connector;
    connector.setNotificationHandler(std::make_unique<ConnectorNotificationHandler>(connector));
    SignalRecorder recorder(connector);

    connector.setProperty("a", 1);
    EXPECT_EQ((std::vector<unsigned long>{12}), recorder.events());
    {
        ScopedEventBlocker outer(connector);
        connector.setProperty("a", 2);
        {
            ScopedEventBlocker inner(connector);
            connector.setProperty("b", 3);
            connector.setProperty("c", 4);
        }
        EXPECT_EQ((std::vector<unsigned long>{12}), recorder.events());
    }
    EXPECT_EQ((std::vector<unsigned long>{12, 12}), recorder.events());
}

TEST(ConnectorTest, reinitializeAfterResetOnlyWhenOpen)
{
    ScriptedConnector connector;
    connector.reinitializeAfterReset();
    EXPECT_EQ(0, connector.reinitializeCalls);
    connector.open();
    connector.reinitializeAfterReset();
    EXPECT_EQ(1, connector.reinitializeCalls);
    connector.close();
    connector.reinitializeAfterReset();
    EXPECT_EQ(1, connector.reinitializeCalls);
}

TEST(ConnectorTest, stampKeepsFirstDescriptionAndLatestTime)
{
    ScriptedConnector first;
    Connector second;
    Packet::Ptr packet = std::make_shared<Packet>(2);
    packet->getProperties().setProperty(keys::FRAME_TIMESTAMP, Poco::Timestamp(0));

    first.stampPacket(packet);
    const Poco::Timestamp firstTime = packet->getTimestamp();
    EXPECT_EQ("scripted", packet->getConnectorDescription());
    EXPECT_GT(firstTime.epochMicroseconds(), 0);

    second.stampPacket(packet);
    EXPECT_EQ("scripted", packet->getConnectorDescription());
    EXPECT_GE(packet->getTimestamp(), firstTime);
}

TEST(ConnectorTest, synchronousHandlerDeliversPacketsOnTheReportingThread)
{
    Connector connector;
    connector.setNotificationHandler(std::make_unique<ConnectorNotificationHandler>(connector));
    SignalRecorder recorder(connector);
    Packet::Ptr packet = connector.createPacket(nullptr, 3);
    connector.notifyRx(packet);
    connector.notifyTx(packet);
    EXPECT_EQ((std::vector<std::string>{"packet 0", "rx", "packet 1", "tx"}), recorder.trace());
    EXPECT_EQ("Connector", packet->getConnectorDescription());
}

TEST(ConnectorTest, stampChangesNothingWhilePacketPropertiesAreOff)
{
    Connector connector;
    Packet::Ptr packet = std::make_shared<Packet>(1);
    packet->getProperties().setProperty(keys::FRAME_TIMESTAMP, Poco::Timestamp(0));
    Packet::setPropertiesEnabled(false);
    connector.stampPacket(packet);
    Packet::setPropertiesEnabled(true);
    EXPECT_EQ(Poco::Timestamp(0), packet->getTimestamp());
    EXPECT_EQ("", packet->getConnectorDescription());
}
