/*
 * Exercises the port manager through its whole life: numbering ports, turning port events into Qt
 * signals, asking before a close, reacting to keyring events, storing settings and scanning for
 * ports. Many tests use a manager whose scan jobs are set by the test, and which can be held in
 * beforeJobs or made to fail through failSearch. A scan runs in the background, so a test starts
 * it, waits for its end and only then reads the scanned ports. Settings are read when a manager is
 * constructed and written when it shuts down, so stored values must be in place before the manager
 * is declared.
 */
#include "lumora/access/connection/MultiAccessPortManager.h"

#include "core/MekConstants.h"
#include "lumora/access/connection/AccessPortTypes.h"
#include "support/FakeAccessPort.h"
#include "support/ModalDriver.h"

#include "access/core/PortKeys.h"
#include "connector/TagPacket.h"
#include "knxsecurity/Keyring.h"
#include "knxsecurity/KeyringManager.h"
#include "support/Eventually.h"
#include "support/LogCapture.h"
#include "support/LoopbackConnector.h"

#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <ostream>
#include <thread>

namespace mek {
namespace {

using test::FakeAccessPort;
using test::TestPortManager;

// Empties the manager's settings group before each test. A manager stores its user ports as it
// goes, and the next one would otherwise load them and start with extra ports and a foreign
// blacklist.
class MultiAccessPortManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QSettings settings;
        settings.remove("AccessPortManager");
    }
};

TEST_F(MultiAccessPortManagerTest, userPortsAndScansTakeIdsFromOneCounter)
{
    TestPortManager manager;
    const int first = manager.addUserPort(std::make_shared<FakeAccessPort>("u0"));
    const int second = manager.addUserPort(std::make_shared<FakeAccessPort>("u1"));
    EXPECT_EQ(second, first + 1);
    manager.jobs = {{test::portDescription("knx.ip.tunneling", "t0")}};
    manager.startScan();
    ASSERT_TRUE(manager.waitForScan());
    ASSERT_EQ(manager.scannedPorts().size(), 1u);
    const int scanned = manager.scannedPorts().begin()->first;
    // If the first user port has id n, the second has n+1, the scanned port n+2 and the same port
    // after the rescan n+3. A rescan does not reuse ids, so an id kept from an older scan cannot
    // silently point at another port; user ports keep theirs.
    EXPECT_EQ(scanned, second + 1);
    manager.startScan();
    ASSERT_TRUE(manager.waitForScan());
    EXPECT_EQ(manager.scannedPorts().begin()->first, scanned + 1);
    EXPECT_EQ(manager.userPorts().count(first), 1u);
    const ConnectorPtr port = manager.getAccessPort(second, true);
    EXPECT_EQ(port->getProperty(PORT_ID_KEY).convert<int>(), second);
    // This type key has no display name, so the key itself serves as the description.
    EXPECT_EQ(port->getPropertyString(PORT_TYPE_DESCRIPTION_KEY), "test.knx");
    // The second argument chooses how an unknown id is answered: true throws, false returns an
    // empty pointer.
    EXPECT_THROW(manager.getAccessPort(9999, true), Poco::Exception);
    EXPECT_FALSE(manager.getAccessPort(9999, false));
}

// One event code and the signals it must raise, in order. An empty list means that none of the
// connected signals may fire.
struct EventCase
{
    const char* name;
    unsigned long event;
    std::vector<std::string> expected;
};

void PrintTo(const EventCase& c, std::ostream* os) { *os << c.name; }

class MultiAccessPortManagerEvents : public ::testing::TestWithParam<EventCase>
{
};

