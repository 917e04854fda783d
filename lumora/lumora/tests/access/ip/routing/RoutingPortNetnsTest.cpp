// The routing port on a KNX multicast group inside network namespaces made by
// the test: the port under test on knx0 (10.231.0.1) of the test's namespace,
// its peers (a second routing port, a scripted group member, knxd) on knx1
// (10.231.0.2) split off into a namespace of their own, so that each side sees
// the other's datagrams once and nobody else's. Multicast never leaves them.

#include "access/core/AccessException.h"
#include "access/core/KnxPacket.h"
#include "access/core/PortKeys.h"
#include "access/ip/routing/RoutingPort.h"
#include "frame/knxnetip/KnxNetIpFrame.h"
#include "frame/knxnetip/secure/SecureWrapperBody.h"
#include "frame/knxnetip/secure/TimerNotifyBody.h"
#include "knxsecurity/IpSecurity.h"

#include "support/ConnectorProbe.h"
#include "support/Eventually.h"
#include "support/KnxdServer.h"
#include "support/LogCapture.h"
#include "support/PrintedName.h"
#include "support/RoutingGroupPeer.h"
#include "support/SecureVectors.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <thread>

namespace lumora {
namespace access {
namespace {

using Bytes = std::vector<uint8_t>;
using test::eventually;
namespace fk = frame::knxnetip;

constexpr uint16_t ROUTING_INDICATION = 0x0530;
constexpr uint16_t ROUTING_SYSTEM_BROADCAST = 0x0533;
// This is 1330 in decimal, the form in which the port's log message names the service.
constexpr uint16_t ROUTING_BUSY = 0x0532;
// These are the two ends of the veth pair. Most fixtures put the port under test on the first and
// its peers on the second; RoutingPortKnxdTest swaps them.
const char* const OWN_ADDRESS = test::NetworkNamespace::SERVER_ADDRESS;
const char* const PEER_ADDRESS = test::NetworkNamespace::PEER_ADDRESS;

/// L_Data.req, group write of 1 to 1/2/1, source 0, repeat bit clear.
const Bytes GROUP_WRITE_REQ = {0x11, 0x00, 0x9C, 0xE0, 0x00, 0x00, 0x0A, 0x01, 0x01, 0x00, 0x81};
/// The same after auto-adapt: L_Data.ind, repeat bit set, source 0xFF12.
const Bytes GROUP_WRITE_IND = {0x29, 0x00, 0xBC, 0xE0, 0xFF, 0x12, 0x0A, 0x01, 0x01, 0x00, 0x81};
// The local confirmation: the bytes of GROUP_WRITE_IND with the message code 0x2E instead of 0x29.
// It shows the adapted source and repeat bit, not those of the request.
const Bytes GROUP_WRITE_CON = {0x2E, 0x00, 0xBC, 0xE0, 0xFF, 0x12, 0x0A, 0x01, 0x01, 0x00, 0x81};

// Puts the KNXnet/IP header in front of a body, giving the bytes of one UDP datagram.
Bytes datagram(uint16_t serviceType, const Bytes& body)
{
    return fk::KnxNetIpFrame(serviceType, body).getVector();
}

Bytes bodyOf(const Bytes& datagramBytes)
{
    // The header is 6 bytes long. An empty result of waitForService ends here too, so a missing
    // datagram shows up as an unequal body and not as an iterator past the end.
    if (datagramBytes.size() <= 6)
        return Bytes();
    return Bytes(datagramBytes.begin() + 6, datagramBytes.end());
}

/// An L_Data.ind from 1.1.9 with control field 1 and destination as given.
Bytes indication(uint8_t controlField1, uint16_t destination, bool group, uint8_t value)
{
    // The top bit of the second control byte marks a group destination, hence 0xE0 or 0x60. For
    // destination 0x3F07 and value 7 the frame ends in 0x3F, 0x07, 0x01, 0x00, 0x87. Tests give
    // their telegrams different values or destinations so that they can be told apart.
    return {0x29, 0x00, controlField1, static_cast<uint8_t>(group ? 0xE0 : 0x60), 0x11, 0x09,
        static_cast<uint8_t>(destination >> 8), static_cast<uint8_t>(destination & 0xFF), 0x01, 0x00,
        static_cast<uint8_t>(0x80 | value)};
}

// Compares whole frames byte for byte, so a telegram with another source address or repeat bit
// does not count as found.
bool contains(const std::vector<Bytes>& list, const Bytes& bytes)
{
    return std::find(list.begin(), list.end(), bytes) != list.end();
}

// Plays another member of the secure group: wraps a complete inner datagram, header included,
// under the given key. The sequence is the sender's timer value, which the receiving port compares
// with its own timer. Session identifier 0 stands for multicast, as no session exists there.
Bytes secureWrapper(uint64_t sequence, const Bytes& inner, const Bytes& key)
{
    fk::SecureWrapperBody body;
    body.setSecureSessionIdentifier(0);
    body.setSequenceInformation(sequence);
    body.setSerialNumber({0x00, 0xFA, 0x12, 0x34, 0x56, 0x78});
    body.setMessageTag(0x0102);
    fk::KnxNetIpFrame wrapper(fk::SECURE_WRAPPER, body);
    // Has to come after the fields are set, because KNX IP Secure computes the authentication code
    // over them as well as over the inner frame.
    knxsecurity::IpSecurity::encryptSecureWrapper(wrapper, frame::Buffer(inner), key);
    return wrapper.getVector();
}

// Builds an authentic TIMER_NOTIFY in two passes, since the authentication code is calculated from
// a frame that already holds the timer value, serial number and tag.
Bytes timerNotify(uint64_t value, const Bytes& key)
{
    fk::TimerNotifyBody body;
    body.setTimerValue(value);
    body.setSerialNumber({0x00, 0xFA, 0x12, 0x34, 0x56, 0x78});
    body.setMessageTag(0x4242);
    fk::KnxNetIpFrame frame(fk::TIMER_NOTIFY, body);
    body.setMessageAuthenticationCode(knxsecurity::IpSecurity::calculateTimerNotifyMac(frame, key));
    // The body was changed after the frame was built, so it is set again; otherwise the datagram
    // would go out without its authentication code.
    frame.setBody(body);
    return frame.getVector();
}

/// The published wrapper: inner ROUTING_INDICATION with this cEMI frame.
const Bytes PUBLISHED_CEMI = {0x29, 0x00, 0xBC, 0xD0, 0x11, 0x59, 0x0A, 0xDE, 0x01, 0x00, 0x81};
// The timer value carried by the published wrapper. Tests place their own wrappers relative to it:
// 10000 below is outdated, 100000 above is ahead of the group timer.
constexpr uint64_t PUBLISHED_SEQUENCE = 0xC0C1C2C3C4C5ull;

// Joins the three parts in wire order: fields, encrypted inner frame, authentication code. The
// result is a complete datagram and goes to the peer's send as it is, without datagram().
Bytes publishedWrapper()
{
    Bytes bytes = test::ipsecure::WRAPPER_FIELDS;
    bytes.insert(bytes.end(), test::ipsecure::ENCRYPTED_INNER.begin(), test::ipsecure::ENCRYPTED_INNER.end());
    bytes.insert(bytes.end(), test::ipsecure::WRAPPER_MAC.begin(), test::ipsecure::WRAPPER_MAC.end());
    return bytes;
}

// Holds the port under test and whichever peer a test asks for. SetUp leaves the port closed so
// that a test can still set its key, group or interface before open(). Whatever opens a socket on
// the peer side has to do so through peerNamespace->runInside.
class RoutingPortNetnsTest : public test::NetnsTest
{
protected:
    void SetUp() override
    {
        NetnsTest::SetUp();
        // A skip or fatal failure in the base class only returns from its SetUp, so it has to be
        // checked here before the namespaces are used. The same holds after splitPeer().
        if (IsSkipped() || HasFatalFailure())
            return;
        peerNamespace = splitPeer();
        if (IsSkipped() || HasFatalFailure())
            return;
        port = std::make_shared<RoutingPort>();
        port->setProperty(keys::ROUTING_NETWORK_INTERFACE, std::string(OWN_ADDRESS));
        // The probe is attached while the port is still closed, so it misses none of the port's
        // notifications.
        probe.reset(new test::ConnectorProbe(*port));
    }

