/*
 * Tests the connection-oriented part of TransportLayer against a simulated port, where a scripted
 * device, a rule or injected telegrams play the partner. Requests enter through sendRaw(), which
 * passes a telegram as it is, or through the kernel's send() with a timeout, which opens the
 * connection itself and waits for the outcome. Checks then look at both ends: the frames sent to
 * the port, and the telegrams delivered to the user. Most tests use timers too long to expire, so
 * that a disconnect seen there can only come from the event under test. Devices and rules are set
 * up on the port before start().
 */
#include "kernel/tl/TransportLayer.h"

#include "kernel/core/KernelException.h"
#include "support/KernelTestBench.h"
#include "support/ScriptedRemoteDevice.h"

#include <gtest/gtest.h>

namespace lumora {
namespace kernel {
namespace {

using test::Bytes;
using test::KernelTestBench;
namespace cemi = test::cemi;

const uint16_t DEVICE = KernelTestBench::DEVICE;
// Timers that never expire within a test, and short ones for the tests of
// expiry (only their order matters: the connection timer outlasts the
// repetitions).
const TransportTimeouts LONG_TIMEOUTS{60000, 60000};
// The first value is the connection timer, the second the acknowledgement timer. Four waits of 20
// make 80, far below 60000, so the repetitions run out first.
const TransportTimeouts SHORT_ACK{60000, 20};
const TransportTimeouts SHORT_CONNECTION{40, 60000};

// Compares the whole TPCI, sequence number included: toDevice(tAck(0)) does not match an
// acknowledgement with number 1.
test::Matcher toDevice(uint8_t tpci)
{
    return test::allOf({test::messageCodeIs(cemi::L_DATA_REQ), test::destinationIs(DEVICE), test::tpciIs(tpci)});
}

// The indication that tells the user about a closed connection names the partner as its
// destination, not as its source.
test::Matcher disconnectIndicationFor(uint16_t partner)
{
    return test::allOf({test::messageCodeIs(cemi::L_DATA_IND), test::destinationIs(partner),
        test::tpciIs(cemi::tDisconnect())});
}

// Compares only the service, so the 0 stands for all sequence numbers; the numbers themselves are
// read by sequenceNumbers().
test::Matcher dataToDevice()
{
    return test::allOf({test::messageCodeIs(cemi::L_DATA_REQ), test::destinationIs(DEVICE),
        test::tpciServiceIs(cemi::tDataConnected(0))});
}

// The number sits in bits 2 to 5 of the TPCI: 0x44 >> 2 is 0x11, and the mask leaves 1. The order
// of the frames is kept.
std::vector<int> sequenceNumbers(const std::vector<Bytes>& frames)
{
    std::vector<int> numbers;
    for (const Bytes& frame : frames)
        numbers.push_back((cemi::tpci(frame) >> 2) & 0x0F);
    return numbers;
}

TEST(TransportLayerTest, dataBeforeConnectIsIgnoredWithoutError)
{
    KernelTestBench bench(LONG_TIMEOUTS);
    bench.start();
    // sendRaw() opens no connection, so the layer has nowhere to send the data. It marks the
    // packet as ignored, which counts as success, and the port stays untouched.
    EXPECT_NO_THROW(bench.sendRaw(KernelTestBench::dataRequest(DEVICE)));
    EXPECT_TRUE(bench.port().sentFrames().empty());
    EXPECT_FALSE(bench.kernel().hasConnection(DEVICE));
}

TEST(TransportLayerTest, connectWithPositiveConfirmOpensTheConnection)
{
    KernelTestBench bench(LONG_TIMEOUTS);
    bench.start();
    bench.sendRaw(KernelTestBench::connectRequest(DEVICE));
    EXPECT_EQ(std::vector<Bytes>{KernelTestBench::connectRequest(DEVICE)}, bench.port().sentFrames());
    EXPECT_TRUE(bench.kernel().hasConnection(DEVICE));
    const Bytes confirmation = bench.nextDelivered(test::messageCodeIs(cemi::L_DATA_CON));
    // The confirmation also travels on to the user, who would otherwise not learn that the request
    // went out.
    EXPECT_EQ(cemi::confirmationOf(KernelTestBench::connectRequest(DEVICE)), confirmation);
}

TEST(TransportLayerTest, numberedDataIsAcknowledgedAndAnswersAreAcknowledged)
{
    KernelTestBench bench(LONG_TIMEOUTS);
    test::ScriptedRemoteDevice device(bench.port(), DEVICE);
    device.setProperty(0, 0x0B, {0x42});
    bench.start();
    // No connect request is sent by the test: the kernel's send() adds it, as the first frame at
    // the port shows. The second call uses the same connection, hence the numbers 0 and 1.
    bench.kernel().send(std::make_shared<access::KnxPacket>(KernelTestBench::dataRequest(DEVICE)), 2000);
    bench.kernel().send(std::make_shared<access::KnxPacket>(KernelTestBench::dataRequest(DEVICE)), 2000);

    EXPECT_EQ(KernelTestBench::connectRequest(DEVICE), bench.port().sentFrames().at(0));
    EXPECT_EQ((std::vector<int>{0, 1}), sequenceNumbers(bench.sentMatching(dataToDevice())));
    // The device's two responses (its sequence numbers 0 and 1) are acknowledged.
    EXPECT_TRUE(bench.waitForSentMatching(toDevice(cemi::tAck(0)), 1));
    EXPECT_TRUE(bench.waitForSentMatching(toDevice(cemi::tAck(1)), 1));
    // The user sees the positive L_Data.con of each request with its sequence number.
    const Bytes confirmation = bench.nextDelivered(test::allOf({test::messageCodeIs(cemi::L_DATA_CON),
        test::tpciServiceIs(cemi::tDataConnected(0))}));
    ASSERT_FALSE(confirmation.empty());
    // 0x3C covers the four bits of the sequence number (0x0F << 2), which is 0 for the first
    // request.
    EXPECT_EQ(0, cemi::tpci(confirmation) & 0x3C);
}

TEST(TransportLayerTest, unacknowledgedDataIsRepeatedThreeTimesThenDisconnected)
{
    KernelTestBench bench(SHORT_ACK);
    test::ScriptedRemoteDevice device(bench.port(), DEVICE);
    // The device stays silent about the data, so each repetition is caused by the acknowledgement
    // timer.
    device.setAckMode(test::ScriptedRemoteDevice::AckMode::Ignore);
    bench.start();
    EXPECT_THROW(bench.kernel().send(std::make_shared<access::KnxPacket>(KernelTestBench::dataRequest(DEVICE)),
                     KernelTestBench::WAIT_MS),
        DisconnectedException);

    const std::vector<Bytes> data = bench.sentMatching(dataToDevice());
    // One original and three repetitions. They must be equal byte for byte, since a new sequence
    // number would make the partner take a repetition for new data.
    ASSERT_EQ(4u, data.size());
    for (const Bytes& frame : data)
        EXPECT_EQ(data.front(), frame);
    EXPECT_TRUE(bench.waitForSentMatching(toDevice(cemi::tDisconnect()), 1));
    // The disconnect is the last frame: nothing may be repeated on a connection that has been
    // given up.
    EXPECT_EQ(toDevice(cemi::tDisconnect())(bench.port().sentFrames().back()), true);
    EXPECT_FALSE(bench.kernel().hasConnection(DEVICE));
}

TEST(TransportLayerTest, repeatedPartnerDataIsAcknowledgedButNotDelivered)
{
    KernelTestBench bench(LONG_TIMEOUTS);
    bench.start();
    bench.sendRaw(KernelTestBench::connectRequest(DEVICE));
    const test::Matcher dataIndication = test::allOf({test::messageCodeIs(cemi::L_DATA_IND),
        test::tpciServiceIs(cemi::tDataConnected(0))});

    // Number 3 arrives while 0 is expected. It is refused with a T_NAK that repeats the 3, and the
    // expected number stays 0.
    bench.port().inject(KernelTestBench::partnerTelegram(DEVICE, cemi::tDataConnected(3), true));
    EXPECT_TRUE(bench.waitForSentMatching(toDevice(cemi::tNak(3)), 1));
    bench.port().inject(KernelTestBench::partnerTelegram(DEVICE, cemi::tDataConnected(0), true));
    EXPECT_TRUE(bench.waitForSentMatching(toDevice(cemi::tAck(0)), 1));
    // The same number again means that the partner missed the acknowledgement. It is acknowledged
    // once more, or the partner would go on repeating, but the user must not get the data twice.
    // The count of 2 below includes the first acknowledgement.
    bench.port().inject(KernelTestBench::partnerTelegram(DEVICE, cemi::tDataConnected(0), true));
    EXPECT_TRUE(bench.waitForSentMatching(toDevice(cemi::tAck(0)), 2));
    bench.port().inject(KernelTestBench::partnerTelegram(DEVICE, cemi::tDataConnected(1), true));
    EXPECT_TRUE(bench.waitForSentMatching(toDevice(cemi::tAck(1)), 1));

    // Only the two telegrams with the expected numbers reach the user, in order.
    EXPECT_EQ(KernelTestBench::partnerTelegram(DEVICE, cemi::tDataConnected(0), true),
        bench.nextDelivered(dataIndication));
    EXPECT_EQ(KernelTestBench::partnerTelegram(DEVICE, cemi::tDataConnected(1), true),
        bench.nextDelivered(dataIndication));
    // A repetition is not a sequence error, so no T_NAK may answer it.
    EXPECT_TRUE(bench.sentMatching(toDevice(cemi::tNak(0))).empty());
}

TEST(TransportLayerTest, sendSequenceNumberWrapsAfterSixteenTelegrams)
{
    KernelTestBench bench(LONG_TIMEOUTS);
    test::ScriptedRemoteDevice device(bench.port(), DEVICE);
    bench.start();
    // Seventeen sends are the least that show the wrap: the number has four bits, so the sends at
    // index 0 to 15 use 0 to 15 and the one at index 16 starts again at 0.
    for (int i = 0; i < 17; ++i)
        bench.kernel().send(std::make_shared<access::KnxPacket>(KernelTestBench::dataRequest(DEVICE)), 2000);
    const std::vector<int> numbers = sequenceNumbers(bench.sentMatching(dataToDevice()));
    ASSERT_EQ(17u, numbers.size());
    EXPECT_EQ(15, numbers[15]);
    EXPECT_EQ(0, numbers[16]);
}

TEST(TransportLayerTest, acknowledgementWithWrongNumberAbortsTheConnection)
{
    KernelTestBench bench(LONG_TIMEOUTS);
    bench.port().addRule(dataToDevice(), [](const Bytes& sent) {
        const uint8_t sequence = static_cast<uint8_t>((cemi::tpci(sent) >> 2) & 0x0F);
        // Answers number 0 with an acknowledgement for 1. The layer must neither accept it nor
        // wait for a better one: it closes the connection, and send() ends with
        // DisconnectedException.
        return std::vector<Bytes>{KernelTestBench::partnerTelegram(DEVICE, cemi::tAck(sequence + 1), false)};
    });
    bench.start();
    EXPECT_THROW(bench.kernel().send(std::make_shared<access::KnxPacket>(KernelTestBench::dataRequest(DEVICE)), 2000),
        DisconnectedException);
    EXPECT_TRUE(bench.waitForSentMatching(toDevice(cemi::tDisconnect()), 1));
    EXPECT_FALSE(bench.kernel().hasConnection(DEVICE));
}

TEST(TransportLayerTest, secondDataRequestWhileOneIsPendingIsRejected)
{
    KernelTestBench bench(LONG_TIMEOUTS);
    bench.start();
    bench.sendRaw(KernelTestBench::connectRequest(DEVICE));
    // Waits for the confirmed connect, so that the data request finds an open connection.
    ASSERT_FALSE(bench.nextDelivered(test::messageCodeIs(cemi::L_DATA_CON)).empty());
    // No device answers here, so this request stays unacknowledged and occupies the connection.
    // sendRaw() returns all the same, as it does not wait for the partner.
    bench.sendRaw(KernelTestBench::dataRequest(DEVICE));
    try
    {
        bench.sendRaw(KernelTestBench::dataRequest(DEVICE));
        FAIL() << "a second pending request was accepted";
    }
    catch (Poco::Exception& e)
    {
        EXPECT_EQ(0x3005, e.code());
        EXPECT_EQ("Layer: Transport Layer Error: Rejected", e.message());
    }
    // Only the first request reached the port. The long timers rule out a repetition, which would
    // be counted as well.
    EXPECT_EQ(1u, bench.sentMatching(dataToDevice()).size());
}

TEST(TransportLayerTest, hundredAndFirstConnectionIsRefused)
{
    KernelTestBench bench(LONG_TIMEOUTS);
    // Without confirmations the connections stay half open; they count towards the limit
    // nevertheless.
    bench.port().setAutoConfirm(false);
    bench.start();
    // Starts at 1 because 0 stands for "no connection address". The extra address 0x0FFF lies
    // outside the range used here, so it needs a new entry.
    for (uint16_t address = 1; address <= TransportLayer::MAX_CONNECTIONS; ++address)
        bench.sendRaw(KernelTestBench::connectRequest(address));
    try
    {
        bench.sendRaw(KernelTestBench::connectRequest(0x0FFF));
        FAIL() << "the 101st connection was created";
    }
    catch (Poco::Exception& e)
    {
        EXPECT_EQ(0x3009, e.code());
        EXPECT_EQ("Layer: Transport Layer Error: No More Connections", e.message());
    }
    // The refused request must not appear at the port, where it could open a connection that the
    // layer does not know.
    EXPECT_EQ(TransportLayer::MAX_CONNECTIONS, bench.port().sentFrames().size());
    EXPECT_FALSE(bench.kernel().hasConnection(0x0FFF));
}

TEST(TransportLayerTest, idleConnectionIsAbortedByTheConnectionTimer)
{
    KernelTestBench bench(SHORT_CONNECTION);
    bench.start();
    bench.sendRaw(KernelTestBench::connectRequest(DEVICE));
    // Nothing follows the connect, so the short connection timer runs out. The partner gets a
    // disconnect, and the user gets an indication.
    EXPECT_TRUE(bench.waitForSentMatching(toDevice(cemi::tDisconnect()), 1));
    EXPECT_FALSE(bench.nextDelivered(disconnectIndicationFor(DEVICE)).empty());
}

TEST(TransportLayerTest, partnerDisconnectClosesTheConnection)
{
    KernelTestBench bench(LONG_TIMEOUTS);
    bench.start();
    bench.sendRaw(KernelTestBench::connectRequest(DEVICE));
    bench.port().inject(KernelTestBench::partnerTelegram(DEVICE, cemi::tDisconnect(), false));
    const Bytes indication = bench.nextDelivered(disconnectIndicationFor(DEVICE));
    ASSERT_FALSE(indication.empty());
    // The indication has no additional information, so byte 2 is control field 1; its lowest bit
    // would report an error.
    EXPECT_EQ(0, indication[2] & 0x01);
    // The partner has closed the connection already, so no disconnect is sent back.
    EXPECT_TRUE(bench.sentMatching(toDevice(cemi::tDisconnect())).empty());
}

TEST(TransportLayerTest, telegramOfUnknownPartnerIsConsumed)
{
    KernelTestBench bench(LONG_TIMEOUTS);
    bench.start();
    bench.port().inject(KernelTestBench::partnerTelegram(0x1205, cemi::tDataConnected(0), true));
    const Bytes marker = cemi::lData(cemi::L_DATA_IND, 0x1205, 0x0901, true, cemi::apdu(0, 0x081));
    bench.port().inject(marker);
    // The group telegram behind it arrives; the connected one never did.
    EXPECT_EQ(marker, bench.nextDelivered([](const Bytes& frame) { return cemi::messageCode(frame) == cemi::L_DATA_IND; }));
    // The layer does not answer a stranger either, neither with an acknowledgement nor with a
    // disconnect.
    EXPECT_TRUE(bench.port().sentFrames().empty());
}

TEST(TransportLayerTest, stopDisconnectsOpenConnections)
{
    KernelTestBench bench(LONG_TIMEOUTS);
    bench.start();
    bench.sendRaw(KernelTestBench::connectRequest(DEVICE));
    bench.sendRaw(KernelTestBench::connectRequest(0x1102));
    bench.kernel().stop();
    // Exactly one disconnect per partner, sent while the port still accepts frames; each partner
    // would otherwise keep its side open until its own timer ran out.
    EXPECT_EQ(1u, bench.sentMatching(toDevice(cemi::tDisconnect())).size());
    EXPECT_EQ(1u, bench.sentMatching(test::allOf({test::destinationIs(0x1102), test::tpciIs(cemi::tDisconnect())})).size());
    // Delivered during the stop and still readable afterwards, so the user learns of both closed
    // connections.
    EXPECT_FALSE(bench.nextDelivered(disconnectIndicationFor(DEVICE)).empty());
    EXPECT_FALSE(bench.nextDelivered(disconnectIndicationFor(0x1102)).empty());
    EXPECT_FALSE(bench.kernel().hasConnection(DEVICE));
}

TEST(TransportLayerTest, disconnectRequestIsConfirmedAtOnceAndSentWhenOpen)
{
    KernelTestBench bench(LONG_TIMEOUTS);
    bench.start();
    // Closed: confirmed, nothing sent.
    EXPECT_THROW(bench.kernel().send(std::make_shared<access::KnxPacket>(KernelTestBench::disconnectRequest(DEVICE)), 2000),
        DisconnectedException);
    EXPECT_TRUE(bench.port().sentFrames().empty());
    // Open: confirmed and sent.
    bench.sendRaw(KernelTestBench::connectRequest(DEVICE));
    ASSERT_FALSE(bench.nextDelivered(test::allOf({test::messageCodeIs(cemi::L_DATA_CON), test::tpciIs(cemi::tConnect())}))
                     .empty());
    // DisconnectedException is the expected outcome of a disconnect request: send() reports the
    // end of the connection in this way, whether or not there was one.
    EXPECT_THROW(bench.kernel().send(std::make_shared<access::KnxPacket>(KernelTestBench::disconnectRequest(DEVICE)), 2000),
        DisconnectedException);
    // One frame for two requests, as the one made while closed sent nothing.
    EXPECT_EQ(1u, bench.sentMatching(toDevice(cemi::tDisconnect())).size());
    EXPECT_FALSE(bench.kernel().hasConnection(DEVICE));
}

// Calls the static connectionAddressOf() without a stack. It gives 0 for telegrams that belong to
// no connection, group data and unnumbered data to one device, and the partner's address for the
// others.
TEST(TransportLayerAddressTest, groupAndIndividualDataPassUntouched)
{
    ProtocolPacket packet(ProtocolPacket::EVENT_TELEGRAM, 0, ProtocolPacket::DIRECTION_DOWN);
    packet.setKnxPacket(std::make_shared<access::KnxPacket>(cemi::groupWrite(0x1101, 0x0901, 1)));
    EXPECT_EQ(0u, TransportLayer::connectionAddressOf(packet));
    packet.setKnxPacket(std::make_shared<access::KnxPacket>(
        cemi::lData(cemi::L_DATA_REQ, 0, DEVICE, false, cemi::apdu(0x00, 0x3D5, {0, 0x0B, 0x10, 0x01}))));
    EXPECT_EQ(0u, TransportLayer::connectionAddressOf(packet));
    // A T_ACK received from 0x1205 belongs to a connection, and the partner is its source. The
    // packet is still marked as going down, so the address must come from the telegram itself.
    packet.setKnxPacket(std::make_shared<access::KnxPacket>(KernelTestBench::partnerTelegram(0x1205, cemi::tAck(0), false)));
    EXPECT_EQ(0x1205u, TransportLayer::connectionAddressOf(packet));
}

} // namespace
} // namespace kernel
} // namespace lumora
