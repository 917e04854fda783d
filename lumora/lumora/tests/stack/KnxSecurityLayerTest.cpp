/*
 * Tests how the security layer of a KnxStack encrypts outgoing telegrams, decrypts incoming ones
 * and keeps the sequence numbers of both sides. The fixture registers a keyring under an id that
 * the test port carries as a property; the port records what the stack sends and injects what it
 * should receive. Expected frames are built with DataSecurity::encrypt from a known key and
 * number, so comparing whole frames checks both at once. An individual telegram to a device whose
 * number is unknown first starts a sync exchange, so tests that need an answer script it before
 * sending.
 */
#include "access/core/KnxPacket.h"
#include "access/core/PortKeys.h"
#include "connector/ScopedQueueConnectorRxQueue.h"
#include "connector/SdkKeys.h"
#include "knxsecurity/DataSecurity.h"
#include "knxsecurity/Keyring.h"
#include "knxsecurity/KeyringManager.h"
#include "stack/KnxSecurityLayer.h"
#include "stack/KnxStack.h"
#include "stack/StackException.h"
#include "support/ApciCodes.h"
#include "support/DataSecureFrames.h"
#include "support/LogCapture.h"
#include "support/TestKnxPort.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <set>
#include <thread>

namespace lumora {
namespace stack {
namespace {

using test::Bytes;
namespace cemi = test::cemi;
using knxsecurity::DataSecurity;

const long WAIT_MS = 2000;
const uint16_t OWN = test::TestKnxPort::DEFAULT_INDIVIDUAL_ADDRESS;
// This is 1.1.5 in dotted form: four bits of area, four bits of line, eight bits of device.
const uint16_t DEVICE = 0x1105;
// The fixture stores a key for this group but none for PLAIN_GROUP; the tests of the security mode
// depend on that difference.
const uint16_t SECURE_GROUP = 0x0A01;
const uint16_t PLAIN_GROUP = 0x0A02;
using test::apci::A_PROPERTY_VALUE_READ;
using test::apci::A_PROPERTY_VALUE_RESPONSE;
const Bytes GROUP_KEY = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};
const Bytes TOOL_KEY = {0x0F, 0x1E, 0x2D, 0x3C, 0x4B, 0x5A, 0x69, 0x78, 0x87, 0x96, 0xA5, 0xB4, 0xC3, 0xD2, 0xE1, 0xF0};

// Writes the value as six bytes, most significant first: 0x4001 becomes 00 00 00 00 40 01. Bits
// above the 48th are lost.
Bytes sequence(uint64_t value)
{
    Bytes bytes(6);
    for (int i = 5; i >= 0; --i, value >>= 8)
        bytes[static_cast<std::size_t>(i)] = static_cast<uint8_t>(value);
    return bytes;
}

connector::Packet::Ptr knxPacket(const Bytes& bytes)
{
    return std::make_shared<access::KnxPacket>(bytes);
}

Bytes propertyRead(uint16_t destination)
{
    return cemi::lData(cemi::L_DATA_REQ, OWN, destination, false, cemi::apdu(0, A_PROPERTY_VALUE_READ, {0x00, 0x0B, 0x10, 0x01}));
}

class KnxSecurityLayerTest : public testing::Test
{
protected:
    // The test's name is part of the id because the keyring manager is shared by the whole
    // process. The members are initialised in the order of their declaration, so port must stay
    // declared before stack, which is taken from it.
    KnxSecurityLayerTest() :
        keyringId(std::string("stack-test.") + testing::UnitTest::GetInstance()->current_test_info()->name()),
        keyring(std::make_shared<knxsecurity::Keyring>()),
        port(std::make_shared<test::TestKnxPort>()),
        stack(port->getKnxStack())
    {
        port->setAutoConfirm(false);
        keyring->setGroupKey(SECURE_GROUP, GROUP_KEY);
        // The empty second field means that no sequence number is known for the device, which is
        // why the first individual telegram to it has to synchronise.
        keyring->addDevice(DEVICE, {TOOL_KEY, {}, std::nullopt, std::nullopt});
        // The manager shares this keyring object, so a test that calls keyring->addDevice() later
        // changes what the layer finds.
        knxsecurity::KeyringManager::instance().addKeyring(keyringId, keyring);
        port->setProperty(keys::KNX_KEYRING_ID, keyringId);
    }

    // The manager outlives the test, so the entry has to be removed here or it would stay
    // registered for the rest of the run.
    ~KnxSecurityLayerTest() override
    {
        knxsecurity::KeyringManager::instance().removeKeyring(keyringId);
    }