    // The order matters: the probes go before the ports they refer to, and the peer's objects go
    // before their namespace. It also has to work after a SetUp that returned early, when some of
    // these pointers are still null.
    void TearDown() override
    {
        probe.reset();
        port.reset();
        // The port's timer synchronisation logs until the port is gone.
        routingLog.reset();
        peerProbe.reset();
        if (peerNamespace)
            peerNamespace->runInside([&] {
                // Destroyed inside the namespace in which their sockets were opened, and before
                // that namespace itself is released.
                peerPort.reset();
                peer.reset();
            });
        peerNamespace.reset();
        NetnsTest::TearDown();
    }

    /// A capture of the port's log that lives until the port is gone.
    test::LogCapture& captureRoutingLog()
    {
        routingLog.reset(new test::LogCapture("knx.access.RoutingPort"));
        return *routingLog;
    }

    void startPeer()
    {
        // A socket belongs to the network namespace of the thread that creates it, hence
        // runInside. Start the peer before sending anything it should see, as a multicast datagram
        // is not kept for members that join later.
        peerNamespace->runInside([&] { peer.reset(new test::RoutingGroupPeer(PEER_ADDRESS)); });
    }

    // Opens a second real port as the peer, secure if a key is given and plain if the key is
    // empty. Its address 0x1201 appears as the source bytes 0x12, 0x01 in adapted telegrams, which
    // sets them apart from the 0xFF12 of the port under test.
    void openPeerPort(const Bytes& key = Bytes())
    {
        peerPort = std::make_shared<RoutingPort>();
        peerPort->setProperty(keys::ROUTING_NETWORK_INTERFACE, std::string(PEER_ADDRESS));
        peerPort->setProperty(keys::KNX_INDIVIDUAL_ADDRESS, 0x1201u);
        if (!key.empty())
        {
            peerPort->setBackboneKey(key);
            peerPort->setProperty(keys::ROUTING_SECURITY_IS_SECURE, true);
        }
        peerProbe.reset(new test::ConnectorProbe(*peerPort));
        // Only open() has to run in the peer's namespace; setting properties and attaching the
        // probe create no socket.
        peerNamespace->runInside([&] { peerPort->open(); });
    }

