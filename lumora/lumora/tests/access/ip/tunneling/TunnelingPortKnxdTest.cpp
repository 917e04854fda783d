// The tunnelling port against knxd (core version 1, UDP, tunnelling version 1)
// inside a network namespace made by the test: made by the port factory,
// described, opened, telegrams both ways, the server's data, closed.

#include "access/core/AccessException.h"
#include "access/core/KnxPacket.h"
#include "access/core/PortKeys.h"
#include "access/ip/details/KnxNetIpDescriptionClient.h"
#include "access/ip/tunneling/TunnelingPort.h"

#include "support/ConnectorProbe.h"
#include "support/Eventually.h"
#include "support/KnxdServer.h"
#include "support/LogCapture.h"

#include <Poco/Exception.h>

#include <fstream>
#include <sstream>

namespace lumora {
namespace access {
namespace {

using Bytes = std::vector<uint8_t>;
using test::eventually;

/// L_Data.req, group write of 5 to 1/2/4, source 0.0.0 (the server fills it in).
const Bytes GROUP_WRITE_REQ = {0x11, 0x00, 0xBC, 0xE0, 0x00, 0x00, 0x0A, 0x04, 0x01, 0x00, 0x85};

// Like the connector's fixture, but one level up: the port comes from the factory and starts
// closed, and the probe records both its events and its received frames.
class TunnelingPortKnxdTest : public test::KnxdTest
{
protected:
    void SetUp() override
    {
        KnxdTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        port = knxd().tunnelingPort();
        // A fatal failure in SetUp keeps the test body from running, so the tests can use the port
        // without checking it for null.
        ASSERT_TRUE(port) << "the factory makes tunnelling ports";
        probe.reset(new test::ConnectorProbe(*port));
    }
    void TearDown() override
    {
        // The probe was built on the port object, so it goes while the port still exists.
        probe.reset();
        port.reset();
        KnxdTest::TearDown();
    }