    KnxSecurityLayer& layer()
    {
        // The cast to a reference throws std::bad_cast if the layer under this id has another
        // type, so a wrong setup fails at once.
        return dynamic_cast<KnxSecurityLayer&>(stack->getLayer(KnxStack::SECURITY_LAYER_ID));
    }

    // The device answers every sync request with these numbers.
    void scriptSyncResponse(const Bytes& remote, const Bytes& ownNext, const Bytes& additionalInfo = {},
        uint16_t from = DEVICE)
    {
        // Captures by value, because the rule runs after this function has returned and its
        // reference parameters may be gone by then.
        port->addRule(test::isSyncRequest, [=](const Bytes& request) {
            Bytes response = test::syncResponse(request, TOOL_KEY, remote, ownNext, additionalInfo);
            // Byte 1 of a cEMI frame is the length of the additional information. Two control
            // bytes follow it, so the source address starts at 4 without additional information
            // and at 8 with four bytes of it.
            const std::size_t source = 4 + response[1];
            response[source] = static_cast<uint8_t>(from >> 8);
            response[source + 1] = static_cast<uint8_t>(from);
            return std::vector<Bytes>{response};
        });
    }

    // A secured tool-access telegram that DEVICE sends to us.
    Bytes securedFromDevice(uint64_t number)
    {
        const Bytes plain = cemi::lData(cemi::L_DATA_IND, DEVICE, OWN, false,
            cemi::apdu(0, A_PROPERTY_VALUE_RESPONSE, {0x00, 0x0B, 0x10, 0x01, 0x42}));
        // The number is used exactly as given, so a test can produce repeated and outdated
        // telegrams at will.
        return DataSecurity::encrypt(plain, TOOL_KEY, sequence(number));
    }

    // Every packet delivered to the stack's receivers until the port is idle.
    std::vector<Bytes> deliver(const std::vector<Bytes>& frames)
    {
        // The queue has to be attached before the first frame is injected, or early telegrams
        // would be delivered without being collected.
        connector::ScopedQueueConnectorRxQueue queue(*stack);
        for (const Bytes& frame : frames)
            port->inject(frame);
        // Once delivery has finished, everything that will arrive is already queued, and the loop
        // below can poll with a timeout of 0.
        EXPECT_TRUE(port->waitUntilDelivered(WAIT_MS));
        std::vector<Bytes> received;
        for (;;)
        {
            try
            {
                // A timeout is the normal way out of this loop: it means the queue is empty.
                received.push_back(queue.receive(0)->getBuffer());
            }
            catch (const Poco::TimeoutException&)
            {
                return received;
            }
        }
    }

