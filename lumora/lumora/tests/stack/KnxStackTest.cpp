/*
 * Drives a KNX stack from both ends and compares raw frames. Telegrams handed to the stack are
 * checked against what the test port recorded as sent, and frames injected at the port are read
 * back from queues connected to the stack. The fixture gives each test its own port and the stack
 * belonging to it. The tests start with the pass-through transport layer at the bottom and switch
 * to the local one where they need it. The conversion tests first send a telegram that sets the
 * connected address, because the layer's later results depend on it. Two tests replace the bottom
 * layer while the port is delivering.
 */
#include "access/core/KnxPacket.h"
#include "access/core/PortKeys.h"
#include "connector/ScopedQueueConnectorRxQueue.h"
#include "connector/SdkKeys.h"
#include "stack/KnxStack.h"
#include "stack/KnxTransportLayer.h"
#include "stack/LocalTransportLayer.h"
#include "stack/StackException.h"
#include "support/ApciCodes.h"
#include "support/Eventually.h"
#include "support/TestKnxPort.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace lumora {
namespace stack {
namespace {

using test::Bytes;
namespace cemi = test::cemi;

const long WAIT_MS = 2000;
const uint16_t OWN = test::TestKnxPort::DEFAULT_INDIVIDUAL_ADDRESS;
const uint16_t DEVICE = 0x1101;
using test::apci::A_PROPERTY_VALUE_READ;

connector::Packet::Ptr knxPacket(const Bytes& bytes)
{
    return std::make_shared<access::KnxPacket>(bytes);
}

// Everything the scoped queue holds within the wait, in order.
std::vector<Bytes> drain(connector::ScopedQueueConnectorRxQueue& queue, std::size_t expected)
{
    std::vector<Bytes> frames;
    // Stops once the expected number has arrived, so surplus frames stay in the queue unseen. A
    // frame that never comes ends the test with the timeout exception thrown by receive.
    while (frames.size() < expected)
        frames.push_back(queue.receive(static_cast<int>(WAIT_MS))->getBuffer());
    return frames;
}

class KnxStackTest : public testing::Test
{
protected:
    KnxStackTest() :
        port(std::make_shared<test::TestKnxPort>()),
        stack(port->getKnxStack())
    {
        port->setAutoConfirm(false);
    }

    // The cast to a reference throws std::bad_cast while the pass-through layer is in place, so
    // calling this also checks which layer is installed. Don't keep the reference across a layer
    // change.
    LocalTransportLayer& localTransport()
    {
        return dynamic_cast<LocalTransportLayer&>(stack->getLayer(KnxStack::TRANSPORT_LAYER_ID));
    }