    // Call this before open(), so that the port is secure from its first datagram on. The peer
    // needs the same key to be understood.
    void makeSecure(const Bytes& key)
    {
        port->setBackboneKey(key);
        port->setProperty(keys::ROUTING_SECURITY_IS_SECURE, true);
    }

    /// Sends the marker (a group write to 7/7/7) from the peer and waits for it.
    bool sendMarker(const std::function<void(const Bytes&)>& send)
    {
        // The marker works as a barrier: once it has arrived, telegrams sent before it on the same
        // path have been handled, so one that is still missing was dropped and is not merely late.
        // The send function decides whether it travels plain or wrapped. Use it once per test,
        // since the probe keeps what it has received.
        const Bytes marker = indication(0xBC, 0x3F07, true, 7);
        send(marker);
        return eventually([&] { return contains(probe->received(), marker); });
    }

    std::unique_ptr<test::NetworkNamespace> peerNamespace;
    std::shared_ptr<RoutingPort> port;
    std::unique_ptr<test::ConnectorProbe> probe;
    std::unique_ptr<test::LogCapture> routingLog;
    // A test uses either this second port, made by openPeerPort, or the scripted peer made by
    // startPeer; the other one stays null.
    std::shared_ptr<RoutingPort> peerPort;
    std::unique_ptr<test::ConnectorProbe> peerProbe;
    std::unique_ptr<test::RoutingGroupPeer> peer;
};

TEST_F(RoutingPortNetnsTest, defaultInterfaceIsTheFirstMulticastOne)
{
    port->setProperty(keys::ROUTING_NETWORK_INTERFACE, std::string("0.0.0.0"));
    port->open();
    EXPECT_TRUE(port->isOpen());
    // Opening replaces the unspecified address by the interface that was chosen, so the property
    // now names a real address.
    EXPECT_EQ(OWN_ADDRESS, port->getAs<std::string>(keys::ROUTING_NETWORK_INTERFACE));
    EXPECT_EQ(std::string("224.0.23.12 on ") + OWN_ADDRESS, port->getDescription());
    port->close();
    EXPECT_FALSE(port->isOpen());
}

TEST_F(RoutingPortNetnsTest, groupWriteReachesSecondPortAdaptedAndIsConfirmedLocally)
{
    port->open();
    // Both ports have to be members of the group before the first send, because a lost datagram is
    // not repeated.
    openPeerPort();
    port->send(std::make_shared<KnxPacket>(GROUP_WRITE_REQ));
    ASSERT_TRUE(eventually([&] { return contains(peerProbe->received(), GROUP_WRITE_IND); }))
        << "the second port did not receive the adapted group write";
    EXPECT_TRUE(eventually([&] { return peerProbe->hasEvent(KnxPort::EVENT_PACKET_RECEIVED); }));
    EXPECT_TRUE(eventually([&] { return contains(probe->received(), GROUP_WRITE_CON); })) << "no local L_Data.con";
    EXPECT_TRUE(eventually([&] { return contains(probe->sent(), GROUP_WRITE_REQ); }))
        << "the transmit notification shows the frame as handed over";
    // Our own datagram came back as echo only, never as a received telegram.
    EXPECT_FALSE(contains(probe->received(), GROUP_WRITE_IND));

    // And the other way round, with the peer's own address.
    const Bytes fromPeer = {0x29, 0x00, 0xBC, 0xE0, 0x12, 0x01, 0x0A, 0x02, 0x01, 0x00, 0x80};
    // The source is left at 0 so that the peer port fills in its own 0x1201; fromPeer above shows
    // the result as an L_Data.ind.
    peerPort->send(std::make_shared<KnxPacket>(Bytes{0x11, 0x00, 0xBC, 0xE0, 0x00, 0x00, 0x0A, 0x02, 0x01, 0x00, 0x80}));
    EXPECT_TRUE(eventually([&] { return contains(probe->received(), fromPeer); }));
}

TEST_F(RoutingPortNetnsTest, withoutAutoAdaptTheRequestGoesOutUnchangedAndUnconfirmed)
{
    startPeer();
    port->setProperty(keys::ROUTING_AUTO_ADAPT, false);
    port->open();
    port->send(std::make_shared<KnxPacket>(GROUP_WRITE_REQ));
    // The peer looks at the raw datagram, so the comparison shows that message code 0x11, source 0
    // and the clear repeat bit all went out as given.
    const Bytes seen = peer->waitForService(ROUTING_INDICATION, test::EVENTUALLY_WAIT_MS);
    EXPECT_EQ(GROUP_WRITE_REQ, bodyOf(seen));
    EXPECT_EQ(0u, probe->countReceived(0x2E)) << "an unadapted request is not confirmed";
}

struct ServiceCase
{
    const char* name;
    Bytes cemi;
    uint16_t serviceType;
};

TEST_F(RoutingPortNetnsTest, systemBroadcastsChooseTheirService)
{
    // In the first frame control field 1 is 0xAC, which is 0xBC without bit 0x10, and that selects
    // the system broadcast service. The next two keep 0xBC and differ only in the last byte: 0x01
    // still goes out as a system broadcast, 0x02 as an ordinary indication.
    const ServiceCase cases[] = {
        {"system broadcast bit clear", {0x29, 0x00, 0xAC, 0xE0, 0x11, 0x09, 0x00, 0x00, 0x01, 0x00, 0x81},
            ROUTING_SYSTEM_BROADCAST},
        {"network parameter read, test info 01",
            {0x29, 0x00, 0xBC, 0xE0, 0x11, 0x09, 0x00, 0x00, 0x06, 0x01, 0xC8, 0x00, 0x00, 0x00, 0xB0, 0x01},
            ROUTING_SYSTEM_BROADCAST},
        {"network parameter read, test info 02",
            {0x29, 0x00, 0xBC, 0xE0, 0x11, 0x09, 0x00, 0x00, 0x06, 0x01, 0xC8, 0x00, 0x00, 0x00, 0xB0, 0x02},
            ROUTING_INDICATION},
        {"plain group write", indication(0xBC, 0x0A01, true, 1), ROUTING_INDICATION},
    };
    startPeer();
    port->open();
    for (const ServiceCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The first two cases expect the same service, so without clearing, the second wait could
        // be satisfied by the datagram of the first.
        peer->clear();
        port->send(std::make_shared<KnxPacket>(c.cemi));
        const Bytes seen = peer->waitForService(c.serviceType, test::EVENTUALLY_WAIT_MS);
        EXPECT_EQ(c.cemi, bodyOf(seen));
    }
}

// Only the link layer verdict is stored, because the raw layer has to let each of the cases
// through.
struct FilterCase
{
    const char* name;
    Bytes cemi;
    bool passesLinkLayer;
};

// Each frame ends in a different value, so that the probe's list shows exactly which ones passed.
// The acknowledge case uses 0xBE, that is 0xBC with bit 0x02 set. 0xFF12 is the address the port
// under test holds by default.
const FilterCase FILTER_CASES[] = {
    {"individual to other device", indication(0xB0, 0x1101, false, 1), false},
    {"individual to own address", indication(0xB0, 0xFF12, false, 2), true},
    {"group address", indication(0xBC, 0x0A05, true, 3), true},
    {"broadcast", indication(0xB0, 0x0000, true, 4), true},
    {"ack request bit", indication(0xBE, 0x0A06, true, 5), false},
    {"L_Raw.ind", {0x2D, 0x00, 0xBC, 0xE0, 0x11, 0x09, 0x0A, 0x07, 0x01, 0x00, 0x86}, false},
};

struct LayerCase
{
    const char* name;
    uint32_t layer;
};

void PrintTo(const LayerCase& c, std::ostream* os)
{
    *os << c.name;
}

// Joins the namespace fixture with a layer parameter, so that the same traffic runs once per
// layer.
class RoutingPortFilterTest : public RoutingPortNetnsTest, public ::testing::WithParamInterface<LayerCase>
{
};

TEST_P(RoutingPortFilterTest, receivedIndicationsFilteredByLayer)
{
    startPeer();
    port->open();
    // The layer is set on the open port and before the peer sends anything, so the whole batch
    // meets the same filter.
    port->setLayer(GetParam().layer);
    for (const FilterCase& c : FILTER_CASES)
        peer->send(datagram(ROUTING_INDICATION, c.cemi));
    // A system broadcast passes whatever the filter says.
    const Bytes systemBroadcast = indication(0xB0, 0x1101, false, 9);
    // Its destination 0x1101 is the one that the link layer refuses in the first filter case; here
    // the service type alone lets it through.
    peer->send(datagram(ROUTING_SYSTEM_BROADCAST, systemBroadcast));
    ASSERT_TRUE(sendMarker([&](const Bytes& marker) { peer->send(datagram(ROUTING_INDICATION, marker)); }));
    EXPECT_TRUE(eventually([&] { return contains(probe->received(), systemBroadcast); }));
    const bool raw = GetParam().layer == KnxPort::LAYER_RAW;
    // With LAYER_RAW all six frames must have arrived, otherwise just those marked as passing. The
    // marker above came last on the same group, so a frame absent now was filtered.
    for (const FilterCase& c : FILTER_CASES)
        EXPECT_EQ(raw || c.passesLinkLayer, contains(probe->received(), c.cemi)) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Layers, RoutingPortFilterTest,
    ::testing::Values(LayerCase{"LinkLayer", KnxPort::LAYER_LINK}, LayerCase{"Raw", KnxPort::LAYER_RAW}),
    test::PrintedName());

TEST_F(RoutingPortNetnsTest, otherGroupTakesOnlySystemBroadcastsOfTheSystemGroup)
{
    std::unique_ptr<test::RoutingGroupPeer> otherGroup;
    peerNamespace->runInside([&] {
        peer.reset(new test::RoutingGroupPeer(PEER_ADDRESS));
        otherGroup.reset(new test::RoutingGroupPeer(PEER_ADDRESS, "224.0.23.13"));
    });
    port->setProperty(keys::ROUTING_MULTICAST_ADDRESS, std::string("224.0.23.13"));
    port->open();
    // Received: on the system group only system broadcasts count.
    const Bytes onSystemGroup = indication(0xBC, 0x0A11, true, 1);
    // Goes to an ordinary group address, so it is the service type and not a broadcast destination
    // that makes the port accept it.
    const Bytes systemBroadcast = indication(0xB0, 0x0A12, true, 2);
    peer->send(datagram(ROUTING_INDICATION, onSystemGroup));
    peer->send(datagram(ROUTING_SYSTEM_BROADCAST, systemBroadcast));
    // The marker has to travel on the port's own group, as a routing indication on the system
    // group would be dropped.
    ASSERT_TRUE(sendMarker([&](const Bytes& marker) { otherGroup->send(datagram(ROUTING_INDICATION, marker)); }));
    // The marker came by another group and says nothing about this one. This broadcast was sent
    // after onSystemGroup on the same group, so its arrival shows that the earlier datagram had
    // its turn before the check below.
    EXPECT_TRUE(eventually([&] { return contains(probe->received(), systemBroadcast); }));
    EXPECT_FALSE(contains(probe->received(), onSystemGroup)) << "a routing indication of 224.0.23.12 passed";
    // Sent: system broadcasts on the system group, the rest on our own group.
    const Bytes broadcastFrame = {0x29, 0x00, 0xAC, 0xE0, 0x11, 0x09, 0x00, 0x00, 0x01, 0x00, 0x81};
    port->send(std::make_shared<KnxPacket>(broadcastFrame));
    port->send(std::make_shared<KnxPacket>(indication(0xBC, 0x0A13, true, 3)));
    EXPECT_EQ(broadcastFrame, bodyOf(peer->waitForService(ROUTING_SYSTEM_BROADCAST, test::EVENTUALLY_WAIT_MS)));
    EXPECT_EQ(indication(0xBC, 0x0A13, true, 3),
        bodyOf(otherGroup->waitForService(ROUTING_INDICATION, test::EVENTUALLY_WAIT_MS)));
    // Checked only after the other group has received the telegram, so a copy sent to the system
    // group as well would normally be there by now.
    EXPECT_TRUE(peer->ofService(ROUTING_INDICATION).empty());
    // This member is local to the test and not covered by TearDown, so it is released here inside
    // its namespace.
    peerNamespace->runInside([&] { otherGroup.reset(); });
}

TEST_F(RoutingPortNetnsTest, unexpectedServiceIsLoggedAndDropped)
{
    // The capture starts before open(), so that no message of the port is missed.
    test::LogCapture& log = captureRoutingLog();
    startPeer();
    port->open();
    // A busy message is valid on a routing group but carries no telegram. The port must log it
    // with its number, 0x0532 being 1330, and stay open.
    peer->send(datagram(ROUTING_BUSY, {0x06, 0x00, 0x00, 0x64, 0x00, 0x00}));
    EXPECT_TRUE(log.waitFor("Received unexpected frame 1330", test::EVENTUALLY_WAIT_MS));
    EXPECT_TRUE(port->isOpen());
}

// Secure routing against the scripted group member and the published vector.

TEST_F(RoutingPortNetnsTest, publishedSecureWrapperIsDecryptedAndDelivered)
{
    makeSecure(test::ipsecure::ROUTING_KEY);
    startPeer();
    port->open();
    peer->send(publishedWrapper());
    EXPECT_TRUE(eventually([&] { return contains(probe->received(), PUBLISHED_CEMI); }));
}

TEST_F(RoutingPortNetnsTest, wrapperWithOtherKeyIsDropped)
{
    test::LogCapture& log = captureRoutingLog();
    makeSecure(Bytes(16, 0x55));
    startPeer();
    port->open();
    peer->send(publishedWrapper());
    // Waiting for the message proves that the wrapper reached the port and was refused there, and
    // did not just get lost on the way.
    EXPECT_TRUE(log.waitFor("Received invalid secure wrapper frame: ", test::EVENTUALLY_WAIT_MS));
    ASSERT_TRUE(sendMarker([&](const Bytes& marker) {
        // Wrapped under the port's own key, so the marker also shows that the port still accepts
        // good wrappers after a refused one.
        peer->send(secureWrapper(PUBLISHED_SEQUENCE, datagram(ROUTING_INDICATION, marker), Bytes(16, 0x55)));
    }));
    EXPECT_FALSE(contains(probe->received(), PUBLISHED_CEMI));
}

TEST_F(RoutingPortNetnsTest, unsecuredIndicationIsDroppedWhileSecure)
{
    test::LogCapture& log = captureRoutingLog();
    makeSecure(test::ipsecure::ROUTING_KEY);
    startPeer();
    port->open();
    const Bytes plain = indication(0xBC, 0x0A09, true, 1);
    peer->send(datagram(ROUTING_INDICATION, plain));
    // The marker must be wrapped here, since a plain one would be dropped just like the telegram
    // under test.
    ASSERT_TRUE(sendMarker([&](const Bytes& marker) {
        peer->send(secureWrapper(PUBLISHED_SEQUENCE, datagram(ROUTING_INDICATION, marker), test::ipsecure::ROUTING_KEY));
    }));
    EXPECT_FALSE(contains(probe->received(), plain)) << "a plain indication passed the secure port";
    // Exactly one: the plain indication was reported, and the wrapped marker was not mistaken for
    // an unsecured one.
    EXPECT_EQ(1u, log.count("Dropped unsecured routing indication"));
}

class RoutingPortOutdatedTest : public RoutingPortNetnsTest, public ::testing::WithParamInterface<LayerCase>
{
};

// Runs in both layers because the timer check must not depend on the layer filter: LAYER_RAW lets
// every telegram of the filter table through, but not an outdated wrapper.
TEST_P(RoutingPortOutdatedTest, outdatedWrapperIsDroppedInEveryLayer)
{
    test::LogCapture& log = captureRoutingLog();
    const Bytes& key = test::ipsecure::ROUTING_KEY;
    makeSecure(key);
    startPeer();
    port->open();
    port->setLayer(GetParam().layer);
    // The published wrapper moves our timer to its sequence information.
    peer->send(publishedWrapper());
    // The port's timer has to be at the published value before the next step; until then the
    // wrapper below would not be outdated.
    ASSERT_TRUE(eventually([&] { return contains(probe->received(), PUBLISHED_CEMI); }));
    const Bytes replayed = indication(0xBC, 0x0A0A, true, 2);
    // Correctly encrypted under the right key, so its age is the only reason to drop it.
    peer->send(secureWrapper(PUBLISHED_SEQUENCE - 10000, datagram(ROUTING_INDICATION, replayed), key));
    ASSERT_TRUE(sendMarker([&](const Bytes& marker) {
        // The port's timer has kept running since the published wrapper, so the marker is placed
        // well ahead of it and cannot count as outdated itself.
        peer->send(secureWrapper(PUBLISHED_SEQUENCE + 100000, datagram(ROUTING_INDICATION, marker), key));
    }));
    EXPECT_FALSE(contains(probe->received(), replayed));
    EXPECT_EQ(1u, log.count("Ignore outdated secure wrapper frame"));
}

INSTANTIATE_TEST_SUITE_P(Layers, RoutingPortOutdatedTest,
    ::testing::Values(LayerCase{"LinkLayer", KnxPort::LAYER_LINK}, LayerCase{"Raw", KnxPort::LAYER_RAW}),
    test::PrintedName());

TEST_F(RoutingPortNetnsTest, secureSendIsWrappedWithTheGroupTimer)
{
    const Bytes& key = test::ipsecure::ROUTING_KEY;
    makeSecure(key);
    startPeer();
    port->open();
    // An authentic TIMER_NOTIFY of the group synchronises the port at once.
    const uint64_t groupTimer = 900000000;
    peer->send(timerNotify(groupTimer, key));
    port->send(std::make_shared<KnxPacket>(GROUP_WRITE_REQ));
    const Bytes wrapper = peer->waitForService(fk::SECURE_WRAPPER, test::EVENTUALLY_WAIT_MS);
    ASSERT_FALSE(wrapper.empty());
    EXPECT_TRUE(peer->ofService(ROUTING_INDICATION).empty()) << "the telegram also went out in the clear";
    // The wrapper body starts after the 6-byte header.
    const fk::SecureWrapperBody body(wrapper.data() + 6, static_cast<uint32_t>(wrapper.size() - 6), true);
    // The timer runs on between the notify and the send, so the sequence may be larger than the
    // announced value but not smaller.
    EXPECT_GE(body.getSequenceInformation(), groupTimer);
    EXPECT_EQ(0, body.getSecureSessionIdentifier());
    const Bytes inner = knxsecurity::IpSecurity::decryptSecureWrapper(frame::Buffer(wrapper), key);
    // The inner frame is the adapted telegram, so adaptation takes place before encryption. It is
    // a complete datagram with its own header.
    EXPECT_EQ(datagram(ROUTING_INDICATION, GROUP_WRITE_IND), inner);
    // The 38 bytes are the outer header (6), session identifier (2), sequence (6), serial number
    // (6), tag (2) and authentication code (16). Here 17 inner bytes make a wrapper of 55.
    EXPECT_EQ(wrapper.size(), inner.size() + 38);
    EXPECT_TRUE(eventually([&] { return contains(probe->received(), GROUP_WRITE_CON); }));
}

TEST_F(RoutingPortNetnsTest, twoSecurePortsSynchroniseAndExchangeTelegrams)
{
    const Bytes key(16, 0x3C);
    // The peer is opened first, so that a group member with the same key is present when the port
    // under test starts to synchronise.
    openPeerPort(key);
    makeSecure(key);
    port->open();
    // The first secure send waits for the timer synchronisation (bounded inside).
    port->send(std::make_shared<KnxPacket>(GROUP_WRITE_REQ));
    EXPECT_TRUE(eventually([&] { return contains(peerProbe->received(), GROUP_WRITE_IND); }));
    const Bytes back = {0x11, 0x00, 0xBC, 0xE0, 0x00, 0x00, 0x0A, 0x03, 0x01, 0x00, 0x81};
    peerPort->send(std::make_shared<KnxPacket>(back));
    // The reply must arrive with the peer's address 0x1201 filled in, which shows that the secure
    // path works in both directions.
    EXPECT_TRUE(eventually(
        [&] { return contains(probe->received(), {0x29, 0x00, 0xBC, 0xE0, 0x12, 0x01, 0x0A, 0x03, 0x01, 0x00, 0x81}); }));
}

TEST_F(RoutingPortNetnsTest, timerNotifyUnderAnotherKeyIsRejected)
{
    test::LogCapture& log = captureRoutingLog();
    openPeerPort(Bytes(16, 0x3C));
    // Differs from both keys the peer port uses, 0x3C and 0x3D, so none of its notifies can verify
    // here.
    makeSecure(Bytes(16, 0x77));
    port->open();
    // The other port's TIMER_NOTIFY does not verify with our key.
    peerPort->setBackboneKey(Bytes(16, 0x3D)); // makes its notify due at once
    EXPECT_TRUE(log.waitFor("Received timer notify frame with unexpected authentication code", test::EVENTUALLY_WAIT_MS));
}

TEST_F(RoutingPortNetnsTest, closeWhileTimerNotifiesAreDueNeverTouchesFreedChannels)
{
    makeSecure(Bytes(16, 0x11));
    startPeer();
    // The waits run through 0, 1, 2, 0, 1, 2, 0, 1 ms, so each position of the close relative to
    // the notify is tried at least twice. The keys run from 0x20 to 0x27, so each round brings a
    // new one.
    for (uint8_t round = 0; round < 8; ++round)
    {
        port->open();
        // A new key makes a TIMER_NOTIFY due about 1 ms later, on the timer's thread.
        port->setBackboneKey(Bytes(16, static_cast<uint8_t>(0x20 + round)));
        // Pacing only: 0 to 2 ms put the close before, at or after the notify.
        std::this_thread::sleep_for(std::chrono::milliseconds(round % 3));
        port->close();
    }
    EXPECT_FALSE(port->isOpen());
    // Still usable afterwards.
    port->open();
    EXPECT_TRUE(port->isOpen());
}

TEST_F(RoutingPortNetnsTest, secureSendWithClearedKeyIsRefused)
{
    makeSecure(Bytes(16, 0x11));
    port->open();
    // Overwrites the key through its property while the port is open and still marked as secure.
    // The send must then throw; falling back to a plain datagram would put the telegram on the
    // network in the clear.
    port->setProperty(keys::ROUTING_SECURITY_BACKBONE_KEY, std::vector<unsigned char>(16, 0));
    EXPECT_THROW(port->send(std::make_shared<KnxPacket>(GROUP_WRITE_REQ)), Poco::Exception);
}

// Plain routing against knxd's router.

class RoutingPortKnxdTest : public RoutingPortNetnsTest
{
protected:
    // Here knxd runs in the test's own namespace and the port in the peer's, the reverse of the
    // base fixture. Unlike there, the port is already open when the test body starts.
    void SetUp() override
    {
        RoutingPortNetnsTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // A missing namespace facility is reported through the macro; any other exception still
        // fails the test.
        try
        {
            knxd.reset(new test::KnxdServer(netns()));
        }
        catch (const test::NetnsUnavailable& e)
        {
            LUMORA_NETNS_UNAVAILABLE(e.what());
        }
        // Ours sits on the other end of the veth pair.
        port->setProperty(keys::ROUTING_NETWORK_INTERFACE, std::string(PEER_ADDRESS));
        peerNamespace->runInside([&] { port->open(); });
    }