    std::string keyringId;
    std::shared_ptr<knxsecurity::Keyring> keyring;
    test::TestKnxPort::Ptr port;
    KnxStack::Ptr stack;
};

// Even the mode "enabled", which throws for a missing key when a keyring is found, has no effect
// here. No sync request is sent either, and a secured telegram from the device arrives still
// encrypted.
TEST_F(KnxSecurityLayerTest, portWithoutKeyringPassesEverythingUnchanged)
{
    port->setProperty(keys::KNX_KEYRING_ID, std::string("no such keyring"));
    port->setProperty(keys::KNX_USE_DATA_SEC, std::string("enabled"));
    const Bytes group = cemi::groupWrite(OWN, SECURE_GROUP, 1);
    stack->send(knxPacket(group));
    stack->send(knxPacket(propertyRead(DEVICE)));
    EXPECT_EQ((std::vector<Bytes>{group, propertyRead(DEVICE)}), port->sentFrames());
    const Bytes secured = securedFromDevice(5);
    EXPECT_EQ(std::vector<Bytes>{secured}, deliver({secured}));
}

// One row of the mode table. An empty optional means the property is not set at all, which differs
// from setting it to an unknown text.
struct ModeCase
{
    const char* name;
    std::optional<std::string> frameSecurity;
    std::optional<std::string> portMode;
    uint16_t group;
    enum { Plain, Secured, Throws } expected;
};

// GoogleTest finds this overload by argument lookup and prints the row's name in its messages
// instead of the raw bytes of the struct.
void PrintTo(const ModeCase& row, std::ostream* out)
{
    *out << row.name;
}

// Uses WithParamInterface because the base fixture already derives from testing::Test;
// TestWithParam would bring in that base a second time.
class KnxSecurityModeTest : public KnxSecurityLayerTest, public testing::WithParamInterface<ModeCase>
{
};

TEST_P(KnxSecurityModeTest, securesAsModeAndKeyDecide)
{
    const ModeCase& c = GetParam();
    if (c.portMode)
        port->setProperty(keys::KNX_USE_DATA_SEC, *c.portMode);
    const Bytes telegram = cemi::groupWrite(OWN, c.group, 1);
    auto packet = knxPacket(telegram);
    if (c.frameSecurity)
        packet->getProperties().setProperty(keys::FRAME_SECURITY, *c.frameSecurity);
    if (c.expected == ModeCase::Throws)
    {
        try
        {
            stack->send(packet);
            FAIL() << "no exception";
        }
        catch (const KeyNotFoundException& e)
        {
            EXPECT_EQ(0x102001, e.code());
            EXPECT_EQ("Key for data security not found in keyring", e.message());
            EXPECT_STREQ("lumoraStack key not found", e.name());
        }
        // The exception must come before anything reaches the port, otherwise a telegram that was
        // required to be secured could go out in plain form.
        EXPECT_TRUE(port->sentFrames().empty());
        return;
    }
    stack->send(packet);
    // The keyring holds no own number in this fixture, so numbering starts at 1.
    const Bytes expected = c.expected == ModeCase::Plain ? telegram : DataSecurity::encrypt(telegram, GROUP_KEY, sequence(1));
    EXPECT_EQ(std::vector<Bytes>{expected}, port->sentFrames());
}

// The frame's mode takes precedence over the port's, and only the exact lower-case texts select a
// mode. "Enabled" is sent to the group without a key, where "enabled" would throw but auto passes
// the telegram in plain form. "on" is sent to the group with a key, where "disabled" would leave
// the telegram plain but auto secures it.
INSTANTIATE_TEST_SUITE_P(Modes, KnxSecurityModeTest,
    testing::Values(ModeCase{"DefaultIsAutoWithKey", std::nullopt, std::nullopt, SECURE_GROUP, ModeCase::Secured},
        ModeCase{"AutoWithoutKeyIsPlain", std::nullopt, std::string("auto"), PLAIN_GROUP, ModeCase::Plain},
        ModeCase{"EnabledWithKey", std::nullopt, std::string("enabled"), SECURE_GROUP, ModeCase::Secured},
        ModeCase{"EnabledWithoutKeyThrows", std::nullopt, std::string("enabled"), PLAIN_GROUP, ModeCase::Throws},
        ModeCase{"DisabledWithKeyIsPlain", std::nullopt, std::string("disabled"), SECURE_GROUP, ModeCase::Plain},
        ModeCase{"FrameDisabledOverridesPortEnabled", std::string("disabled"), std::string("enabled"), SECURE_GROUP,
            ModeCase::Plain},
        ModeCase{"FrameEnabledOverridesPortDisabled", std::string("enabled"), std::string("disabled"), PLAIN_GROUP,
            ModeCase::Throws},
        ModeCase{"CapitalisedEnabledCountsAsAuto", std::string("Enabled"), std::nullopt, PLAIN_GROUP, ModeCase::Plain},
        ModeCase{"UnknownPortTextCountsAsAuto", std::nullopt, std::string("on"), SECURE_GROUP, ModeCase::Secured}),
    [](const testing::TestParamInfo<ModeCase>& info) { return std::string(info.param.name); });

TEST_F(KnxSecurityLayerTest, modeKeyWithoutValueCountsAsAbsent)
{
    // An empty Var makes the property present but without a value. Reading it must fall back to
    // auto and not fail on the conversion to text.
    port->setProperty(keys::KNX_USE_DATA_SEC, Poco::Dynamic::Var());
    auto packet = knxPacket(cemi::groupWrite(OWN, PLAIN_GROUP, 1));
    EXPECT_EQ(KnxSecurityLayer::MODE_AUTO, layer().getSecurityMode(*packet));
    packet->getProperties().setProperty(keys::FRAME_SECURITY, std::string("disabled"));
    EXPECT_EQ(KnxSecurityLayer::MODE_DISABLED, layer().getSecurityMode(*packet));
}

TEST_F(KnxSecurityLayerTest, sequenceNumbersAdvanceWithoutAskingKeyringAgain)
{
    keyring->addDevice(OWN, {{}, sequence(0x20), std::nullopt, std::nullopt});
    const Bytes first = cemi::groupWrite(OWN, SECURE_GROUP, 1);
    const Bytes second = cemi::groupWrite(OWN, SECURE_GROUP, 0);
    stack->send(knxPacket(first));
    stack->send(knxPacket(second));
    EXPECT_EQ((std::vector<Bytes>{DataSecurity::encrypt(first, GROUP_KEY, sequence(0x20)),
                  DataSecurity::encrypt(second, GROUP_KEY, sequence(0x21))}),
        port->sentFrames());
    // Keyring and layer both hold the next number to use, not the last one used: 0x20 and 0x21
    // have gone out, so both say 0x22.
    EXPECT_EQ(sequence(0x22), keyring->getSequenceNumber(OWN));
    EXPECT_EQ(sequence(0x22), layer().getOwnSequenceNumber());
}

// Two threads send secured telegrams at once. The first is held inside the
// port's send, after its number was taken, until the second telegram went out
// too, so that the second takes its number while the first has not returned.
TEST_F(KnxSecurityLayerTest, concurrentSendersNeverShareASequenceNumber)
{
    layer().setOwnSequenceNumber(sequence(0x40));
    std::atomic<int> sends{0};
    std::atomic<bool> secondSeen{false};
    port->addRule(test::messageCodeIs(cemi::L_DATA_REQ), [&](const Bytes&) {
        // The counter is atomic, so exactly one send sees 0 and waits; the second passes straight
        // through and releases the first.
        if (sends++ == 0)
            secondSeen = port->waitForSent(2, WAIT_MS);
        return std::vector<Bytes>{};
    });
    std::thread first([&] { stack->send(knxPacket(cemi::groupWrite(OWN, SECURE_GROUP, 1))); });
    // The second send must not start before the first has reached the port, since by then the
    // first has taken its number.
    ASSERT_TRUE(port->waitForSent(1, WAIT_MS));
    stack->send(knxPacket(cemi::groupWrite(OWN, SECURE_GROUP, 0)));
    first.join();
    // If the layer held a lock for the whole send, the second telegram could not go out, the wait
    // would run into its timeout and this flag would be false.
    EXPECT_TRUE(secondSeen) << "the first send was still inside the port";
    const std::vector<Bytes> sent = port->sentFrames();
    ASSERT_EQ(2u, sent.size());
    // A set drops duplicates, so a number used twice would leave one element and fail the
    // comparison. It also makes the order of the two frames irrelevant.
    const std::set<Bytes> numbers = {test::secureSequenceNumber(sent[0]), test::secureSequenceNumber(sent[1])};
    EXPECT_EQ((std::set<Bytes>{sequence(0x40), sequence(0x41)}), numbers);
    EXPECT_EQ(sequence(0x42), layer().getOwnSequenceNumber());
}

TEST_F(KnxSecurityLayerTest, ownSequenceNumberWrapsToZero)
{
    // This is the largest value that fits in six bytes. It is still used for the telegram, and the
    // number after it is 0.
    layer().setOwnSequenceNumber(sequence(0xFFFFFFFFFFFF));
    stack->send(knxPacket(cemi::groupWrite(OWN, SECURE_GROUP, 1)));
    EXPECT_EQ(sequence(0xFFFFFFFFFFFF), test::secureSequenceNumber(port->sentFrames().at(0)));
    EXPECT_EQ(sequence(0), layer().getOwnSequenceNumber());
}

TEST_F(KnxSecurityLayerTest, packetSequenceNumberIsUsedForThatTelegram)
{
    auto packet = knxPacket(cemi::groupWrite(OWN, SECURE_GROUP, 1));
    // Without this property the first telegram would carry number 1, as the mode tests show.
    packet->getProperties().setProperty(keys::FRAME_SECURITY_SEQUENCE_NUMBER, sequence(0x777));
    stack->send(packet);
    EXPECT_EQ(sequence(0x777), test::secureSequenceNumber(port->sentFrames().at(0)));
}

TEST_F(KnxSecurityLayerTest, firstIndividualTelegramSynchronisesThenUsesOwnNext)
{
    // The first number is the device's own, which the layer keeps as the remote number. The second
    // is the one the device expects from us next, so the waiting telegram goes out with 0x4000 and
    // 0x4001 is left for the one after it.
    scriptSyncResponse(sequence(0x300), sequence(0x4000));
    stack->send(knxPacket(propertyRead(DEVICE)));
    const std::vector<Bytes> sent = port->sentFrames();
    ASSERT_EQ(2u, sent.size());
    EXPECT_TRUE(test::isSyncRequest(sent[0]));
    EXPECT_EQ(DEVICE, cemi::destination(sent[0]));
    EXPECT_EQ(OWN, cemi::source(sent[0]));
    EXPECT_EQ(DataSecurity::encrypt(propertyRead(DEVICE), TOOL_KEY, sequence(0x4000)), sent[1]);
    EXPECT_EQ(sequence(0x300), layer().getRemoteSequenceNumber(DEVICE));
    EXPECT_EQ(sequence(0x4001), layer().getOwnSequenceNumber());

    // Synchronised once: the next telegram goes straight out.
    stack->send(knxPacket(propertyRead(DEVICE)));
    ASSERT_EQ(3u, port->sentFrames().size());
    EXPECT_EQ(DataSecurity::encrypt(propertyRead(DEVICE), TOOL_KEY, sequence(0x4001)), port->sentFrames()[2]);
}

// The own number a device names in its sync answer is the least it accepts
// next; a number already used stays used, or the device would see a replay.
struct OwnNumberCase
{
    const char* name;
    uint64_t stored;  // the own number the keyring holds before the sync
    uint64_t answered;  // the own number the device's sync answer names
    uint64_t used;  // the number the telegram goes out with
};

void PrintTo(const OwnNumberCase& row, std::ostream* out)
{
    *out << row.name;
}

class KnxSecurityOwnNumberTest : public KnxSecurityLayerTest, public testing::WithParamInterface<OwnNumberCase>
{
};

// The telegram takes the larger of the stored and the answered number. With 0x5000 stored and
// 0x4000 answered it uses 0x5000, and the keyring then holds 0x5001.
TEST_P(KnxSecurityOwnNumberTest, synchronisationNeverMovesTheOwnNumberBack)
{
    const OwnNumberCase& c = GetParam();
    keyring->addDevice(OWN, {TOOL_KEY, sequence(c.stored), std::nullopt, std::nullopt});
    scriptSyncResponse(sequence(0x300), sequence(c.answered));
    stack->send(knxPacket(propertyRead(DEVICE)));
    const std::vector<Bytes> sent = port->sentFrames();
    ASSERT_EQ(2u, sent.size());
    EXPECT_TRUE(test::isSyncRequest(sent[0]));
    EXPECT_EQ(sequence(c.used), test::secureSequenceNumber(sent[1]));
    EXPECT_EQ(sequence(c.used + 1), keyring->getSequenceNumber(OWN));
}

INSTANTIATE_TEST_SUITE_P(SyncAnswers, KnxSecurityOwnNumberTest,
    testing::Values(OwnNumberCase{"AnswerBelowTheOwnNumber", 0x5000, 0x4000, 0x5000},
        OwnNumberCase{"AnswerAboveTheOwnNumber", 0x10, 0x4000, 0x4000},
        OwnNumberCase{"AnswerEqualToTheOwnNumber", 0x4000, 0x4000, 0x4000}),
    [](const testing::TestParamInfo<OwnNumberCase>& info) { return std::string(info.param.name); });

// A keyring registered again under the same id (a keyring file loaded anew)
// may hold an older own number than the one already used: a used number
// stays used, as after a synchronisation.
struct ReloadCase
{
    const char* name;
    uint64_t reloaded;  // the own number the keyring registered again holds
    uint64_t used;  // the number the next telegram goes out with
};

void PrintTo(const ReloadCase& row, std::ostream* out)
{
    *out << row.name;
}

class KnxSecurityReloadTest : public KnxSecurityLayerTest, public testing::WithParamInterface<ReloadCase>
{
};

TEST_P(KnxSecurityReloadTest, keyringRegisteredAgainNeverMovesTheOwnNumberBack)
{
    const ReloadCase& c = GetParam();
    keyring->addDevice(OWN, {{}, sequence(0x20), std::nullopt, std::nullopt});
    // These two sends use up 0x20 and 0x21, so 0x22 is the lowest number still free when the
    // keyring is replaced.
    stack->send(knxPacket(cemi::groupWrite(OWN, SECURE_GROUP, 1)));
    stack->send(knxPacket(cemi::groupWrite(OWN, SECURE_GROUP, 0)));
    ASSERT_EQ(2u, port->sentFrames().size());
    ASSERT_EQ(sequence(0x21), test::secureSequenceNumber(port->sentFrames()[1]));

    auto again = std::make_shared<knxsecurity::Keyring>();
    again->setGroupKey(SECURE_GROUP, GROUP_KEY);
    again->addDevice(OWN, {{}, sequence(c.reloaded), std::nullopt, std::nullopt});
    // Registering under the same id replaces the keyring while the port's property stays
    // untouched. The next send has to notice the new object by itself.
    knxsecurity::KeyringManager::instance().addKeyring(keyringId, again);
    stack->send(knxPacket(cemi::groupWrite(OWN, SECURE_GROUP, 1)));
    ASSERT_EQ(3u, port->sentFrames().size());
    EXPECT_EQ(sequence(c.used), test::secureSequenceNumber(port->sentFrames()[2]));
    // The number is written back to the new keyring, so an outdated value in it is corrected by
    // the first send.
    EXPECT_EQ(sequence(c.used + 1), again->getSequenceNumber(OWN));
}

// The next number is the larger of 0x22 and the reloaded one: 0x05 is raised to 0x22, while 0x50
// is taken as it is.
INSTANTIATE_TEST_SUITE_P(Keyrings, KnxSecurityReloadTest,
    testing::Values(ReloadCase{"OlderNumber", 0x05, 0x22}, ReloadCase{"NumberInUse", 0x22, 0x22},
        ReloadCase{"NewerNumber", 0x50, 0x50}),
    [](const testing::TestParamInfo<ReloadCase>& info) { return std::string(info.param.name); });

// A connect telegram has no application data to encrypt, so it leaves unchanged. It still starts
// the synchronisation, and the numbers are known before the first secured telegram of the
// connection.
TEST_F(KnxSecurityLayerTest, connectSynchronisesAndGoesOutPlain)
{
    scriptSyncResponse(sequence(0x300), sequence(0x4000));
    const Bytes connect = cemi::lData(cemi::L_DATA_REQ, OWN, DEVICE, false, {cemi::tConnect()});
    stack->send(knxPacket(connect));
    const std::vector<Bytes> sent = port->sentFrames();
    ASSERT_EQ(2u, sent.size());
    EXPECT_TRUE(test::isSyncRequest(sent[0]));
    EXPECT_EQ(connect, sent[1]);
    EXPECT_EQ(sequence(0x300), layer().getRemoteSequenceNumber(DEVICE));
}

// No sync answer is scripted, so an attempt to synchronise would show up as an extra sent frame
// and a timeout.
TEST_F(KnxSecurityLayerTest, disconnectPassesWithoutSynchronisation)
{
    const Bytes disconnect = cemi::lData(cemi::L_DATA_REQ, OWN, DEVICE, false, {cemi::tDisconnect()});
    stack->send(knxPacket(disconnect));
    EXPECT_EQ(std::vector<Bytes>{disconnect}, port->sentFrames());
}

TEST_F(KnxSecurityLayerTest, syncResponseBehindAdditionalInformationIsRead)
{
    // The four extra bytes are one block of type 0x03 with length 2 and its two data bytes. They
    // move every later field of the response by four, so a reader with fixed offsets would miss
    // it.
    scriptSyncResponse(sequence(0x300), sequence(0x4000), {0x03, 0x02, 0x12, 0x34});
    stack->send(knxPacket(propertyRead(DEVICE)));
    ASSERT_EQ(2u, port->sentFrames().size());
    EXPECT_EQ(DataSecurity::encrypt(propertyRead(DEVICE), TOOL_KEY, sequence(0x4000)), port->sentFrames()[1]);
}

TEST_F(KnxSecurityLayerTest, syncResponseFromAnotherDeviceIsIgnored)
{
    scriptSyncResponse(sequence(0x300), sequence(0x4000), {}, 0x1177);
    EXPECT_THROW(stack->send(knxPacket(propertyRead(DEVICE))), Poco::TimeoutException);
    // The one frame sent is the sync request. The telegram itself is held back when
    // synchronisation fails, and the remote number stays empty, meaning unknown.
    ASSERT_EQ(1u, port->sentFrames().size());
    EXPECT_TRUE(layer().getRemoteSequenceNumber(DEVICE).empty());
}

// A telegram of the device that cannot be read as a sync response while the
// layer waits for one is skipped, and the log says why: the wait goes on for
// the answer behind it.
TEST_F(KnxSecurityLayerTest, unreadableTelegramWhileWaitingForTheSyncResponseIsLogged)
{
    test::LogCapture log("lumora.stack.SecureSyncResponseFilter");
    // It comes from the awaited device but is an ordinary property response with a single data
    // byte. The rule below returns it ahead of the real sync response.
    const Bytes unreadable =
        cemi::lData(cemi::L_DATA_IND, DEVICE, OWN, false, cemi::apdu(0, A_PROPERTY_VALUE_RESPONSE, {0x00}));
    port->addRule(test::isSyncRequest, [=](const Bytes& request) {
        return std::vector<Bytes>{unreadable, test::syncResponse(request, TOOL_KEY, sequence(0x300), sequence(0x4000))};
    });
    stack->send(knxPacket(propertyRead(DEVICE)));
    EXPECT_EQ(sequence(0x300), layer().getRemoteSequenceNumber(DEVICE));
    ASSERT_EQ(2u, port->sentFrames().size());
    EXPECT_EQ(DataSecurity::encrypt(propertyRead(DEVICE), TOOL_KEY, sequence(0x4000)), port->sentFrames()[1]);
    EXPECT_EQ(1u, log.count("A telegram was skipped while waiting for the sync response of 1.1.5: "));
}

TEST_F(KnxSecurityLayerTest, eachSynchronisationUsesAFreshChallenge)
{
    std::vector<Bytes> challenges;
    port->addRule(test::isSyncRequest, [&challenges](const Bytes& request) {
        const Bytes plain = DataSecurity::decryptFrame(request, TOOL_KEY);
        // Copies the six challenge bytes that stand before the four-byte MAC at the end of the
        // frame; in a frame of 30 bytes these are offsets 20 to 25.
        challenges.emplace_back(plain.end() - 10, plain.end() - 4);
        // Without an answer each synchronisation ends in a timeout, so the second call has to send
        // a request of its own.
        return std::vector<Bytes>{};
    });
    for (int i = 0; i < 2; ++i)
        EXPECT_THROW(layer().synchronise(DEVICE, TOOL_KEY, false, true), Poco::TimeoutException);
    ASSERT_EQ(2u, challenges.size());
    EXPECT_NE(challenges[0], challenges[1]);
}

// The group has a key, so the exception is caused by the length and not by a missing key: 250 + 13
// = 263 does not fit in the frame's one-byte length field. Enabled mode must not fall back to
// sending the telegram in plain form.
TEST_F(KnxSecurityLayerTest, enabledModeThrowsWhenTelegramCannotBeSecured)
{
    port->setProperty(keys::KNX_USE_DATA_SEC, std::string("enabled"));
    // 250 APDU bytes leave no room for the secure APDU's 13 bytes.
    const Bytes tooLong = cemi::lData(cemi::L_DATA_REQ, OWN, SECURE_GROUP, true,
        cemi::apdu(0, 0x080, Bytes(248, 0x55)));
    EXPECT_THROW(stack->send(knxPacket(tooLong)), Poco::Exception);
    EXPECT_TRUE(port->sentFrames().empty());
}

TEST_F(KnxSecurityLayerTest, securedGroupTelegramArrivesUnwrapped)
{
    const Bytes plain = cemi::lData(cemi::L_DATA_IND, DEVICE, SECURE_GROUP, true, cemi::apdu(0, 0x081));
    const Bytes secured = DataSecurity::encrypt(plain, GROUP_KEY, sequence(9));
    EXPECT_EQ(std::vector<Bytes>{DataSecurity::unwrapFrame(DataSecurity::decrypt(secured, *keyring, 0))},
        deliver({secured}));
    // Ties the expectation above to the original telegram: decrypting and unwrapping gives back
    // exactly the plain frame, not merely the same result twice.
    EXPECT_EQ(plain, DataSecurity::unwrapFrame(DataSecurity::decrypt(secured, *keyring, 0)));
}

TEST_F(KnxSecurityLayerTest, confirmationAndPlainTelegramsPassUp)
{
    // A confirmation repeats a telegram we sent ourselves, so the layer hands it up still
    // encrypted and does not check its number.
    const Bytes securedConfirmation = cemi::confirmationOf(DataSecurity::encrypt(
        cemi::groupWrite(OWN, SECURE_GROUP, 1), GROUP_KEY, sequence(1)));
    const Bytes plain = cemi::lData(cemi::L_DATA_IND, DEVICE, PLAIN_GROUP, true, cemi::apdu(0, 0x081));
    EXPECT_EQ((std::vector<Bytes>{securedConfirmation, plain}), deliver({securedConfirmation, plain}));
}

TEST_F(KnxSecurityLayerTest, telegramWithWrongMacIsDropped)
{
    Bytes secured = securedFromDevice(5);
    // Flips one bit in the last byte, which belongs to the MAC; the rest of the telegram stays
    // valid.
    secured.back() ^= 0x01;
    EXPECT_TRUE(deliver({secured}).empty());
}

TEST_F(KnxSecurityLayerTest, replayedToolAccessTelegramsAreDropped)
{
    // A number has to be greater than the last one accepted. The first 5 passes, its repetition
    // and the older 4 are dropped, and 6 passes, so received[1] is the telegram with number 6.
    const std::vector<Bytes> received =
        deliver({securedFromDevice(5), securedFromDevice(5), securedFromDevice(4), securedFromDevice(6)});
    ASSERT_EQ(2u, received.size());
    EXPECT_EQ(sequence(6), layer().getRemoteSequenceNumber(DEVICE));
    EXPECT_EQ(cemi::apdu(0, A_PROPERTY_VALUE_RESPONSE, {0x00, 0x0B, 0x10, 0x01, 0x42}), cemi::tpdu(received[1]));
}

TEST_F(KnxSecurityLayerTest, numberLearntBySynchronisationMayArriveOnce)
{
    scriptSyncResponse(sequence(0x300), sequence(0x4000));
    stack->send(knxPacket(propertyRead(DEVICE)));
    // The number from a sync answer has not yet been seen on a telegram, so 0x300 is accepted once
    // although it equals the stored value. Its repetition and the older 0x2FF are dropped.
    EXPECT_EQ(1u, deliver({securedFromDevice(0x300), securedFromDevice(0x300), securedFromDevice(0x2FF)}).size());
    EXPECT_EQ(sequence(0x300), layer().getRemoteSequenceNumber(DEVICE));
}

TEST_F(KnxSecurityLayerTest, remoteSequenceNumberIsCopiedToKeyringThatKnowsIt)
{
    // Replaces the fixture's entry, which has no number, with one that holds 1. Receiving 0x55
    // then updates the keyring as well as the layer.
    keyring->addDevice(DEVICE, {TOOL_KEY, sequence(1), std::nullopt, std::nullopt});
    deliver({securedFromDevice(0x55)});
    EXPECT_EQ(sequence(0x55), keyring->getSequenceNumber(DEVICE));
}

// The interface's transport layer sees telegrams without control fields,
// addresses and transport bits, so they are secured and verified that way.
Bytes withoutTransportHeader(Bytes frame)
{
    // With n bytes of additional information, the two control bytes, the source and the
    // destination take offsets n + 2 to n + 7 and are cleared. Offset n + 8 is the length and
    // stays. At n + 9 the mask removes the transport bits and keeps the top two bits of the APCI.
    // The frame is passed by value, so the caller's copy is unchanged.
    const std::size_t n = frame[1];
    for (std::size_t i = 2; i < 8; ++i)
        frame[n + i] = 0;
    frame[n + 9] &= 0x03;
    return frame;
}

TEST_F(KnxSecurityLayerTest, localTransportSecuresTheTelegramTheInterfaceSees)
{
    keyring->addDevice(OWN, {TOOL_KEY, {}, std::nullopt, std::nullopt});
    stack->setLocalTransportLayer(true);
    // In this mode the remote number is kept under our own address. Setting it beforehand avoids
    // the synchronisation that would otherwise put a sync request in front of the expected frame.
    layer().setRemoteSequenceNumber(OWN, sequence(0x10));
    stack->send(knxPacket(propertyRead(DEVICE)));
    Bytes expected = DataSecurity::encrypt(withoutTransportHeader(propertyRead(DEVICE)), TOOL_KEY, sequence(1));
    // The message code is replaced after encrypting, since the expected frame is secured in its
    // L_Data form.
    expected[0] = 0x4A; // T_Data_Individual.req
    EXPECT_EQ(std::vector<Bytes>{expected}, port->sentFrames());
}

TEST_F(KnxSecurityLayerTest, localTransportDecryptsWithConnectedPartnersKey)
{
    stack->setLocalTransportLayer(true);
    // The connect tells the layer who the partner is. No sync answer is scripted, so the connect
    // has to go through without synchronising in this mode.
    stack->send(knxPacket(cemi::lData(cemi::L_DATA_REQ, OWN, DEVICE, false, {cemi::tConnect()})));
    const Bytes response = cemi::apdu(0, A_PROPERTY_VALUE_RESPONSE, {0x00, 0x0B, 0x10, 0x01, 0x42});
    // Source and destination are both 0 here, so the layer can take the sender only from the
    // connection opened above.
    Bytes secured = DataSecurity::encrypt(
        withoutTransportHeader(cemi::lData(cemi::L_DATA_IND, 0, 0, false, response)), TOOL_KEY, sequence(7));
    secured[0] = 0x94; // T_Data_Individual.ind
    const std::vector<Bytes> received = deliver({secured});
    ASSERT_EQ(1u, received.size());
    EXPECT_EQ(cemi::L_DATA_IND, cemi::messageCode(received[0]));
    // The telegram is handed up as an ordinary L_Data indication with the partner's address put
    // back in, while its sequence number is stored under OWN.
    EXPECT_EQ(DEVICE, cemi::source(received[0]));
    EXPECT_EQ(response, cemi::tpdu(received[0]));
    EXPECT_EQ(sequence(7), layer().getRemoteSequenceNumber(OWN));
}

TEST_F(KnxSecurityLayerTest, overheadOnlyForKnownKeys)
{
    // The second argument tells an individual address from a group address. The value of DEVICE
    // has a key only as an individual address; read as a group it is unknown and adds no overhead.
    // The 13 bytes are the same amount that makes the overlong telegram fail in the test of
    // enabled mode.
    EXPECT_EQ(13, stack->getSecurityOverhead(SECURE_GROUP, false));
    EXPECT_EQ(0, stack->getSecurityOverhead(PLAIN_GROUP, false));
    EXPECT_EQ(13, stack->getSecurityOverhead(DEVICE, true));
    EXPECT_EQ(0, stack->getSecurityOverhead(DEVICE, false));
}

} // namespace
} // namespace stack
} // namespace lumora