    // Must stay declared before the stack: members are initialised in declaration order, and the
    // stack is obtained from the port.
    test::TestKnxPort::Ptr port;
    KnxStack::Ptr stack;
};

TEST_F(KnxStackTest, portCreatesKnxStackWithTransportBelowSecurity)
{
    ASSERT_TRUE(stack);
    EXPECT_EQ(port->getStack(), stack);
    EXPECT_EQ(stack->getPort(), port.get());
    // A failed cast to a reference throws, so this line checks the type of the layer with id 1.
    EXPECT_NO_THROW(dynamic_cast<KnxTransportLayer&>(stack->getLayer(1)));
    EXPECT_EQ(2u, stack->getLayer(2).getId());
}

TEST_F(KnxStackTest, groupTelegramPassesDownUnchanged)
{
    const Bytes telegram = cemi::groupWrite(OWN, 0x0A01, 1);
    stack->send(knxPacket(telegram));
    EXPECT_EQ(std::vector<Bytes>{telegram}, port->sentFrames());
}

TEST_F(KnxStackTest, receivedTelegramReachesPortReceiversThenStackReceivers)
{
    // Both queues are connected before the injection; one connected later could miss the
    // indication.
    connector::ScopedQueueConnectorRxQueue portQueue(*port);
    connector::ScopedQueueConnectorRxQueue stackQueue(*stack);
    const Bytes indication = cemi::lData(cemi::L_DATA_IND, DEVICE, 0x0A01, true, cemi::apdu(0, 0x081));
    port->inject(indication);
    EXPECT_EQ(indication, portQueue.receive(static_cast<int>(WAIT_MS))->getBuffer());
    EXPECT_EQ(indication, stackQueue.receive(static_cast<int>(WAIT_MS))->getBuffer());
}

TEST_F(KnxStackTest, failedSendIsThrownToTheSender)
{
    port->failSends("interface gone");
    // Written out instead of using EXPECT_THROW because the message must come through the stack
    // unchanged as well. FAIL returns from the test if nothing is thrown.
    try
    {
        stack->send(knxPacket(cemi::groupWrite(OWN, 0x0A01, 1)));
        FAIL() << "no exception";
    }
    catch (const Poco::IOException& e)
    {
        EXPECT_EQ("interface gone", e.message());
    }
}

TEST_F(KnxStackTest, duplicateLayerIdThrowsAndLeavesStackUnchanged)
{
    // The addresses are kept so that the later comparison proves the same layer objects are in
    // place, not merely layers with the same ids.
    AbstractLayer* bottom = &stack->getLayer(1);
    AbstractLayer* top = &stack->getLayer(2);
    try
    {
        stack->addLayer(std::make_unique<KnxTransportLayer>(stack.get()));
        FAIL() << "no exception";
    }
    catch (const StackException& e)
    {
        EXPECT_EQ(0x102000, e.code());
        EXPECT_EQ("A layer with the same id already exist", e.message());
        EXPECT_STREQ("lumoraStack exception", e.name());
    }
    EXPECT_EQ(bottom, &stack->getLayer(1));
    EXPECT_EQ(top, &stack->getLayer(2));
    // A send after the refused call shows that the layers are still linked down to the port.
    const Bytes telegram = cemi::groupWrite(OWN, 0x0A01, 1);
    stack->send(knxPacket(telegram));
    EXPECT_EQ(std::vector<Bytes>{telegram}, port->sentFrames());
}

TEST_F(KnxStackTest, unknownLayerIdThrows)
{
    try
    {
        stack->getLayer(3);
        FAIL() << "no exception";
    }
    catch (const StackException& e)
    {
        // The same code is used for a duplicate id, so only the message tells the two failures
        // apart.
        EXPECT_EQ(0x102000, e.code());
        EXPECT_EQ("No layer with the id exist", e.message());
    }
}

TEST_F(KnxStackTest, replaceLayerWithUnknownIdChangesNothing)
{
    AbstractLayer* bottom = &stack->getLayer(1);
    // Unlike addLayer and getLayer, replaceLayer does not throw for an id it can't serve. It
    // doesn't add the offered layer either, which is why asking for id 7 still throws afterwards.
    stack->replaceLayer(7, std::make_unique<LocalTransportLayer>(stack.get()));
    EXPECT_EQ(bottom, &stack->getLayer(1));
    EXPECT_THROW(stack->getLayer(7), StackException);
}

TEST_F(KnxStackTest, packetOfAnotherProtocolPassesBothWaysUntouched)
{
    // The local layer is the one that rewrites telegrams, so it is the one that has to let a
    // foreign protocol through.
    stack->setLocalTransportLayer(true);
    auto packet = std::make_shared<connector::Packet>(Bytes{0x11, 0x00, 0x01});
    packet->setProtocol("usb");
    connector::ScopedQueueConnectorRxQueue stackQueue(*stack);
    stack->send(packet);
    stack->receive(packet);
    EXPECT_EQ(std::vector<Bytes>{packet->getBuffer()}, port->sentFrames());
    // Compares the pointers, not the bytes: the very same packet object has to arrive.
    EXPECT_EQ(packet, stackQueue.receive(static_cast<int>(WAIT_MS)));
}

TEST_F(KnxStackTest, localTransportAnswersConnectLocally)
{
    stack->setLocalTransportLayer(true);
    connector::ScopedQueueConnectorRxQueue stackQueue(*stack);
    const Bytes connect = cemi::lData(cemi::L_DATA_REQ, OWN, DEVICE, false, {cemi::tConnect()});
    stack->send(knxPacket(connect));
    EXPECT_EQ(std::vector<Bytes>{cemi::confirmationOf(connect)}, drain(stackQueue, 1));
    // The connect must not reach the port; the confirmation just read was produced inside the
    // stack.
    EXPECT_TRUE(port->sentFrames().empty());
    EXPECT_EQ(DEVICE, localTransport().getConnectedAddress());
    // A zero wait on the empty queue throws, which proves that the connect produced exactly one
    // frame.
    EXPECT_THROW(stackQueue.receive(0), Poco::TimeoutException);

    stack->send(knxPacket(cemi::lData(cemi::L_DATA_REQ, OWN, DEVICE, false, {cemi::tDisconnect()})));
    // Zero stands for no connection, so the disconnect has to clear the stored address.
    EXPECT_EQ(0, localTransport().getConnectedAddress());
    EXPECT_TRUE(port->sentFrames().empty());
}

TEST_F(KnxStackTest, localTransportConfirmsGroupTelegramAndSendsItUnchanged)
{
    stack->setLocalTransportLayer(true);
    connector::ScopedQueueConnectorRxQueue stackQueue(*stack);
    const Bytes telegram = cemi::groupWrite(OWN, 0x0A01, 1);
    stack->send(knxPacket(telegram));
    EXPECT_EQ(std::vector<Bytes>{cemi::confirmationOf(telegram)}, drain(stackQueue, 1));
    EXPECT_EQ(std::vector<Bytes>{telegram}, port->sentFrames());
}

// One kind of data telegram: the TPCI it is sent with, the message code expected in the first byte
// at the port, and the address the layer should hold afterwards.
struct ConversionCase
{
    const char* name;
    uint8_t tpci;
    uint8_t expectedCode;
    uint16_t expectedConnected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// row type.
void PrintTo(const ConversionCase& row, std::ostream* out)
{
    *out << row.name;
}

class LocalTransportConversionTest : public KnxStackTest, public testing::WithParamInterface<ConversionCase>
{
};

TEST_P(LocalTransportConversionTest, rewritesDataTelegramForInterfaceTransportLayer)
{
    stack->setLocalTransportLayer(true);
    // Connects to a different device than the data telegram addresses, so the two kinds can be
    // told apart. Connected data leaves 0x1202 in place, while individual data moves the stored
    // address to 0x1101. The connect itself is answered locally and therefore doesn't show up
    // among the sent frames.
    stack->send(knxPacket(cemi::lData(cemi::L_DATA_REQ, OWN, 0x1202, false, {cemi::tConnect()})));
    const Bytes request = cemi::lData(cemi::L_DATA_REQ, OWN, DEVICE, false,
        cemi::apdu(GetParam().tpci, A_PROPERTY_VALUE_READ, {0x00, 0x0B, 0x10, 0x01}));
    stack->send(knxPacket(request));
    // Control fields, addresses and TPCI bits 7-2 cleared; APCI and data kept.
    const Bytes expected = {GetParam().expectedCode, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x05,
        0x03, 0xD5, 0x00, 0x0B, 0x10, 0x01};
    // The length byte 0x05 is one less than the six bytes that follow it, 0x03 to 0x01, because
    // the count leaves out the TPCI byte.
    EXPECT_EQ(std::vector<Bytes>{expected}, port->sentFrames());
    EXPECT_EQ(GetParam().expectedConnected, localTransport().getConnectedAddress());
}

// The row name becomes part of the test name, so it must be unique and contain no spaces or
// punctuation.
INSTANTIATE_TEST_SUITE_P(Kinds, LocalTransportConversionTest,
    testing::Values(ConversionCase{"TDataConnected", cemi::tDataConnected(5), 0x41, 0x1202},
        ConversionCase{"TDataIndividual", 0x00, 0x4A, DEVICE}),
    [](const testing::TestParamInfo<ConversionCase>& info) { return std::string(info.param.name); });

TEST_F(KnxStackTest, localTransportTurnsConnectedIndicationIntoLDataFromPartner)
{
    stack->setLocalTransportLayer(true);
    stack->send(knxPacket(cemi::lData(cemi::L_DATA_REQ, OWN, DEVICE, false, {cemi::tConnect()})));
    // Connected only after the connect was sent, so that its confirmation is not taken for the
    // converted indication.
    connector::ScopedQueueConnectorRxQueue stackQueue(*stack);
    // The address bytes arrive as zero. The layer fills in the source 0x11 0x01 from the address
    // stored at the connect and turns the TPCI byte 0x03 into 0x43.
    port->inject({0x89, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03, 0x03, 0xD6, 0x00, 0x0B});
    // L_Data.ind from the partner, individual, numbered data TPCI (sequence 0).
    const Bytes expected = {0x29, 0x00, 0x00, 0x00, 0x11, 0x01, 0x00, 0x00, 0x03, 0x43, 0xD6, 0x00, 0x0B};
    EXPECT_EQ(std::vector<Bytes>{expected}, drain(stackQueue, 1));
}

TEST_F(KnxStackTest, localTransportTurnsIndividualIndicationIntoUnnumberedLData)
{
    stack->setLocalTransportLayer(true);
    // No connect is needed here: an unnumbered data telegram to the device also stores its
    // address, which then becomes the source of the indication. This time the TPCI bits are
    // cleared, so 0x43 becomes 0x03.
    stack->send(knxPacket(cemi::lData(cemi::L_DATA_REQ, OWN, DEVICE, false, cemi::apdu(0, A_PROPERTY_VALUE_READ))));
    connector::ScopedQueueConnectorRxQueue stackQueue(*stack);
    port->inject({0x94, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x43, 0xD6});
    const Bytes expected = {0x29, 0x00, 0x00, 0x00, 0x11, 0x01, 0x00, 0x00, 0x01, 0x03, 0xD6};
    EXPECT_EQ(std::vector<Bytes>{expected}, drain(stackQueue, 1));
}

TEST_F(KnxStackTest, passThroughTransportRestoredAfterLocalMode)
{
    stack->setLocalTransportLayer(true);
    stack->setLocalTransportLayer(false);
    // A connect is the telling probe: the local layer would confirm it and send nothing, while the
    // pass-through layer sends it on.
    const Bytes connect = cemi::lData(cemi::L_DATA_REQ, OWN, DEVICE, false, {cemi::tConnect()});
    stack->send(knxPacket(connect));
    EXPECT_EQ(std::vector<Bytes>{connect}, port->sentFrames());
}

// A bottom layer that holds the first packet it receives until the test opens
// its gate, and tells when it is destroyed.
class HoldingLayer : public KnxLayer
{
public:
    HoldingLayer(AbstractStack* stack, std::atomic<bool>& destroyed) :
        KnxLayer(KnxStack::TRANSPORT_LAYER_ID, stack),
        _destroyed(destroyed)
    {
    }
    // Writes through a reference to the test's own flag, so the flag must outlive the layer.
    ~HoldingLayer() override { _destroyed = true; }