TEST_P(MultiAccessPortManagerEvents, becomeSignalsWithThePortId)
{
    TestPortManager manager;
    std::vector<std::string> seen;
    QObject::connect(&manager, &MultiAccessPortManager::opening, [&](int id) { seen.push_back("opening " + std::to_string(id)); });
    QObject::connect(&manager, QOverload<int>::of(&MultiAccessPortManager::opened), [&](int id) { seen.push_back("opened " + std::to_string(id)); });
    // The signal opened has two overloads, and both are recorded because one event raises both.
    // The bool form also reports the close, with false.
    QObject::connect(&manager, QOverload<int, bool>::of(&MultiAccessPortManager::opened),
        [&](int id, bool open) { seen.push_back("opened " + std::to_string(id) + (open ? " true" : " false")); });
    QObject::connect(&manager, &MultiAccessPortManager::closing, [&](int id) { seen.push_back("closing " + std::to_string(id)); });
    QObject::connect(&manager, &MultiAccessPortManager::closed, [&](int id) { seen.push_back("closed " + std::to_string(id)); });
    QObject::connect(&manager, &MultiAccessPortManager::terminated, [&](int id) { seen.push_back("terminated " + std::to_string(id)); });
    QObject::connect(&manager, &MultiAccessPortManager::propertyModified, [&](int id) { seen.push_back("modified " + std::to_string(id)); });
    QObject::connect(&manager, &MultiAccessPortManager::packetIndication, [&](int id, PacketPtr, int) { seen.push_back("packet " + std::to_string(id)); });
    // Port 7 was never added: these events are translated from the id alone. The lambdas have no
    // context object and so run directly, which means the list is complete when the call returns.
    manager.onPortEvent(7, GetParam().event);
    EXPECT_EQ(seen, GetParam().expected);
}

// Event 4 gives closed 7 and then opened 7 false, so a listener to the bool overload alone follows
// both directions. Event 6 has to look the port up to build its comment packet, and with port 7
// unlisted no packet comes.
INSTANTIATE_TEST_SUITE_P(Events, MultiAccessPortManagerEvents,
    ::testing::Values(EventCase{"opening", 1, {"opening 7"}},
        EventCase{"opened", 2, {"opened 7", "opened 7 true"}},
        EventCase{"closing", 3, {"closing 7"}},
        EventCase{"closed", 4, {"closed 7", "opened 7 false"}},
        EventCase{"terminated", 5, {"terminated 7"}},
        EventCase{"propertiesChanged", 12, {"modified 7"}},
        EventCase{"telegramReceived", 9, {}},
        EventCase{"confirmationTimeout", 10, {}},
        EventCase{"unknownPortHasNoBusState", 6, {}}),
    [](const ::testing::TestParamInfo<EventCase>& info) { return std::string(info.param.name); });

TEST_F(MultiAccessPortManagerTest, busStateWithSynchronousHandlerArrivesAsSentComment)
{
    TestPortManager manager;
    auto port = std::make_shared<FakeAccessPort>();
    // Raises on the reporting thread: the comment packet re-enters the
    // manager while onPortEvent is still running.
    port->setNotificationHandler(std::make_unique<lumora::connector::ConnectorNotificationHandler>(*port));
    const int id = manager.addUserPort(port);
    std::vector<std::pair<PacketPtr, int>> packets;
    // Connected without a context object, so the lambda runs inside notifyEvent and the packet can
    // be checked right after it without an event loop.
    QObject::connect(&manager, &MultiAccessPortManager::packetIndication,
        [&](int portId, PacketPtr packet, int direction) {
            EXPECT_EQ(portId, id);
            packets.emplace_back(packet, direction);
        });
    port->notifyEvent(6);
    ASSERT_EQ(packets.size(), 1u);
    auto tag = std::dynamic_pointer_cast<lumora::connector::TagPacket>(packets[0].first);
    ASSERT_TRUE(tag);
    EXPECT_EQ(tag->getText(), "KNX bus connected");
    EXPECT_EQ(tag->getLevel(), 2);
    EXPECT_EQ(packets[0].second, 1);
    // The packet carries the port's id in its own properties too, so it can still be assigned to
    // its port once it is separated from the signal.
    EXPECT_EQ(tag->getProperties().getProperty(PORT_ID_KEY).convert<int>(), id);
    port->notifyEvent(7);
    ASSERT_EQ(packets.size(), 2u);
    EXPECT_EQ(std::dynamic_pointer_cast<lumora::connector::TagPacket>(packets[1].first)->getText(), "KNX bus disconnected");
}

// A bus state that arrives for a port the manager no longer lists (its list
// was rebuilt meanwhile) makes no comment row, and the log says so.
TEST_F(MultiAccessPortManagerTest, busStateOfAPortNoLongerListedIsLogged)
{
    TestPortManager manager;
    lumora::test::LogCapture log("mek.lumora.access.AccessPortManager");
    // The failed lookup must end in the log; an exception that left onPortEvent would fail this
    // test.
    manager.onPortEvent(42, 6);
    EXPECT_EQ(1u, log.count("Reporting \"KNX bus connected\" of port 42 failed: Exception: Unable to get access port"))
        << ::testing::PrintToString(log.texts());
}

