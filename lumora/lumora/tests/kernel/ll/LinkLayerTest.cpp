/*
 * Runs a ProtocolStack with a LinkLayer as its only layer on a test port and compares what a queue
 * on the stack receives with what was injected. It covers the dropping of repeated RF telegrams,
 * the filter by domain and address, the way down to the port, and the stop. A dropped telegram
 * leaves no trace, so the tests inject a marker after it: order is kept, and a marker in the place
 * of the telegram proves the drop without waiting for a timeout. Port properties are set before
 * startKernel(), and the queue exists before the first layer does.
 */
#include "kernel/ll/LinkLayer.h"

#include "access/core/PortKeys.h"
#include "connector/ScopedQueueConnectorRxQueue.h"
#include "kernel/core/ProtocolStack.h"
#include "stack/AbstractStack.h"
#include "support/CemiTelegrams.h"
#include "support/Eventually.h"
#include "support/TestKnxPort.h"

#include <gtest/gtest.h>

#include <boost/signals2/connection.hpp>

#include <chrono>
#include <thread>

namespace lumora {
namespace kernel {
namespace {

using test::Bytes;
namespace cemi = test::cemi;

const Bytes DOMAIN_A = {0x00, 0xFA, 0x01, 0x02, 0x03, 0x04};
// Same length and same first two bytes as DOMAIN_A, so the two are told apart only by the last
// four.
const Bytes DOMAIN_B = {0x00, 0xFA, 0x09, 0x09, 0x09, 0x09};
const uint16_t OWN_ADDRESS = 0x1101;
// Longer than the slowest run of delivered() here, 9 waits of 5 s or 45 s, so a cache entry cannot
// expire in the middle of a test.
const long NEVER_EXPIRES_MS = 60000;
const int WAIT_MS = 5000;

/// An L_Data.ind with an RF additional-information block (SN/DoA, LFN).
Bytes rfIndication(const Bytes& domain, uint16_t source, uint16_t destination, bool group, uint8_t lfn,
    uint8_t value = 1)
{
    // The value occupies the low six bits; the mask keeps a larger one from changing the service
    // code 0x080.
    Bytes frame = cemi::lData(cemi::L_DATA_IND, source, destination, group,
        cemi::apdu(0x00, static_cast<uint16_t>(0x080 | (value & 0x3F))));
    // The second byte counts what follows it: 0x00, six domain bytes and the LFN make 8. A domain
    // of another length would need another count.
    Bytes block = {0x02, 0x08, 0x00};
    block.insert(block.end(), domain.begin(), domain.end());
    block.push_back(lfn);
    // Byte 1 of a cEMI frame holds the length of the additional information, here 3 + 6 + 1 = 10,
    // and the block itself starts at byte 2.
    frame[1] = static_cast<uint8_t>(block.size());
    frame.insert(frame.begin() + 2, block.begin(), block.end());
    return frame;
}

// A group telegram without an RF block, so neither the repetition check nor the domain filter
// holds it back. The value tells markers apart and must stay below 0x40.
Bytes marker(uint8_t value)
{
    return cemi::lData(cemi::L_DATA_IND, 0x1205, 0x0A01, true, cemi::apdu(0x00, static_cast<uint16_t>(0x080 | value)));
}

/// A kernel with only a link layer on a test port; its scoped queue
/// collects what the link layer lets through.
class LinkLayerTest : public ::testing::Test
{
protected:
    void startKernel(long expiryMs)
    {
        stack.addLayer(std::make_shared<LinkLayer>(port, expiryMs));
        stack.start();
    }

    void TearDown() override
    {
        // The stack is stopped first, so that nothing is being delivered when the queue is taken
        // away.
        stack.stop();
        queue.reset();
    }

    /// The next delivered telegrams, count of them (bounded wait each).
    std::vector<Bytes> delivered(std::size_t count)
    {
        std::vector<Bytes> frames;
        for (std::size_t i = 0; i < count; ++i)
        {
            try
            {
                frames.push_back(queue->receive(WAIT_MS)->getBuffer());
            }
            catch (Poco::TimeoutException&)
            {
                // The first timeout ends the collection. The shorter list then fails the caller's
                // comparison and shows what did arrive.
                break;
            }
        }
        return frames;
    }

    // Gives the port an RF medium, DOMAIN_A and OWN_ADDRESS; without this call the layer filters
    // by neither domain nor address.
    void makeRfPort()
    {
        port->setProperty(keys::KNX_MEDIA_TYPES, 0x12);
        port->setProperty(keys::KNX_RF_DOMAIN_ADDRESS, std::vector<unsigned char>(DOMAIN_A));
        port->setProperty(keys::KNX_INDIVIDUAL_ADDRESS, static_cast<unsigned>(OWN_ADDRESS));
    }