    void TearDown() override
    {
        // The port is closed while knxd and both namespaces still exist. It is null if SetUp
        // stopped before creating it.
        if (port)
            port->close();
        knxd.reset();
        RoutingPortNetnsTest::TearDown();
    }

    std::unique_ptr<test::KnxdServer> knxd;
};

TEST_F(RoutingPortKnxdTest, knxtoolGroupWriteArrivesAsReceivedTelegram)
{
    knxd->groupSwrite("1/2/3", 1);
    EXPECT_TRUE(eventually([&] {
        // 1/2/3 is 1 * 2048 + 2 * 256 + 3 = 0x0A03, found in bytes 6 and 7. The size is tested
        // first to keep the indexes in range. The source address is not compared, as it is not set
        // by this test.
        for (const Bytes& bytes : probe->received())
            if (bytes.size() > 8 && bytes[0] == 0x29 && bytes[6] == 0x0A && bytes[7] == 0x03)
                return true;
        return false;
    })) << "no L_Data.ind to 1/2/3";
    EXPECT_TRUE(eventually([&] { return probe->hasEvent(KnxPort::EVENT_PACKET_RECEIVED); }));
}

TEST_F(RoutingPortKnxdTest, ourGroupWriteShowsInKnxdsBusMonitor)
{
    test::TemporaryDirectory directory;
    const std::string log = directory.path() + "/vbusmonitor.log";
    const pid_t monitor = netns().spawn({"knxtool", "vbusmonitor1", knxd->socketUrl()}, log);
    // Reads the whole log again on each call, because the monitor goes on writing to it while the
    // test polls.
    const auto shown = [&] {
        std::ifstream in(log);
        std::stringstream text;
        text << in.rdbuf();
        return text.str().find("1/2/1") != std::string::npos;
    };
    // The monitor shows only what reaches the bus after it attached, and
    // nothing tells when that is: the group write goes out again, a bounded
    // number of times, until the monitor shows it.
    bool seen = false;
    // At most 50 attempts of about 200 ms each, so roughly ten seconds before the test gives up.
    for (int attempt = 0; attempt < 50 && !seen; ++attempt)
    {
        port->send(std::make_shared<KnxPacket>(GROUP_WRITE_REQ));
        seen = eventually(shown, 200);
    }
    // Stopped before the result is checked, so the monitor is ended whether or not it showed the
    // telegram.
    test::stopProcess(monitor);
    EXPECT_TRUE(seen) << "vbusmonitor1 did not show the group write to 1/2/1";
    EXPECT_TRUE(eventually([&] { return contains(probe->received(), GROUP_WRITE_CON); }));
}

} // namespace
} // namespace access
} // namespace lumora