TEST_F(MultiAccessPortManagerTest, openedPortDeliversEventsToTheGuiThread)
{
    TestPortManager manager;
    auto port = std::make_shared<FakeAccessPort>();
    const int id = manager.addUserPort(port);
    QList<int> opened;
    QObject context;
    // The context object and the queued connection bring the call to this thread. Without them the
    // lambda would run on the thread that raises the signal, and the list would be shared between
    // two threads.
    QObject::connect(&manager, QOverload<int>::of(&MultiAccessPortManager::opened), &context,
        [&](int portId) {
            EXPECT_EQ(QThread::currentThread(), context.thread());
            opened << portId;
        }, Qt::QueuedConnection);
    manager.open(id);
    // The state is already open when open returns, while the signal arrives only once the event
    // loop runs, hence the wait below.
    EXPECT_TRUE(manager.isOpen(id));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !opened.isEmpty(); }, 10000));
    EXPECT_EQ(opened, QList<int>{id});
}

TEST_F(MultiAccessPortManagerTest, closeHandlerVetoKeepsPortOpen)
{
    TestPortManager manager;
    auto port = std::make_shared<FakeAccessPort>();
    const int id = manager.addUserPort(port);
    int asked = 0;
    bool allow = false;
    manager.setCloseHandler(id, [&] {
        ++asked;
        return allow;
    });
    // The port is not open yet, so there is nothing to veto and the handler is not asked.
    manager.close(id);
    EXPECT_EQ(asked, 0);
    manager.open(id);
    manager.close(id);
    // Closing all ports asks the handler just as closing one by id does: one call each makes the
    // count 2, and the port stays open after both.
    manager.close();
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(port->isOpen());
    allow = true;
    manager.close(id);
    EXPECT_FALSE(port->isOpen());
    // The handler refers to asked and allow, which are destroyed before the manager because they
    // were declared after it, so it must not stay registered.
    manager.removeCloseHandler(id);
}

TEST_F(MultiAccessPortManagerTest, removingUnknownOrNoUserPortsEmitsNothing)
{
    TestPortManager manager;
    manager.jobs = {{test::portDescription("knx.ip.tunneling", "t0")}};
    manager.startScan();
    ASSERT_TRUE(manager.waitForScan());
    // The spies are created after the scan, so that the scan's own signals are not counted.
    QSignalSpy updated(&manager, &MultiAccessPortManager::updated);
    QSignalSpy removed(&manager, &MultiAccessPortManager::userPortRemoved);
    // A scanned port's id is not a user port's id: the call returns false and signals nothing.
    EXPECT_FALSE(manager.removeUserPort(manager.scannedPorts().begin()->first));
    manager.removeUserPorts();
    EXPECT_EQ(updated.count() + removed.count(), 0);
    const int id = manager.addUserPort(std::make_shared<FakeAccessPort>());
    EXPECT_TRUE(manager.removeUserPort(id));
    EXPECT_EQ(removed.count(), 1);
}

TEST_F(MultiAccessPortManagerTest, keyringEventsClearMatchingKeyringIds)
{
    TestPortManager manager;
    auto a = std::make_shared<FakeAccessPort>();
    auto b = std::make_shared<FakeAccessPort>();
    a->setProperty(lumora::keys::KNX_KEYRING_ID, std::string("ring1"));
    b->setProperty(lumora::keys::KNX_KEYRING_ID, std::string("ring2"));
    manager.addUserPort(a);
    manager.addUserPort(b);
    // Event 1 leaves the ports alone. Event 2 clears the keyring id only in ports that hold the
    // named one, so ring1 goes from the first port and ring2 stays in the second. Event 0 clears
    // ring2 as well, although it does not name it.
    manager.onKeyingEvent(1, "ring1");
    EXPECT_EQ(a->getPropertyString(lumora::keys::KNX_KEYRING_ID), "ring1");
    manager.onKeyingEvent(2, "ring1");
    EXPECT_EQ(a->getPropertyString(lumora::keys::KNX_KEYRING_ID), "");
    EXPECT_EQ(b->getPropertyString(lumora::keys::KNX_KEYRING_ID), "ring2");
    manager.onKeyingEvent(0, "");
    EXPECT_EQ(b->getPropertyString(lumora::keys::KNX_KEYRING_ID), "");
}