    std::shared_ptr<test::TestKnxPort> port = std::make_shared<test::TestKnxPort>();
    ProtocolStack stack;
    // Takes a reference to the stack and is therefore declared after it.
    std::unique_ptr<connector::ScopedQueueConnectorRxQueue> queue{new connector::ScopedQueueConnectorRxQueue(stack)};
};

TEST_F(LinkLayerTest, repeatedRfTelegramIsDeliveredOnce)
{
    startKernel(NEVER_EXPIRES_MS);
    const Bytes telegram = rfIndication(DOMAIN_A, 0x1105, 0x0901, true, 3);
    port->inject(telegram);
    port->inject(telegram);
    port->inject(marker(1));
    // With the repetition let through, the second entry would be the telegram again and not the
    // marker.
    EXPECT_EQ((std::vector<Bytes>{telegram, marker(1)}), delivered(2));
}

TEST_F(LinkLayerTest, sameKeyWithDifferentBytesIsDeliveredTwice)
{
    startKernel(NEVER_EXPIRES_MS);
    const Bytes first = rfIndication(DOMAIN_A, 0x1105, 0x0901, true, 3, 1);
    // Domain, source and LFN equal those of the first; only the value differs. The layer must
    // compare the whole telegram, or a quick on and off would lose its second half.
    const Bytes second = rfIndication(DOMAIN_A, 0x1105, 0x0901, true, 3, 0);
    port->inject(first);
    port->inject(second);
    EXPECT_EQ((std::vector<Bytes>{first, second}), delivered(2));
}

TEST_F(LinkLayerTest, eighthTelegramEvictsTheLeastRecentlyUsed)
{
    startKernel(NEVER_EXPIRES_MS);
    std::vector<Bytes> telegrams;
    for (uint8_t lfn = 0; lfn < 8; ++lfn)
    {
        telegrams.push_back(rfIndication(DOMAIN_A, 0x1105, 0x0901, true, lfn));
        port->inject(telegrams.back());
    }
    // The cache has room for seven: LFN 0 to 6 fill it and LFN 7 pushes out LFN 0, the oldest. LFN
    // 0 is therefore unknown again and delivered as the ninth telegram; with room for eight it
    // would be dropped here.
    port->inject(telegrams.front());
    telegrams.push_back(telegrams.front());
    EXPECT_EQ(telegrams, delivered(9));
}

TEST_F(LinkLayerTest, repetitionAfterTheExpiryIsDeliveredAgain)
{
    const long expiryMs = 40;  // the cache's least expiry is 25 ms
    startKernel(expiryMs);
    const Bytes telegram = rfIndication(DOMAIN_A, 0x1105, 0x0901, true, 3);
    port->inject(telegram);
    // Waiting for the delivery makes sure that the telegram has passed the layer before the sleep
    // begins.
    ASSERT_EQ(std::vector<Bytes>{telegram}, delivered(1));
    // Lets the expiry pass: the cache reads the system clock, and a sleep
    // never ends early, so the entry is stale afterwards on any machine.
    std::this_thread::sleep_for(std::chrono::milliseconds(expiryMs * 5));
    port->inject(telegram);
    EXPECT_EQ(std::vector<Bytes>{telegram}, delivered(1));
}

TEST_F(LinkLayerTest, telegramsWithoutRfInfoOrOtherCodesAreNeverDropped)
{
    startKernel(NEVER_EXPIRES_MS);
    Bytes confirmation = rfIndication(DOMAIN_A, 0x1105, 0x0901, true, 3);
    // Byte 0 is the message code. The confirmation has the RF block but the wrong code, the marker
    // the right code but no block; the repetition check needs both.
    confirmation[0] = cemi::L_DATA_CON;
    port->inject(confirmation);
    port->inject(confirmation);
    port->inject(marker(1));
    port->inject(marker(1));
    EXPECT_EQ((std::vector<Bytes>{confirmation, confirmation, marker(1), marker(1)}), delivered(4));
}

TEST_F(LinkLayerTest, rfPortDeliversOnlyItsDomainAndItsOwnAddress)
{
    makeRfPort();
    startKernel(NEVER_EXPIRES_MS);
    const Bytes toOtherDevice = rfIndication(DOMAIN_A, 0x1105, 0x1102, false, 1);
    const Bytes toThisDevice = rfIndication(DOMAIN_A, 0x1105, OWN_ADDRESS, false, 2);
    const Bytes toGroup = rfIndication(DOMAIN_A, 0x1105, 0x0901, true, 3);
    const Bytes otherDomain = rfIndication(DOMAIN_B, 0x1105, 0x0901, true, 4);
    Bytes systemBroadcast = rfIndication(DOMAIN_B, 0x1105, 0x0000, true, 5);
    // Byte 1 is 10, so index 12 is the first byte behind the block, control field 1. Its bit 0x10
    // cleared means system broadcast, which has to pass although the domain is foreign.
    systemBroadcast[2 + systemBroadcast[1]] &= static_cast<uint8_t>(~0x10);
    for (const Bytes& telegram : {toOtherDevice, toThisDevice, toGroup, otherDomain, systemBroadcast, marker(1)})
        port->inject(telegram);
    // Missing are the telegram to device 0x1102 and the group telegram of DOMAIN_B. The marker
    // passes because it names no domain.
    EXPECT_EQ((std::vector<Bytes>{toThisDevice, toGroup, systemBroadcast, marker(1)}), delivered(4));
}

TEST_F(LinkLayerTest, portWithoutRfMediumDeliversOtherDomains)
{
    startKernel(NEVER_EXPIRES_MS);
    // Foreign in both domain and address, so an RF port would have two reasons to drop it.
    const Bytes otherDomain = rfIndication(DOMAIN_B, 0x1105, 0x1102, false, 4);
    port->inject(otherDomain);
    EXPECT_EQ(std::vector<Bytes>{otherDomain}, delivered(1));
}

TEST_F(LinkLayerTest, sendFailureOfThePortNamesTheLinkLayer)
{
    startKernel(NEVER_EXPIRES_MS);
    port->failSends("interface gone");
    try
    {
        stack.send(std::make_shared<access::KnxPacket>(cemi::groupWrite(0, 0x0901, 1)));
        FAIL() << "the port's failure was not reported";
    }
    catch (Poco::Exception& e)
    {
        // Position 0 means that the message starts with this prefix; the error text behind it is
        // left open.
        EXPECT_EQ(0u, e.message().find("Layer: Link Layer Error: "));
    }
}

TEST_F(LinkLayerTest, sendReachesThePortUnchanged)
{
    startKernel(NEVER_EXPIRES_MS);
    const Bytes telegram = cemi::groupWrite(0, 0x0901, 1);
    stack.send(std::make_shared<access::KnxPacket>(telegram));
    EXPECT_EQ(std::vector<Bytes>{telegram}, port->sentFrames());
}

TEST_F(LinkLayerTest, afterStopNothingReachesTheKernel)
{
    // Kept in a variable so that the layer can be stopped alone while the stack goes on
    // dispatching.
    auto layer = std::make_shared<LinkLayer>(port, NEVER_EXPIRES_MS);
    stack.addLayer(layer);
    stack.start();
    // Connected after the layer: the port's stack calls it right after the
    // layer's receive, on the same thread, for every packet.
    test::Gate passed;
    boost::signals2::scoped_connection observer = port->getStack()->getRxPacketSignal().connect(
        [&](connector::Packet::Ptr packet) {
            if (packet->getBuffer() == marker(2))
                passed.open();
        });
    port->inject(marker(1));
    // Shows that the path works before the stop; otherwise the silence afterwards would prove
    // nothing.
    ASSERT_EQ(std::vector<Bytes>{marker(1)}, delivered(1));
    layer->stop();
    port->inject(marker(2));
    ASSERT_TRUE(passed.wait(WAIT_MS));
    // Whatever the layer did with marker 2 is done: a packet it posted would
    // be dispatched before this probe.
    auto probe = std::make_shared<ProtocolPacket>(ProtocolPacket::EVENT_TELEGRAM, 0, ProtocolPacket::DIRECTION_UP);
    probe->setKnxPacket(std::make_shared<access::KnxPacket>(marker(3)));
    stack.postPacket(probe);
    // The probe comes first only if marker 2 was not posted, since that packet would be ahead of
    // it.
    EXPECT_EQ(std::vector<Bytes>{marker(3)}, delivered(1));
}

TEST(LinkLayerConstructionTest, nullPortIsRefused)
{
    // Refused in the constructor already, before a stack is involved.
    EXPECT_THROW(LinkLayer(std::shared_ptr<access::KnxPort>()), Poco::NullPointerException);
}

} // namespace
} // namespace kernel
} // namespace lumora
