/*
 * Tests the simulated port and the scripted remote device from the outside: frames go in through
 * send, and what the injector thread delivers is read from a receive queue on the port. The queue
 * is created before the first send, or early answers would be missed. Where auto-confirm is
 * switched off, the queue holds only the answers of rules or of the device, so they can be
 * compared in order.
 */
#include "access/core/KnxPacket.h"
#include "connector/ScopedQueueConnectorRxQueue.h"
#include "support/ScriptedRemoteDevice.h"
#include "support/TestKnxPort.h"

#include <gtest/gtest.h>

namespace lumora {
namespace test {
namespace {

const int WAIT_MS = 2000;
const uint16_t OWN = TestKnxPort::DEFAULT_INDIVIDUAL_ADDRESS;
const uint16_t DEVICE = 0x1105;

// Each frame has its own time limit. A missing one ends in the time-out exception of receive, not
// in a shorter list.
std::vector<Bytes> received(connector::ScopedQueueConnectorRxQueue& queue, std::size_t count)
{
    std::vector<Bytes> frames;
    while (frames.size() < count)
        frames.push_back(queue.receive(WAIT_MS)->getBuffer());
    return frames;
}

void send(TestKnxPort& port, const Bytes& frame)
{
    port.send(std::make_shared<access::KnxPacket>(frame));
}

TEST(TestKnxPortTest, recordsAndConfirmsEveryRequest)
{
    TestKnxPort port;
    connector::ScopedQueueConnectorRxQueue queue(port);
    const Bytes request = cemi::groupWrite(OWN, 0x0901, 1);
    send(port, request);
    EXPECT_TRUE(port.waitForSent(1, WAIT_MS));
    EXPECT_EQ(std::vector<Bytes>{request}, port.sentFrames());
    EXPECT_EQ(std::vector<Bytes>{cemi::confirmationOf(request)}, received(queue, 1));
}

TEST(TestKnxPortTest, rulesAnswerMatchingFramesInOrderAndRunOut)
{
    TestKnxPort port;
    port.setAutoConfirm(false);
    // With times 1 the first write gets both replies and the second none, though both are sent.
    port.addRule(destinationIs(0x0901), [](const Bytes&) { return std::vector<Bytes>{{0x29, 0x01}, {0x29, 0x02}}; }, 1);
    connector::ScopedQueueConnectorRxQueue queue(port);
    send(port, cemi::groupWrite(OWN, 0x0901, 1));
    send(port, cemi::groupWrite(OWN, 0x0901, 1));
    EXPECT_EQ((std::vector<Bytes>{{0x29, 0x01}, {0x29, 0x02}}), received(queue, 2));
    // Without this wait the next check could pass merely because a surplus answer was still on its
    // way.
    EXPECT_TRUE(port.waitUntilDelivered(WAIT_MS));
    EXPECT_THROW(queue.receive(0), Poco::TimeoutException);
}

TEST(TestKnxPortTest, remoteDeviceAcknowledgesAndAnswersPropertyRead)
{
    TestKnxPort port;
    port.setAutoConfirm(false);
    ScriptedRemoteDevice device(port, DEVICE);
    device.setProperty(0, 0x0B, {0x00, 0x83, 0x12, 0x34, 0x56, 0x78});
    connector::ScopedQueueConnectorRxQueue queue(port);
    send(port, cemi::lData(cemi::L_DATA_REQ, OWN, DEVICE, false, {cemi::tConnect()}));
    // The packet has sequence number 3. The data asks object 0 for property 0x0B; 0x10 0x01 means
    // one element, starting at the first.
    send(port, cemi::lData(cemi::L_DATA_REQ, OWN, DEVICE, false,
        cemi::apdu(cemi::tDataConnected(3), ScriptedRemoteDevice::A_PROPERTY_VALUE_READ, {0x00, 0x0B, 0x10, 0x01})));
    const std::vector<Bytes> answers = received(queue, 2);
    // The acknowledgement repeats the sender's number 3, while the device's own data packet starts
    // its count at 0.
    EXPECT_EQ(cemi::lData(cemi::L_DATA_IND, DEVICE, OWN, false, {cemi::tAck(3)}), answers[0]);
    EXPECT_EQ(cemi::lData(cemi::L_DATA_IND, DEVICE, OWN, false,
                  cemi::apdu(cemi::tDataConnected(0), ScriptedRemoteDevice::A_PROPERTY_VALUE_RESPONSE,
                      {0x00, 0x0B, 0x10, 0x01, 0x00, 0x83, 0x12, 0x34, 0x56, 0x78})),
        answers[1]);
    // The connect is not counted, only the data packet.
    EXPECT_EQ(1, device.getConnectedDataCount());
}

TEST(TestKnxPortTest, remoteDeviceCanRefuseAndNak)
{
    TestKnxPort port;
    port.setAutoConfirm(false);
    ScriptedRemoteDevice device(port, DEVICE);
    device.setRefuseConnect(true);
    device.setAckMode(ScriptedRemoteDevice::AckMode::Nak);
    connector::ScopedQueueConnectorRxQueue queue(port);
    send(port, cemi::lData(cemi::L_DATA_REQ, OWN, DEVICE, false, {cemi::tConnect()}));
    send(port, cemi::lData(cemi::L_DATA_REQ, OWN, DEVICE, false,
        cemi::apdu(cemi::tDataConnected(2), ScriptedRemoteDevice::A_PROPERTY_VALUE_READ, {0x00, 0x0B, 0x10, 0x01})));
    // One answer for each send, in order: the connect is met with a disconnect, the data packet
    // with a NAK that carries its number 2.
    EXPECT_EQ((std::vector<Bytes>{cemi::lData(cemi::L_DATA_IND, DEVICE, OWN, false, {cemi::tDisconnect()}),
                  cemi::lData(cemi::L_DATA_IND, DEVICE, OWN, false, {cemi::tNak(2)})}),
        received(queue, 2));
}

} // namespace
} // namespace test
} // namespace lumora