TEST_F(MultiAccessPortManagerTest, shutdownStoresSettingsOnceAndKeepsBlacklist)
{
    {
        QSettings settings;
        settings.setValue("AccessPortManager/blacklist", QStringList{"Hidden"});
    }
    TestPortManager manager;
    EXPECT_EQ(manager.blacklist(), QStringList{"Hidden"});
    manager.addUserPort(std::make_shared<FakeAccessPort>());
    manager.shutdown();
    {
        QSettings settings;
        EXPECT_EQ(settings.value("AccessPortManager/blacklist").toStringList(), QStringList{"Hidden"});
        // The user ports are kept in the layout of a QSettings array: a size entry and elements
        // counted from 1, with each property's value below value.
        EXPECT_EQ(settings.value("AccessPortManager/userports/size").toInt(), 1);
        EXPECT_EQ(settings.value("AccessPortManager/userports/1/value/port.type").toString(), "test.knx");
        // Written between the two shutdowns and still there at the end, which shows that the
        // second one did not rebuild the group. The port list is empty by then, so storing it
        // again would replace the saved port with nothing.
        settings.setValue("AccessPortManager/marker", 1);
    }
    manager.shutdown();
    EXPECT_TRUE(manager.userPorts().empty());
    EXPECT_EQ(QSettings().value("AccessPortManager/marker").toInt(), 1);
}

TEST_F(MultiAccessPortManagerTest, destructionWithoutShutdownLogsAndStores)
{
    // Declared outside the inner block, so that it still captures when the manager's destructor
    // runs at the block's end.
    lumora::test::LogCapture log("mek.lumora.access.AccessPortManager");
    {
        // A plain subclass: no shutdown of its own in the destructor.
        struct Plain : MultiAccessPortManager
        {
        } manager;
        manager.addUserPort(std::make_shared<FakeAccessPort>());
    }
    EXPECT_EQ(log.count("MultiAccessPortManager::shutdown not called"), 1u);
    // The destructor makes up for the missing call: the port is stored although nobody called
    // shutdown.
    EXPECT_EQ(QSettings().value("AccessPortManager/userports/size").toInt(), 1);
}

TEST_F(MultiAccessPortManagerTest, storedPortOfUnknownTypeIsReportedAndSkipped)
{
    {
        QSettings settings;
        settings.setValue("AccessPortManager/userports/size", 1);
        settings.setValue("AccessPortManager/userports/1/value/port.type", "no.such.type");
        settings.setValue("AccessPortManager/userports/1/type_name/port.type", "QString");
    }
    // The capture has to exist before the manager, because the stored ports are created, and the
    // error logged, during construction.
    lumora::test::LogCapture log("mek.lumora.access.AccessPortManager");
    TestPortManager manager;
    EXPECT_TRUE(manager.userPorts().empty());
    EXPECT_EQ(log.count("Error in init user ports"), 1u);
}

TEST_F(MultiAccessPortManagerTest, scanSortsMarksBlacklistAndReportsProgress)
{
    {
        QSettings settings;
        settings.setValue("AccessPortManager/blacklist", QStringList{"Tunnel B"});
    }
    TestPortManager manager;
    // Tunnel B is delivered before Tunnel A on purpose, so that the expected order can only come
    // from sorting. The two inner lists are two jobs, which makes the progress 0 at the start, 50
    // after the first and 100 after the second.
    manager.jobs = {{test::portDescription("knx.ip.tunneling", "Tunnel B"),
                        test::portDescription("knx.ip.tunneling", "Tunnel A")},
        {test::portDescription("knx.usb", "Stick")}};
    QList<int> progress;
    // With the manager as context, the lambda runs on the manager's thread, so the list needs no
    // lock although the scan works on another one.
    QObject::connect(&manager, &MultiAccessPortManager::scanProgress, &manager, [&](int p) { progress << p; });
    manager.startScan();
    ASSERT_TRUE(manager.waitForScan());
    EXPECT_EQ(progress, (QList<int>{0, 50, 100}));
    std::vector<std::string> order;
    for (const auto& entry : manager.scannedPorts())
        order.push_back(entry.second->getPortType() + " " + entry.second->getDescription());
    // The ports are sorted by type and then by description before they get their ids, so walking
    // the map by id gives the display order.
    EXPECT_EQ(order, (std::vector<std::string>{"knx.ip.tunneling Tunnel A", "knx.ip.tunneling Tunnel B", "knx.usb Stick"}));
    auto ports = manager.scannedPorts();
    auto it = ports.begin();
    // A port that is not blacklisted has no such property at all, rather than one set to false.
    // The blacklisted port stays in the list and is only marked.
    EXPECT_FALSE(it->second->hasProperty(PORT_BLACKLIST_KEY));
    ++it;
    EXPECT_TRUE(it->second->getProperty(PORT_BLACKLIST_KEY).convert<bool>());
    EXPECT_EQ(it->second->getPropertyString(PORT_TYPE_DESCRIPTION_KEY), "KNXnet/IP Tunneling");
}