    std::shared_ptr<TunnelingPort> port;
    std::unique_ptr<test::ConnectorProbe> probe;
};

TEST_F(TunnelingPortKnxdTest, descriptionOfTypedInServer)
{
    KnxNetIpDescriptionClient client;
    const KnxNetIpDeviceRecord record = client.describe(test::NetworkNamespace::SERVER_ADDRESS,
        knxd().serverAddress(), knxd().port(), false);
    EXPECT_EQ("knxd-testbus", record.getFriendlyName());
    // 0xFA is 250, the server's own address; the tunnel addresses handed to clients start at
    // 0x11F0.
    EXPECT_EQ(0x11FA, record.getIndividualAddress()) << "1.1.250";
    EXPECT_EQ(knxd().serverAddress(), record.getIpAddress().toString());
    EXPECT_EQ(knxd().port(), record.getPort());
    EXPECT_TRUE(record.hasService(2)) << "core";
    EXPECT_TRUE(record.hasService(4)) << "tunnelling";
    EXPECT_TRUE(record.hasService(5)) << "routing";
}

TEST_F(TunnelingPortKnxdTest, descriptionOfSilentHostTimesOut)
{
    KnxNetIpDescriptionClient client;
    try
    {
        client.describe(test::NetworkNamespace::SERVER_ADDRESS, knxd().serverAddress(), 3999, false);
        FAIL() << "nobody answers on 3999";
    }
    catch (const Poco::Exception& e)
    {
        // The exact text matters: it shows that the wait for the description response ran out, and
        // not that some other step failed with a Poco exception.
        EXPECT_EQ("Timeout KNXnet/IP description response frame", e.message());
    }
}

TEST_F(TunnelingPortKnxdTest, opensWithTheServersDataAndCloses)
{
    port->open();
    EXPECT_TRUE(port->isOpen());
    EXPECT_EQ("knxd-testbus", port->getAs<std::string>(keys::TUNNELING_DEVICE_NAME));
    EXPECT_EQ(1u, port->getAs<unsigned>(keys::TUNNELING_CORE_VERSION));
    EXPECT_EQ(1u, port->getAs<unsigned>(keys::TUNNELING_TRANSPORT_PROTOCOL)) << "core version 1: UDP";
    // Two addresses must not be mixed up here: 0x11F0 belongs to this tunnel and was assigned on
    // connecting, while 0x11FA below belongs to the server itself.
    EXPECT_EQ(0x11F0u, port->getAs<unsigned>(keys::KNX_IP_TUNNEL_INDIVIDUAL_ADDRESS)) << "1.1.240 from the CRD";
    EXPECT_EQ(0x11FAu, port->getIndividualAddress()) << "the server's own address";
    EXPECT_EQ("knxd-testbus " + knxd().serverAddress(), port->getDescription());
    EXPECT_TRUE(eventually([&] { return probe->hasEvent(2); })) << "opened (delivered by the notification thread)";
    port->close();
    EXPECT_FALSE(port->isOpen());
    // The port already reports closed at this point, but the event may come a little later, hence
    // the wait.
    EXPECT_TRUE(eventually([&] { return probe->hasEvent(4); }));
}

TEST_F(TunnelingPortKnxdTest, groupWriteFromKnxtoolArrivesWithEvent9)
{
    port->open();
    // Drops what the opening left behind, so the frame and event 9 below come from after this
    // point.
    probe->clear();
    knxd().groupSwrite("1/2/3", 1);
    ASSERT_TRUE(eventually([&] { return probe->countReceived(0x29) > 0; })) << "no L_Data.ind";
    EXPECT_TRUE(eventually([&] { return probe->hasEvent(9); })) << "packet received, raised after the packet";
    bool found = false;
    // Other frames may have been recorded as well, so one match among them is enough. The size
    // check comes first because it guards the reads of bytes 6 and 7; 0x0A 0x03 is 1/2/3.
    for (const Bytes& frame : probe->received())
        found = found || (frame.size() > 8 && frame[0] == 0x29 && frame[6] == 0x0A && frame[7] == 0x03);
    EXPECT_TRUE(found) << "to 1/2/3";
}

TEST_F(TunnelingPortKnxdTest, ourGroupWriteShowsInTheBusMonitor)
{
    port->open();
    test::TemporaryDirectory directory;
    const std::string log = directory.path() + "/vbusmonitor.log";
    const pid_t monitor = netns().spawn({"knxtool", "vbusmonitor1", knxd().socketUrl()}, log);
    // Reads the whole log again on each call, since the monitor keeps appending to it. If the file
    // cannot be opened yet, the text is empty and the answer is simply no.
    const auto shown = [&] {
        std::ifstream in(log);
        std::stringstream text;
        text << in.rdbuf();
        return text.str().find("1/2/4") != std::string::npos;
    };
    // The monitor says nothing while it attaches, so a telegram sent before
    // that is never shown: send again every 200 ms until it is (10 s at most).
    bool seen = false;
    // The loop ends at the first sighting. Each round sends one more telegram, so the bus may
    // carry several of them, which does no harm because only the presence of the address is
    // checked.
    for (int attempt = 0; attempt < 50 && !seen; ++attempt)
    {
        port->send(std::make_shared<KnxPacket>(GROUP_WRITE_REQ));
        seen = eventually(shown, 200);
    }
    // Stops the monitor before the result is checked and before the temporary directory with its
    // log goes out of scope.
    test::stopProcess(monitor);
    EXPECT_TRUE(seen) << "vbusmonitor1 did not show the group write to 1/2/4";
}

// The server is gone: the tunnel's DISCONNECT exchange fails. The close goes
// on and ends, and what it could not do is in the log, not lost.
TEST_F(TunnelingPortKnxdTest, closeAfterTheServerWentLogsTheFailedDisconnect)
{
    // The capture is in place before the port does anything, so the warning of the close cannot be
    // missed.
    test::LogCapture log("knx.access.TunnelingPort");
    port->open();
    // The close has a tunnel to disconnect only if the port really was open; otherwise the log
    // check below would mean nothing.
    ASSERT_TRUE(port->isOpen());
    knxd().stop();
    port->close();
    EXPECT_FALSE(port->isOpen());
    EXPECT_TRUE(eventually([&] { return probe->hasEvent(4); }));
    // Exactly one entry: the failure is neither swallowed nor reported twice. It is a warning
    // because the port still ends up closed.
    EXPECT_EQ(1u, log.count("Closing the tunnelling connection failed"));
    EXPECT_EQ(Poco::Message::PRIO_WARNING, log.priorityOf("Closing the tunnelling connection failed"));
}

TEST_F(TunnelingPortKnxdTest, sendWhileClosedFailsWithPortOpenException)
{
    try
    {
        port->send(std::make_shared<KnxPacket>(GROUP_WRITE_REQ));
        FAIL() << "sent on a closed port";
    }
    catch (const PortOpenException& e)
    {
        EXPECT_EQ(0x1002, e.code());
    }
    // The failure is both thrown and stored as a property of the port, so the code can still be
    // read after the exception is gone.
    EXPECT_EQ(0x1002, port->getAs<int>("last_error_code")) << "last error recorded";
}

TEST_F(TunnelingPortKnxdTest, openOnSilentHostFailsWithoutConnecting)
{
    // Only the port number changes: the address is still that of the running server, but nothing
    // answers on 3999.
    port->setServerPort(3999);
    EXPECT_THROW(port->open(), Poco::Exception);
    EXPECT_FALSE(port->isOpen());
}

} // namespace
} // namespace access
} // namespace lumora
