/*
 * Drives the kernel manager through a test bench whose port answers sent frames by scripted rules.
 * The send cases check that a confirmation is matched to its telegram and that a negative or
 * missing one ends in its own exception. The connect cases check how the outcome maps to
 * exceptions and whether hasConnection agrees afterwards. The table at the end covers the static
 * predicates that sort received frames into confirmations and disconnects for one device.
 */
#include "kernel/core/KernelManager.h"

#include "kernel/core/KernelException.h"
#include "knx/cemi/Frame.h"
#include "support/KernelTestBench.h"
#include "support/PrintedName.h"
#include "support/ScriptedRemoteDevice.h"

#include <gtest/gtest.h>

namespace lumora {
namespace kernel {
namespace {

using test::Bytes;
using test::KernelTestBench;
namespace cemi = test::cemi;

const uint16_t DEVICE = KernelTestBench::DEVICE;
// Long enough that the transport layer's own timers do not end a connection while a test is still
// running.
const TransportTimeouts LONG_TIMEOUTS{60000, 60000};
const uint16_t GROUP = 0x0901;
const uint16_t OTHER_GROUP = 0x0902;

access::KnxPacket::Ptr packetOf(const Bytes& frame)
{
    return std::make_shared<access::KnxPacket>(frame);
}

// Matches the connect request and nothing else sent to the device, so a scripted answer cannot be
// triggered by a data telegram.
test::Matcher connectToDevice()
{
    return test::allOf({test::messageCodeIs(cemi::L_DATA_REQ), test::destinationIs(DEVICE),
        test::tpciIs(cemi::tConnect())});
}

// Runs one connect attempt whose sole reply is the given frame. Automatic confirmation is turned
// off first, since it would confirm the request before the scripted answer counts.
void connectWith(KernelTestBench& bench, const Bytes& answer)
{
    bench.port().setAutoConfirm(false);
    // The answer is captured by value because the rule is kept by the port and runs later, when
    // the connect request is sent.
    bench.port().addRule(connectToDevice(), [answer](const Bytes&) { return std::vector<Bytes>{answer}; });
    bench.start();
    knx::cemi::L_Data telegram;
    // The telegram is a data request and supplies the address; the connect request that goes out
    // is made by the kernel.
    telegram.read(KernelTestBench::dataRequest(DEVICE));
    bench.kernel().connect(telegram);
}

TEST(KernelManagerTest, confirmationIsMatchedToTheDestination)
{
    KernelTestBench bench(LONG_TIMEOUTS);
    bench.port().setAutoConfirm(false);
    const Bytes request = cemi::groupWrite(0, GROUP, 1);
    // A negative confirmation of another telegram arrives first.
    bench.port().addRule(test::destinationIs(GROUP), [](const Bytes& sent) {
        // The order is the point here: a manager that took the first confirmation it saw would
        // throw for the foreign negative one and never reach its own.
        return std::vector<Bytes>{cemi::confirmationOf(cemi::groupWrite(0, OTHER_GROUP, 1), false),
            cemi::confirmationOf(sent, true)};
    });
    bench.start();
    EXPECT_NO_THROW(bench.kernel().send(packetOf(request), 2000));
    EXPECT_EQ(std::vector<Bytes>{request}, bench.port().sentFrames());
}

TEST(KernelManagerTest, negativeConfirmationThrowsNegativeConfirm)
{
    KernelTestBench bench(LONG_TIMEOUTS);
    bench.port().setAutoConfirm(false);
    bench.port().addRule(test::destinationIs(GROUP),
        [](const Bytes& sent) { return std::vector<Bytes>{cemi::confirmationOf(sent, false)}; });
    bench.start();
    // Written as try and catch because EXPECT_THROW could not check the code as well. FAIL()
    // covers a send that returns normally.
    try
    {
        bench.kernel().send(packetOf(cemi::groupWrite(0, GROUP, 1)), 2000);
        FAIL() << "a negative confirmation was taken as success";
    }
    catch (NegativeConfirmException& e)
    {
        EXPECT_EQ(0x3006, e.code());
    }
}

TEST(KernelManagerTest, missingConfirmationTimesOut)
{
    KernelTestBench bench(LONG_TIMEOUTS);
    bench.port().setAutoConfirm(false);
    // A positive confirmation does arrive, but for OTHER_GROUP. It must not end the wait, so the
    // send runs into its timeout, kept at 50 to make the test short.
    bench.port().addRule(test::destinationIs(GROUP),
        [](const Bytes&) { return std::vector<Bytes>{cemi::confirmationOf(cemi::groupWrite(0, OTHER_GROUP, 1))}; });
    bench.start();
    try
    {
        bench.kernel().send(packetOf(cemi::groupWrite(0, GROUP, 1)), 50);
        FAIL() << "a confirmation of another telegram was taken";
    }
    catch (ConfirmTimeoutException& e)
    {
        EXPECT_EQ(0x300B, e.code());
    }
}

TEST(KernelManagerTest, connectWithNegativeConfirmationFailsWithNoResponse)
{
    KernelTestBench bench(LONG_TIMEOUTS);
    try
    {
        // During connect, a negative confirmation is reported as a failed connection and not as
        // the NegativeConfirmException that send() throws.
        connectWith(bench, cemi::confirmationOf(KernelTestBench::connectRequest(DEVICE), false));
        FAIL() << "connect succeeded";
    }
    catch (ConnectionFailedNoResponseException& e)
    {
        EXPECT_EQ(0x300A, e.code());
    }
    EXPECT_FALSE(bench.kernel().hasConnection(DEVICE));
}

TEST(KernelManagerTest, connectClosedByThePartnerFailsAsRejected)
{
    KernelTestBench bench(LONG_TIMEOUTS);
    try
    {
        // The partner's disconnect arrives without any confirmation before it and has to end the
        // attempt by itself.
        connectWith(bench, KernelTestBench::partnerTelegram(DEVICE, cemi::tDisconnect(), false));
        FAIL() << "connect succeeded";
    }
    catch (ConnectionFailedRejectedException& e)
    {
        // The same code as for a connection without response, so callers can tell the two apart by
        // exception type but not by code.
        EXPECT_EQ(0x300A, e.code());
    }
    EXPECT_FALSE(bench.kernel().hasConnection(DEVICE));
}

TEST(KernelManagerTest, connectWithoutConfirmationTimesOut)
{
    KernelTestBench bench(LONG_TIMEOUTS);
    // No rule is added either, so nothing answers the connect request.
    bench.port().setAutoConfirm(false);
    bench.start();
    knx::cemi::L_Data telegram;
    telegram.read(KernelTestBench::dataRequest(DEVICE));
    EXPECT_THROW(bench.kernel().connect(telegram), ConfirmTimeoutException);
}

TEST(KernelManagerTest, secondConnectToAConnectedDeviceSendsNothing)
{
    KernelTestBench bench(LONG_TIMEOUTS);
    bench.start();
    knx::cemi::L_Data telegram;
    telegram.read(KernelTestBench::dataRequest(DEVICE));
    bench.kernel().connect(telegram);
    bench.kernel().connect(telegram);
    // The one frame is from the first call. The second finds the connection and returns without a
    // telegram, so connecting again is allowed.
    EXPECT_EQ(1u, bench.port().sentFrames().size());
    EXPECT_TRUE(bench.kernel().hasConnection(DEVICE));
}

TEST(KernelManagerTest, withoutTransportLayerConnectionsAreRecordedByTheManager)
{
    KernelTestBench bench(LONG_TIMEOUTS, false);
    bench.start();
    EXPECT_TRUE(bench.kernel().isWithoutTransportLayer());
    knx::cemi::L_Data telegram;
    telegram.read(KernelTestBench::dataRequest(DEVICE));
    bench.kernel().connect(telegram);
    // No transport layer is there to keep the connection state, yet hasConnection() must still
    // answer correctly after connect().
    EXPECT_TRUE(bench.kernel().hasConnection(DEVICE));
}

TEST(KernelManagerTest, emptyPacketIsRefused)
{
    // A manager that was not started is enough, as the null packet is refused before anything is
    // sent.
    KernelManager kernel;
    EXPECT_THROW(kernel.send(access::KnxPacket::Ptr(), 100), Poco::NullPointerException);
}

// One frame with the expected answer of each predicate. The negative answers are narrower forms: a
// row that sets one also sets the plain answer beside it.
struct PredicateCase
{
    const char* name;
    Bytes frame;
    bool confirm;
    bool negativeConfirm;
    bool disconnect;
    bool negativeDisconnect;
};

void PrintTo(const PredicateCase& row, std::ostream* out)
{
    *out << row.name;
}

class KernelManagerPredicateTest : public ::testing::TestWithParam<PredicateCase>
{
};

TEST_P(KernelManagerPredicateTest, classifiesTheTelegramForTheDevice)
{
    const PredicateCase& c = GetParam();
    EXPECT_EQ(c.confirm, KernelManager::isConfirmFor(c.frame, DEVICE)) << c.name;
    EXPECT_EQ(c.negativeConfirm, KernelManager::isNegativeConfirmFor(c.frame, DEVICE)) << c.name;
    EXPECT_EQ(c.disconnect, KernelManager::isDisconnectFor(c.frame, DEVICE)) << c.name;
    EXPECT_EQ(c.negativeDisconnect, KernelManager::isNegativeDisconnectFor(c.frame, DEVICE)) << c.name;
}

Bytes negativeDisconnectIndication()
{
    Bytes frame = cemi::lData(cemi::L_DATA_IND, 0, DEVICE, false, {cemi::tDisconnect()});
    // Byte 2 is the first control field, behind the message code and a zero length for additional
    // information. Its lowest bit is the confirm flag, where 1 reports an error.
    frame[2] |= 0x01;
    return frame;
}

// The answers are not exclusive: the confirmation of a disconnect request counts as confirmation
// and as disconnect. The truncated row stops after the first control byte, so there is no address
// to compare and each predicate has to return false.
INSTANTIATE_TEST_SUITE_P(Telegrams, KernelManagerPredicateTest,
    ::testing::Values(
        PredicateCase{"positive con", cemi::confirmationOf(KernelTestBench::dataRequest(DEVICE)), true, false, false, false},
        PredicateCase{"negative con", cemi::confirmationOf(KernelTestBench::dataRequest(DEVICE), false), true, true, false, false},
        PredicateCase{"con for another device", cemi::confirmationOf(KernelTestBench::dataRequest(0x1102)), false, false, false, false},
        PredicateCase{"disconnect ind", cemi::lData(cemi::L_DATA_IND, 0, DEVICE, false, {cemi::tDisconnect()}), false, false, true, false},
        PredicateCase{"failed connect", negativeDisconnectIndication(), false, false, true, true},
        PredicateCase{"disconnect con", cemi::confirmationOf(KernelTestBench::disconnectRequest(DEVICE)), true, false, true, false},
        PredicateCase{"truncated", Bytes{0x2E, 0x00, 0xBC}, false, false, false, false}),
    lumora::test::PrintedName());

} // namespace
} // namespace kernel
} // namespace lumora