TEST_F(MultiAccessPortManagerTest, failingSearchReportsErrorAndLeavesNoPorts)
{
    TestPortManager manager;
    // The first scan succeeds so that there is a port to lose: the failing scan must leave an
    // empty list, not the result of the scan before.
    manager.jobs = {{test::portDescription("knx.ip.tunneling", "t0")}};
    manager.startScan();
    ASSERT_TRUE(manager.waitForScan());
    manager.failSearch = "no interface";
    QStringList errors;
    QObject::connect(&manager, &MultiAccessPortManager::scanError, &manager, [&](QString e) { errors << e; });
    manager.startScan();
    ASSERT_TRUE(manager.waitForScan());
    EXPECT_EQ(errors, QStringList{"I/O error: no interface"});
    EXPECT_TRUE(manager.scannedPorts().empty());
}

TEST_F(MultiAccessPortManagerTest, secondScanWhileOneRunsIsRefused)
{
    TestPortManager manager;
    lumora::test::Gate gate;
    manager.jobs = {{test::portDescription("knx.ip.tunneling", "t0")}};
    manager.beforeJobs = [&] { gate.wait(); };
    manager.startScan();
    // The scan counts as running as soon as startScan returns, whether or not its thread has got
    // to work; this is what makes the refusal below dependable.
    EXPECT_TRUE(manager.isScanning());
    EXPECT_THROW(manager.startScan(), Poco::IllegalStateException);
    // The gate must open before the wait, or the held scan would never end. The refused call
    // leaves the running scan intact, which still delivers its one port.
    gate.open();
    ASSERT_TRUE(manager.waitForScan());
    EXPECT_EQ(manager.scannedPorts().size(), 1u);
}

// Port threads (bus state) and the keyring read the lists while a scan runs
// on the pool: the scan is held between its start and its take-over, and a
// reader on another thread sees the whole old list, then the whole new one.
TEST_F(MultiAccessPortManagerTest, readersSeeTheOldListWhileAScanRebuildsIt)
{
    TestPortManager manager;
    const int user = manager.addUserPort(std::make_shared<FakeAccessPort>("u0"));
    manager.jobs = {{test::portDescription("knx.ip.tunneling", "t0"), test::portDescription("knx.ip.tunneling", "t1")}};
    manager.startScan();
    ASSERT_TRUE(manager.waitForScan());
    const MultiAccessPortManager::PortMap before = manager.getAccessPorts();
    ASSERT_EQ(before.size(), 3u);

    // Two gates make the timing certain: the scan opens the first to say that it has started, then
    // waits at the second until the test has done its reading.
    lumora::test::Gate scanning;
    lumora::test::Gate release;
    manager.beforeJobs = [&] {
        scanning.open();
        release.wait();
    };
    manager.jobs = {{test::portDescription("knx.ip.tunneling", "t2")}};
    manager.startScan();
    ASSERT_TRUE(scanning.wait());
    // Ids and descriptions of the list as a thread other than the GUI's reads it.
    using Listed = std::vector<std::pair<int, std::string>>;
    const auto listed = [](const MultiAccessPortManager::PortMap& ports) {
        Listed result;
        for (const auto& entry : ports)
            result.emplace_back(entry.first, entry.second->getDescription());
        return result;
    };
    const auto readElsewhere = [&] {
        MultiAccessPortManager::PortMap seen;
        std::thread reader([&] { seen = manager.getAccessPorts(); });
        reader.join();
        return listed(seen);
    };
    const Listed during = readElsewhere();
    std::vector<ConnectorPtr> lookedUp;
    // Looks up with false, so that a missing port gives an empty pointer. An exception leaving the
    // thread's function would end the whole program instead of failing the test.
    std::thread reader([&] {
        for (const auto& entry : before)
            lookedUp.push_back(manager.getAccessPort(entry.first, false));
    });
    reader.join();
    // The readings above are only collected, and compared after this line: a fatal check that
    // returned earlier would leave the scan waiting at the gate.
    release.open();
    ASSERT_TRUE(manager.waitForScan());
    const Listed after = readElsewhere();

    EXPECT_EQ(during, listed(before)) << "the old list stays until the new one is complete";
    for (std::size_t i = 0; i < lookedUp.size(); ++i)
        EXPECT_TRUE(lookedUp[i]) << "port " << i << " of the old list is found during the scan";
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after.front(), (std::pair<int, std::string>{user, "u0"}));
    EXPECT_EQ(after.back().second, "t2");
    // With the user port at id n, the old scan took n+1 and n+2, and t2 gets n+3.
    EXPECT_GT(after.back().first, listed(before).back().first) << "the new scan's ports take new ids";
}