    void receive(connector::Packet::Ptr packet) override
    {
        entered.open();
        released.wait();
        aliveAfterRelease = !_destroyed;
        // Runs after the test has swapped the layer out, so a replaced layer must still be able to
        // hand its packet upwards.
        KnxLayer::receive(packet);
    }

    test::Gate entered;
    test::Gate released;
    std::atomic<bool> aliveAfterRelease{false};

private:
    std::atomic<bool>& _destroyed;
};

TEST_F(KnxStackTest, layerReplacedWhileReceivingLivesUntilItsCallEnds)
{
    std::atomic<bool> destroyed{false};
    auto holding = std::make_unique<HoldingLayer>(stack.get(), destroyed);
    // Ownership moves into the stack on the next line. The raw pointer is good only while the
    // layer lives, so nothing uses it once the gate has been opened.
    HoldingLayer* layer = holding.get();
    stack->replaceLayer(KnxStack::TRANSPORT_LAYER_ID, std::move(holding));
    connector::ScopedQueueConnectorRxQueue stackQueue(*stack);
    const Bytes indication = cemi::groupWrite(DEVICE, 0x0A01, 1);
    port->inject(indication);
    ASSERT_TRUE(layer->entered.wait());

    stack->setLocalTransportLayer(true);  // the port's receive thread is inside the old layer
    // The swap has to return while the old layer's call is still held, since this same thread
    // opens the gate only afterwards.
    EXPECT_FALSE(destroyed) << "a layer in use outlives its replacement";
    EXPECT_NO_THROW(localTransport());
    layer->released.open();
    EXPECT_EQ(indication, stackQueue.receive(static_cast<int>(WAIT_MS))->getBuffer());
    // The packet reaches the queue while the old layer's receive is still on the call stack.
    // Destruction can be checked only after the port has finished delivering.
    EXPECT_TRUE(port->waitUntilDelivered(WAIT_MS));
    EXPECT_TRUE(destroyed) << "destroyed once its receive call ended";
}

TEST_F(KnxStackTest, transportLayerSwappedWhileIndicationsArriveDropsNone)
{
    const int batches = 20;
    const int batchSize = 100;  // well below a scoped queue's capacity
    connector::ScopedQueueConnectorRxQueue stackQueue(*stack);
    std::atomic<bool> stop{false};
    std::atomic<int> swaps{0};
    std::thread swapper([&] {
        // Even rounds install the local layer, odd ones the pass-through layer. The upper limit
        // ends the thread even if stop is never set.
        for (int i = 0; i < 1000000 && !stop; ++i)
        {
            stack->setLocalTransportLayer(i % 2 == 0);
            ++swaps;
        }
    });
    std::vector<Bytes> expected;
    std::vector<Bytes> received;
    for (int batch = 0; batch < batches; ++batch)
    {
        for (int i = 0; i < batchSize; ++i)
        {
            const int n = batch * batchSize + i;
            // Gives each of the 2000 indications its own pair of address and value, so a loss or a
            // swap in order shows. For n = 300 the address is 0x0A01 and the value 44.
            expected.push_back(cemi::groupWrite(DEVICE, static_cast<uint16_t>(0x0A00 + n / 256), static_cast<uint8_t>(n)));
            port->inject(expected.back());
        }
        // A timeout leaves the loop instead of the test, because the swapper must still be joined:
        // destroying a joinable std::thread terminates the program. The shorter received list then
        // fails the final comparison.
        try
        {
            for (int i = 0; i < batchSize; ++i)
                received.push_back(stackQueue.receive(static_cast<int>(WAIT_MS))->getBuffer());
        }
        catch (const Poco::TimeoutException&)
        {
            break;
        }
    }
    stop = true;
    swapper.join();
    // Without at least one swap the comparison below would prove nothing about swapping.
    EXPECT_GT(swaps, 0);
    EXPECT_EQ(expected, received) << "every indication passes whichever transport layer is in place, in order";
}

struct SourceCase
{
    const char* name;
    const char* portType;
    bool withTunnelAddress;
    int expected;
};

void PrintTo(const SourceCase& row, std::ostream* out)
{
    *out << row.name;
}

class KnxStackSourceTest : public KnxStackTest, public testing::WithParamInterface<SourceCase>
{
};

TEST_P(KnxStackSourceTest, sendsFromTunnelAddressOnlyOnTunnellingPort)
{
    // The stack already exists when these properties are set, so its getters have to reflect the
    // port's current values.
    port->setProperty(keys::PORT_TYPE, std::string(GetParam().portType));
    port->setProperty(keys::KNX_INDIVIDUAL_ADDRESS, 0x1100u);
    if (GetParam().withTunnelAddress)
        port->setProperty(keys::KNX_IP_TUNNEL_INDIVIDUAL_ADDRESS, 0x11F0u);
    // A tunnelling port without a tunnel address yields 0 and does not fall back to 0x1100. The
    // USB row has a tunnel address too, but it must be ignored.
    EXPECT_EQ(GetParam().expected, stack->getSourceAddress());
    EXPECT_EQ(0x1100, stack->getIndividualAddress());
}

INSTANTIATE_TEST_SUITE_P(PortTypes, KnxStackSourceTest,
    testing::Values(SourceCase{"Tunnelling", "knx.ip.tunneling", true, 0x11F0},
        SourceCase{"TunnellingWithoutTunnelAddress", "knx.ip.tunneling", false, 0},
        SourceCase{"Usb", "knx.usb", true, 0x1100}),
    [](const testing::TestParamInfo<SourceCase>& info) { return std::string(info.param.name); });

TEST_F(KnxStackTest, missingAddressesReadAsZero)
{
    port->removeProperty(keys::KNX_INDIVIDUAL_ADDRESS);
    EXPECT_EQ(0, stack->getIndividualAddress());
    EXPECT_EQ(0, stack->getSourceAddress());
    EXPECT_EQ("", stack->getKeyringId());
    port->removeProperty(keys::KNX_KEYRING_ID);
    // A missing keyring id is reported by an exception, unlike the missing addresses above, which
    // read as zero.
    EXPECT_THROW(stack->getKeyringId(), Poco::NotFoundException);
}

} // namespace
} // namespace stack
} // namespace lumora