/// The real scan jobs of the manager, taken only once the gate opens.
class HeldScanManager : public MultiAccessPortManager
{
public:
    // Shuts down here, while the gate and the scanJobs override still exist; in the base
    // destructor both are already gone.
    ~HeldScanManager() override { shutdown(); }
    lumora::test::Gate gate;

protected:
    // Must be called on the scan's own thread: startScan would otherwise block at the gate, which
    // the test opens only afterwards. The base class builds its jobs after the second set of
    // excluded types has arrived, so the types have to be fixed when the scan starts.
    std::vector<ScanJob> scanJobs() override
    {
        gate.wait();
        return MultiAccessPortManager::scanJobs();
    }
};

// The manager is one for the whole program, and each new tool bar hands it
// its excluded types, also while the previous bar's scan runs: that scan
// goes on with the types it started with.
TEST_F(MultiAccessPortManagerTest, aRunningScanKeepsTheTypesItStartedWith)
{
    HeldScanManager manager;
    manager.setExcludedPortTypes({"knx.ip.tunneling", "knx.ip.routing", "knx.ip.management"});
    QList<int> progress;
    QObject::connect(&manager, &MultiAccessPortManager::scanProgress, &manager, [&](int p) { progress << p; });
    QSignalSpy finished(&manager, &MultiAccessPortManager::scanFinished);
    manager.startScan();
    manager.setExcludedPortTypes({"knx.usb", "knx.ip.tunneling", "knx.ip.routing", "knx.ip.management"});
    manager.gate.open();
    ASSERT_TRUE(finished.wait(10000));
    // Only USB was left enabled at the start, which makes one job and the steps 0 and 100.
    EXPECT_EQ(progress, (QList<int>{0, 100})) << "the USB enumeration of the started scan ran";
    EXPECT_FALSE(manager.isPortTypeEnabled("knx.usb")) << "the next scan leaves USB out";
}

TEST_F(MultiAccessPortManagerTest, splitAndDisplayHelpers)
{
    TestPortManager manager;
    auto knx = std::make_shared<FakeAccessPort>("Knx");
    auto other = std::make_shared<lumora::test::LoopbackConnector>();
    const int knxId = manager.addUserPort(knx);
    const int otherId = manager.addUserPort(other);
    std::map<int, ConnectorPtr> knxPorts, otherPorts;
    // Sorts the ports into two maps under their unchanged ids, the fake KNX port into the first
    // and the loopback connector into the second.
    splitAccessPorts(manager.userPorts(), knxPorts, otherPorts);
    EXPECT_EQ(knxPorts.count(knxId), 1u);
    EXPECT_EQ(otherPorts.count(otherId), 1u);
    knx->setProperty(lumora::keys::KNX_PROGRAMMING_MODE, true);
    EXPECT_EQ(getAccessPortDisplayText(knx), "Knx (P)");
    // The blacklist is matched against the port's description, not its display text: Knx matches
    // although the port is shown as Knx (P) at this point. The match is case-sensitive, so knx
    // does not hit.
    EXPECT_TRUE(isBlacklisted(QStringList{"Knx"}, knx));
    EXPECT_FALSE(isBlacklisted(QStringList{"knx"}, knx));
}

} // namespace
} // namespace mek
