// KNX IP Secure sessions against the scripted secure server, whose
// cryptography is the test's own (ServerCrypto, checked against the published
// vectors below): handshake, authentication, wrapped frames, replays, forged
// wrappers, status codes and what is logged.

#include "access/core/AccessException.h"
#include "access/core/KnxPacket.h"
#include "access/ip/tunneling/KnxNetIpPacket.h"
#include "access/ip/tunneling/TunnelingConnector.h"
#include "access/ip/tunneling/details/KnxNetIpSecurityLayer.h"
#include "knxsecurity/IpSecurity.h"
#include "utility/ValueText.h"

#include "support/ConnectorProbe.h"
#include "support/Eventually.h"
#include "support/LogCapture.h"
#include "support/ScriptedKnxNetIpServer.h"
#include "support/ServerCrypto.h"

#include <Poco/String.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

using lumora::access::KnxNetIpSecurityLayer;
using lumora::access::KnxPacket;
using lumora::access::TunnelingConnector;
using lumora::test::ConnectorProbe;
using lumora::test::eventually;
using lumora::test::LogCapture;
using lumora::test::ScriptedKnxNetIpServer;
using lumora::test::ServerCrypto;
using Bytes = std::vector<uint8_t>;

namespace {

// Characters that are not hex digits are skipped, so vectors can be written with spaces. Digits
// are then taken in pairs, and an odd last digit is dropped: "06 10 0" gives the two bytes 0x06
// and 0x10.
Bytes hex(const std::string& text)
{
    Bytes bytes;
    std::string digits;
    // The cast to unsigned char matters: std::isxdigit is undefined for negative values, which a
    // plain char may hold.
    for (char c : text)
        if (std::isxdigit(static_cast<unsigned char>(c)))
            digits += c;
    for (size_t i = 0; i + 1 < digits.size(); i += 2)
        bytes.push_back(static_cast<uint8_t>(std::stoul(digits.substr(i, 2), nullptr, 16)));
    return bytes;
}

// The salts are inputs to the key derivation, so changing one character gives another key and
// fails the first two checks of matchesThePublishedVectors.
const char* const PASSWORD_SALT = "user-password.1.secure.ip.knx.org";
const char* const CODE_SALT = "device-authentication-code.1.secure.ip.knx.org";

// Keys derived once: PBKDF2 with 65536 rounds is slow.
const Bytes& passwordKey()
{
    // A function-local static is initialised on the first call, even with several threads calling,
    // and lives until the program ends. The returned reference therefore stays valid for every
    // test.
    static const Bytes key = ServerCrypto::pbkdf2("secret", PASSWORD_SALT);
    return key;
}

const Bytes& codeKey()
{
    static const Bytes key = ServerCrypto::pbkdf2("trustme", CODE_SALT);
    return key;
}

// The first byte is the message code that ConnectorProbe counts. Sending this frame is confirmed
// under 0x2E, while GROUP_WRITE_IND is counted under its own 0x29.
const Bytes GROUP_WRITE_REQ = {0x11, 0x00, 0xBC, 0xE0, 0x00, 0x00, 0x0A, 0x03, 0x01, 0x00, 0x81};
const Bytes GROUP_WRITE_IND = {0x29, 0x00, 0xBC, 0xE0, 0x11, 0x05, 0x0A, 0x03, 0x01, 0x00, 0x81};

Bytes tunnellingRequest(uint8_t channel, const Bytes& cemi)
{
    // The total length is 6 header bytes plus 4 connection header bytes plus the payload: 21 for
    // the 11-byte frames above. Its high byte is fixed at 0, so the payload may have at most 245
    // bytes. The sequence counter after the channel is fixed at 0 as well.
    Bytes frame = {0x06, 0x10, 0x04, 0x20, 0x00, static_cast<uint8_t>(10 + cemi.size()), 0x04, channel, 0x00, 0x00};
    frame.insert(frame.end(), cemi.begin(), cemi.end());
    return frame;
}

// Reads the six-byte big-endian sequence information that follows the 6-byte header and the 2-byte
// session id. The bytes 00 00 00 00 00 64 give 100. The frame must have at least 14 bytes, and an
// unwrapped frame gives a meaningless number.
uint64_t sequenceOf(const Bytes& wrapper)
{
    uint64_t sequence = 0;
    for (int i = 8; i < 14; ++i)
        sequence = (sequence << 8) | wrapper[static_cast<size_t>(i)];
    return sequence;
}

} // namespace

// The other tests compare the program with ServerCrypto, so this one ties ServerCrypto to values
// from outside. If it fails, failures further down say little about the program.
TEST(ServerCryptoTest, matchesThePublishedVectors)
{
    EXPECT_EQ(hex("03 fc ed b6 66 60 25 1e c8 1a 1a 71 69 01 69 6a"), passwordKey());
    EXPECT_EQ(hex("e1 58 e4 01 20 47 bd 6c c4 1a af bc 5c 04 c1 fc"), codeKey());
    const Bytes clientPrivate = hex("b8 fa bd 62 66 5d 8b 9e 8a 9d 8b 1f 4b ca 42 c8 c2 78 9a 61 10 f5 0e 9d d7 85 b3 ed e8 83 f3 78");
    const Bytes serverPrivate = hex("68 c1 74 48 13 f4 e6 5c f1 0c ca 67 1c aa 13 36 a7 96 b4 ac 40 cc 5c f2 65 56 74 22 5c 1e 52 64");
    const Bytes clientPublic = ServerCrypto::x25519PublicKey(clientPrivate);
    const Bytes serverPublic = ServerCrypto::x25519PublicKey(serverPrivate);
    EXPECT_EQ(hex("0a a2 27 b4 fd 7a 32 31 9b a9 96 0a c0 36 ce 0e 5c 45 07 b5 ae 55 16 1f 10 78 b1 dc fb 3c b6 31"),
        clientPublic);
    EXPECT_EQ(hex("28 94 26 c2 91 25 35 ba 98 27 9a 4d 18 43 c4 87"),
        ServerCrypto::sessionKey(clientPrivate, serverPublic));
    // Each side combines its own private key with the other's public key, and both must arrive at
    // the same session key.
    EXPECT_EQ(ServerCrypto::sessionKey(clientPrivate, serverPublic), ServerCrypto::sessionKey(serverPrivate, clientPublic));
    // The prefix is the frame header and the session id, so both are covered by the MAC. Its
    // length 0x38 is 56: 8 bytes of prefix, a 32-byte public key and a 16-byte MAC. The
    // authentication frame below carries no public key and has 8 + 16 = 24, or 0x18.
    EXPECT_EQ(hex("a9 22 50 5a aa 43 61 63 57 0b d5 49 4c 2d f2 a3"),
        ServerCrypto::sessionMac(codeKey(), hex("06 10 09 52 00 38 00 01"), serverPublic, clientPublic));
    EXPECT_EQ(hex("1f 1d 59 ea 9f 12 a1 52 e5 d9 72 7f 08 46 2c de"),
        ServerCrypto::sessionMac(passwordKey(), hex("06 10 09 53 00 18 00 01"), serverPublic, clientPublic));

    const Bytes key = hex("00 01 02 03 04 05 06 07 08 09 0a 0b 0c 0d 0e 0f");
    const Bytes inner = hex("06 10 05 30 00 11 29 00 bc d0 11 59 0a de 01 00 81");
    // The wrapper puts 22 bytes before the encrypted frame: header 6, session id 2, sequence 6,
    // serial number 6, tag 2. With 17 inner bytes and a 16-byte MAC the total is 55, the 0x37 in
    // the expected header. The slices below use the same offsets.
    const Bytes wrapper = ServerCrypto::wrap(key, 0, 0xc0c1c2c3c4c5, hex("00 fa 12 34 56 78"), 0xaffe, inner);
    EXPECT_EQ(hex("06 10 09 50 00 37 00 00"), Bytes(wrapper.begin(), wrapper.begin() + 8));
    EXPECT_EQ(hex("b7 ee 7e 8a 1c 2f 7b ba be c7 75 fd 6e 10 d0 bc 4b"), Bytes(wrapper.begin() + 22, wrapper.end() - 16));
    EXPECT_EQ(hex("72 12 a0 3a aa e4 9d a8 56 89 77 4c 1d 2b 4d a4"), Bytes(wrapper.end() - 16, wrapper.end()));
    EXPECT_EQ(inner, ServerCrypto::unwrap(key, wrapper));
}

namespace {

// Sets up a server and a connector whose keys and user id match, so that open() succeeds by
// default. A test then changes one side before opening and thereby isolates a single cause of
// failure.
class SecureConnectionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        server.configure([](ScriptedKnxNetIpServer::Settings& s) {
            s.secure = true;
            s.passwordKey = passwordKey();
            s.authenticationCodeKey = codeKey();
            s.userId = 2;
        });
        connector->storeConnectionParameters("127.0.0.1", "127.0.0.1", server.tcpPort(), 2, false);
        connector->setSecure(true);
        connector->setUserId(2);
        connector->setPasswordHash(passwordKey());
        connector->setAuthenticationCodeHash(codeKey());
        // These six bytes travel in each wrapper at offsets 14 to 19, where the handshake test
        // looks for them.
        connector->setSerialNumber({0x00, 0xFA, 0x01, 0x02, 0x03, 0x04});
        probe.reset(new ConnectorProbe(*connector));
    }

    // Waits up to three seconds for at least n frames. It does not notice surplus ones, so tests
    // that must rule out an extra delivery also compare countReceived exactly.
    bool delivered(uint8_t messageCode, std::size_t n)
    {
        return eventually([&] { return probe->countReceived(messageCode) >= n; }, 3000);
    }

    // Opens and expects a Poco exception with this code. An empty message means that the text is
    // not compared. Exceptions of another kind pass through and fail the test in the framework.
    void expectOpenFails(int code, const std::string& message = "")
    {
        try
        {
            connector->open();
            // FAIL returns from this helper, so the isOpen check at the end runs only after an
            // exception.
            FAIL() << "the session was accepted";
        }
        catch (const Poco::Exception& e)
        {
            EXPECT_EQ(code, e.code());
            if (!message.empty())
                EXPECT_EQ(message, e.message());
        }
        EXPECT_FALSE(connector->isOpen());
    }

    /// Captures a logger from now until the connector and its threads are
    /// gone: call it before opening, since a logger's channel must not change
    /// while the receive thread logs.
    LogCapture& capture(const std::string& loggerName)
    {
        // The vector holds pointers, so a reference returned earlier stays valid when a second
        // capture makes the vector grow.
        logs.push_back(std::make_unique<LogCapture>(loggerName));
        return *logs.back();
    }

    // Members are destroyed in reverse order: the probe before the connector it refers to, then
    // the server, and the log captures last. Reordering these declarations would break that.
    std::vector<std::unique_ptr<LogCapture>> logs; // outlives the connector
    ScriptedKnxNetIpServer server;
    // Shared ownership lets reconnectWhileAKeepAliveIsDueCompletes give its sender thread a share
    // of its own.
    std::shared_ptr<TunnelingConnector> connector = std::make_shared<TunnelingConnector>();
    std::unique_ptr<ConnectorProbe> probe;
};

} // namespace

TEST_F(SecureConnectionTest, handshakeAuthenticatesAndEverythingAfterwardsIsWrapped)
{
    connector->open();
    ASSERT_TRUE(connector->isConnected());
    // receivedRaw() holds the frames as they arrived and received() the same frames unwrapped, at
    // the same index. That is why index 1 is a wrapper, 0x0950, in one and SESSION_AUTHENTICATE,
    // 0x0953, in the other.
    const auto raw = server.receivedRaw();
    // At least three frames: the session request, the wrapped authentication and the wrapped
    // CONNECT.
    ASSERT_GE(raw.size(), 3u);
    EXPECT_EQ(0x0951, ScriptedKnxNetIpServer::serviceOf(raw[0])) << "SESSION_REQUEST first, unwrapped";
    for (size_t i = 1; i < raw.size(); ++i)
        EXPECT_EQ(0x0950, ScriptedKnxNetIpServer::serviceOf(raw[i])) << "datagram " << i << " not wrapped";
    EXPECT_EQ(0u, sequenceOf(raw[1])) << "SESSION_AUTHENTICATE carries sequence 0";
    EXPECT_EQ((Bytes{0x00, 0xFA, 0x01, 0x02, 0x03, 0x04}), Bytes(raw[1].begin() + 14, raw[1].begin() + 20))
        << "our serial number";
    EXPECT_EQ(0x0953, ScriptedKnxNetIpServer::serviceOf(server.received()[1]));
    EXPECT_FALSE(server.waitFor(0x0205).empty()) << "CONNECT inside the session";

    connector->send(std::make_shared<KnxPacket>(GROUP_WRITE_REQ));
    EXPECT_TRUE(delivered(0x2E, 1)) << "the wrapped confirmation is opened and delivered";
    server.sendTunnelingRequest(GROUP_WRITE_IND);
    EXPECT_TRUE(delivered(0x29, 1));

    const auto wrappers = server.receivedRaw();
    // Starts at 2 because raw frame 0 is the unwrapped request and has no sequence. Each wrapper
    // is compared with the one before it, so a gap fails as well as a repeat.
    for (size_t i = 2; i < wrappers.size(); ++i)
        EXPECT_EQ(sequenceOf(wrappers[i - 1]) + 1, sequenceOf(wrappers[i])) << "sequence information counts up";
    connector->close();
    EXPECT_TRUE(eventually([&] { return server.count(0x0954) >= 1; })) << "SESSION_STATUS close";
}

TEST_F(SecureConnectionTest, wrongPasswordFailsAuthentication)
{
    // Only the connector's key changes. The server keeps the right one and rejects the
    // authentication, which is reported under a different code than a server that fails its own
    // check, 0x102B in the next test.
    connector->setPasswordHash(ServerCrypto::pbkdf2("wrong", PASSWORD_SALT));
    expectOpenFails(0x102C);
}

TEST_F(SecureConnectionTest, serverWithAnotherAuthenticationCodeIsRefused)
{
    // The server now computes its MAC with a key that differs from the connector's codeKey(), so
    // the connector itself ends the handshake.
    server.configure([](ScriptedKnxNetIpServer::Settings& s) { s.authenticationCodeKey = Bytes(16, 0x55); });
    expectOpenFails(0x102B);
}

struct StatusCase
{
    const char* name;
    uint8_t status;
    const char* message;
};

// GoogleTest finds this overload through the parameter's namespace, so it must stay in the same
// one as StatusCase. Without it, failures would print the struct as raw bytes.
void PrintTo(const StatusCase& c, std::ostream* os)
{
    *os << c.name;
}

// The fixture already derives from ::testing::Test, so only the parameter interface is added.
// TestWithParam would bring in a second Test base.
class SessionStatusTest : public SecureConnectionTest, public ::testing::WithParamInterface<StatusCase>
{
};

TEST_P(SessionStatusTest, refusingStatusBecomesKnxNetIpException)
{
    // GetParam() is static, which is why the lambda needs no capture.
    server.configure([](ScriptedKnxNetIpServer::Settings& s) { s.sessionStatus = GetParam().status; });
    expectOpenFails(0x100B, GetParam().message);
}

// All four statuses give the same exception code, so the message is what tells them apart. The
// names become part of the test names and must consist of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Statuses, SessionStatusTest,
    ::testing::Values(StatusCase{"unauthenticated", 2, "Security session is unauthenticated"},
        StatusCase{"timeout", 3, "Unknown security session status code"},
        StatusCase{"keepAlive", 4, "Received session keep alive"},
        StatusCase{"close", 5, "Security session is closed"}),
    [](const ::testing::TestParamInfo<StatusCase>& info) { return std::string(info.param.name); });

TEST_F(SecureConnectionTest, withoutAuthenticationCodeTheServerIsNotCheckedButAWarningSaysSo)
{
    LogCapture& log = capture("lumora.access.KnxNetIpSecurityLayer");
    // The server's key is wrong on purpose: with a code set, this same server is refused with
    // 0x102B. Success here shows that an empty code skips the check.
    server.configure([](ScriptedKnxNetIpServer::Settings& s) { s.authenticationCodeKey = Bytes(16, 0x55); });
    connector->setAuthenticationCodeHash({});
    connector->open();
    EXPECT_TRUE(connector->isConnected());
    EXPECT_EQ(1u, log.count("the KNXnet/IP server is not authenticated"));
    EXPECT_EQ(Poco::Message::PRIO_WARNING, log.priorityOf("the KNXnet/IP server is not authenticated"));
}

TEST_F(SecureConnectionTest, sessionKeyIsNeverLogged)
{
    LogCapture& security = capture("lumora.access.KnxNetIpSecurityLayer");
    LogCapture& socket = capture("lumora.access.KnxNetIpSocketLayer");
    connector->open();
    connector->send(std::make_shared<KnxPacket>(GROUP_WRITE_REQ));
    connector->close();
    const std::string key = lumora::utility::toHexString(server.sessionKey());
    // Sixteen bytes as two digits each plus 15 separators make 32 + 15 = 47 characters. This pins
    // the format searched for below, since a differently formatted key would never be found and
    // the search would prove nothing.
    ASSERT_EQ(47u, key.size());
    for (const auto* log : {&security, &socket})
        for (const auto& text : log->texts())
            EXPECT_EQ(std::string::npos, Poco::toUpper(text).find(key)) << text;
    // With no captured text the loop above would pass without checking anything.
    EXPECT_GT(security.texts().size(), 0u) << "the debug dump ran";
}

TEST_F(SecureConnectionTest, replayedWrappersAreDropped)
{
    LogCapture& log = capture("lumora.access.KnxNetIpSecurityLayer");
    connector->open();
    // Sets the number of the server's next wrapper, and each send then counts on by one. The first
    // frame goes out as 100 and is delivered.
    server.setServerSequence(100);
    server.sendTunnelingRequest(GROUP_WRITE_IND);
    ASSERT_TRUE(delivered(0x29, 1));
    server.setServerSequence(100); // the same wrapper sequence again
    server.sendTunnelingRequest(GROUP_WRITE_IND);
    server.setServerSequence(50);
    server.sendTunnelingRequest(GROUP_WRITE_IND);
    EXPECT_TRUE(eventually([&] { return log.count("Dropped replayed secure wrapper") == 2; }, 3000));
    // The counter went from 50 to 51. The layer compares with the highest number accepted, 100,
    // not with the last one seen, so this wrapper must be dropped too.
    server.sendTunnelingRequest(GROUP_WRITE_IND); // 51: still older than 100
    server.setServerSequence(101);
    server.sendTunnelingRequest(GROUP_WRITE_IND);
    // 101 is the first number above 100. Its arrival also shows that the wrapper sent before it
    // has been dealt with, so the exact counts below can be taken.
    EXPECT_TRUE(delivered(0x29, 2));
    EXPECT_EQ(2u, probe->countReceived(0x29));
    EXPECT_EQ(3u, log.count("Dropped replayed secure wrapper"));
}

TEST_F(SecureConnectionTest, forgedWrapperIsDroppedAndTheSessionGoesOn)
{
    LogCapture& log = capture("lumora.access.KnxNetIpSecurityLayer");
    connector->open();
    const uint8_t channel = server.settings().channelId;
    // The key and session id are right and the number 500 is new. Only the last byte of the MAC is
    // flipped, so the verification alone can reject this wrapper.
    Bytes forged = ServerCrypto::wrap(server.sessionKey(), 1, 500, Bytes(6, 0), 0, tunnellingRequest(channel, GROUP_WRITE_IND));
    forged.back() ^= 0x01;
    server.sendToClient(forged, true);
    // This wrapper is consistent in itself but made with another key.
    Bytes otherKey = ServerCrypto::wrap(Bytes(16, 0x33), 1, 501, Bytes(6, 0), 0, tunnellingRequest(channel, GROUP_WRITE_IND));
    server.sendToClient(otherKey, true);
    EXPECT_TRUE(eventually([&] { return log.count("Dropped secure wrapper that does not verify") == 2; }, 3000));
    EXPECT_EQ(Poco::Message::PRIO_WARNING, log.priorityOf("Dropped secure wrapper that does not verify"));
    EXPECT_TRUE(connector->isConnected());
    EXPECT_FALSE(probe->hasEvent(5));
    // The server's own numbering is still far below 500. Delivery therefore also shows that the
    // rejected wrappers did not move the replay limit: had 500 been recorded, this frame would be
    // dropped as a replay.
    server.sendTunnelingRequest(GROUP_WRITE_IND);
    EXPECT_TRUE(delivered(0x29, 1)) << "the session still works";
    connector->send(std::make_shared<KnxPacket>(GROUP_WRITE_REQ));
}

TEST_F(SecureConnectionTest, unwrappedFrameOnASecureConnectionIsDropped)
{
    LogCapture& log = capture("lumora.access.KnxNetIpSecurityLayer");
    connector->open();
    server.sendToClient(tunnellingRequest(server.settings().channelId, GROUP_WRITE_IND), true);
    // 1056 is 0x0420, the service type of the tunnelling request, printed in decimal.
    EXPECT_TRUE(log.waitFor("Received unexpected frame 1056", 3000));
    server.sendTunnelingRequest(GROUP_WRITE_IND);
    EXPECT_TRUE(delivered(0x29, 1));
    EXPECT_EQ(1u, probe->countReceived(0x29));
}

TEST_F(SecureConnectionTest, everyReconnectStartsANewSession)
{
    connector->open();
    const Bytes firstKey = server.sessionKey();
    server.sendDisconnectRequest();
    ASSERT_TRUE(eventually([&] { return probe->hasEvent(5); }));
    // The old session's closing frame must have arrived before clearReceived(). If it came later,
    // it would take the place of the new SESSION_REQUEST at index 0.
    ASSERT_TRUE(eventually([&] { return server.count(0x0954) >= 1; })) << "the old session was closed";
    server.clearReceived();
    // Sending on the disconnected connector opens a new connection first, so the handshake is
    // complete when send() returns.
    connector->send(std::make_shared<KnxPacket>(GROUP_WRITE_REQ));
    EXPECT_NE(firstKey, server.sessionKey());
    const auto raw = server.receivedRaw();
    ASSERT_GE(raw.size(), 2u);
    EXPECT_EQ(0x0951, ScriptedKnxNetIpServer::serviceOf(raw[0]));
    // Counting starts again at 0, which goes together with the new session key checked above.
    EXPECT_EQ(0u, sequenceOf(raw[1]));
}

TEST(SecureSessionTimesTest, defaultsAreAThirtySecondKeepAliveAndTenSecondsPerSessionAnswer)
{
    EXPECT_EQ(30000, KnxNetIpSecurityLayer::KEEP_ALIVE_PERIOD_MS);
    EXPECT_EQ(10000, KnxNetIpSecurityLayer::SESSION_TIMEOUT_MS);
    TunnelingConnector connector;
    EXPECT_EQ(30000, connector.getSecureKeepAlivePeriod());
    EXPECT_EQ(10000, connector.getSecureResponseTimeout());
    KnxNetIpSecurityLayer layer(&connector);
    EXPECT_EQ(30000, layer.getKeepAlivePeriod());
    EXPECT_EQ(10000, layer.getResponseTimeout());
}

namespace {

// Expects an unwrapped frame, as from received(); a wrapper has service 0x0950 and never matches.
// The status is the byte after the 6-byte header, so the size is checked before frame[6] is read.
// In these tests 4 is keep-alive and 5 is close.
bool isSessionStatus(const Bytes& frame, uint8_t status)
{
    return frame.size() >= 7 && ScriptedKnxNetIpServer::serviceOf(frame) == 0x0954 && frame[6] == status;
}

} // namespace

TEST_F(SecureConnectionTest, keepAliveGoesOutWrappedEveryPeriodUntilClose)
{
    // Only the period is shortened, and before open(). The wait at the end of the test is three
    // times this value and must change with it.
    connector->setSecureSessionTimes(300, KnxNetIpSecurityLayer::SESSION_TIMEOUT_MS);
    connector->open();
    const auto keepAlives = [&] {
        std::size_t n = 0;
        for (const auto& frame : server.received())
            n += isSessionStatus(frame, 4) ? 1 : 0;
        return n;
    };
    ASSERT_TRUE(eventually([&] { return keepAlives() >= 2; })) << "SESSION_STATUS keep-alive, period after period";

    const auto plain = server.received();
    const auto raw = server.receivedRaw();
    // The loop pairs unwrapped and raw frames by index, which needs two lists of the same length.
    ASSERT_EQ(plain.size(), raw.size());
    for (size_t i = 0; i < plain.size(); ++i)
    {
        if (!isSessionStatus(plain[i], 4))
            continue;
        EXPECT_EQ(0x0950, ScriptedKnxNetIpServer::serviceOf(raw[i])) << "keep-alive " << i << " not wrapped";
        // A keep-alive cannot be among the first two frames, which are the session request and the
        // authentication. The frame before it is therefore a wrapper with a sequence of its own.
        EXPECT_EQ(sequenceOf(raw[i - 1]) + 1, sequenceOf(raw[i])) << "keep-alive " << i << " takes the next sequence";
    }

    connector->close();
    ASSERT_TRUE(eventually([&] {
        const auto frames = server.received();
        return !frames.empty() && isSessionStatus(frames.back(), 5);
    })) << "SESSION_STATUS close";
    // Counted only after the close has arrived as the last frame, so keep-alives sent before it
    // are included.
    const std::size_t atClose = keepAlives();
    // An absence check, not a synchronisation: a keep-alive that went on
    // would only show after a further period, and the layer's timer keeps
    // its own time, which no test can move, so three periods have to pass.
    std::this_thread::sleep_for(std::chrono::milliseconds(3 * 300));
    EXPECT_EQ(atClose, keepAlives()) << "no keep-alive after close";
}

// A connection ended by a failed transmission tries DISCONNECT; when that
// gets no answer the secure session must still be closed, so that no
// keep-alive goes on to a server that is gone.
TEST_F(SecureConnectionTest, failedDisconnectStillClosesTheSession)
{
    // Returning true tells the server that the request has been handled, so it sends no answer of
    // its own.
    server.setHandler([](const Bytes& request, ScriptedKnxNetIpServer&) {
        return ScriptedKnxNetIpServer::serviceOf(request) == 0x0209; // DISCONNECT_REQUEST swallowed
    });
    connector->open();
    // Forgets the events from opening, so that event 4 below can only come from the failed
    // transmission.
    probe->clear();
    // Three bytes are fewer than a KNXnet/IP header has, so this packet cannot be sent as a frame
    // and the transmission fails.
    EXPECT_THROW(connector->send(std::make_shared<lumora::access::KnxNetIpPacket>(Bytes{1, 2, 3})), Poco::Exception);
    ASSERT_TRUE(eventually([&] { return probe->hasEvent(4); }));
    EXPECT_EQ(1u, server.count(0x0209)) << "the DISCONNECT exchange ran";
    EXPECT_TRUE(eventually([&] {
        const auto frames = server.received();
        return !frames.empty() && isSessionStatus(frames.back(), 5);
    })) << "SESSION_STATUS close after the failed DISCONNECT";
}

// The previous session's keep-alive falls due while the next session is set
// up. The hook holds that keep-alive, before it locks the session, until the
// server has the new SESSION_REQUEST: the reconnection then runs while a
// keep-alive waits for the session, and must still complete.
TEST_F(SecureConnectionTest, reconnectWhileAKeepAliveIsDueCompletes)
{
    lumora::test::Gate due;
    std::atomic<int> keepAlives{0};
    connector->setSecureSessionTimes(50, KnxNetIpSecurityLayer::SESSION_TIMEOUT_MS);
    connector->setSecureKeepAliveHook([&] {
        // Only the first keep-alive is held. With a period of 50 ms more can follow, also from the
        // new session, and these must pass at once.
        if (keepAlives++ != 0)
            return;
        due.open();
        // Waits for two requests because open() has already sent the first. The wait is bounded,
        // so the hook returns even if no reconnection comes.
        server.waitFor(0x0951, 2, lumora::test::EVENTUALLY_WAIT_MS);
    });
    connector->open();
    // The keep-alive must be inside the hook before the server disconnects; otherwise the
    // reconnection might run without one waiting.
    ASSERT_TRUE(due.wait()) << "no keep-alive fell due";
    server.sendDisconnectRequest();
    ASSERT_TRUE(eventually([&] { return probe->hasEvent(4); }));
    ASSERT_FALSE(connector->isConnected());

    auto done = std::make_shared<std::promise<void>>();
    std::future<void> reconnected = done->get_future();
    // The thread holds copies of both shared pointers and nothing of the test's stack or fixture,
    // because it may outlive them if it is detached.
    std::thread sender([connector = connector, done] {
        try
        {
            connector->send(std::make_shared<KnxPacket>(GROUP_WRITE_REQ));
            done->set_value();
        }
        catch (...)
        {
            done->set_exception(std::current_exception());
        }
    });
    // The hook alone may hold for one EVENTUALLY_WAIT_MS, so the limit has to be longer before a
    // slow reconnection counts as a hang.
    if (reconnected.wait_for(std::chrono::milliseconds(2 * lumora::test::EVENTUALLY_WAIT_MS)) != std::future_status::ready)
    {
        // Deadlocked: the sender and the timer thread never return. The
        // detached sender keeps its share of the connector, which is thus
        // never destroyed under them.
        sender.detach();
        FAIL() << "the reconnection hangs while the old session's keep-alive waits";
    }
    sender.join();
    // get() rethrows here whatever send() threw on the sender thread.
    EXPECT_NO_THROW(reconnected.get());
    EXPECT_TRUE(connector->isConnected());
    EXPECT_EQ(2u, server.count(0x0951)) << "a new session";
    EXPECT_EQ(2u, server.count(0x0205));
}

TEST_F(SecureConnectionTest, unansweredSessionRequestEndsOpenWithTheSessionResponseTimeout)
{
    server.configure([](ScriptedKnxNetIpServer::Settings& s) { s.answerSessionRequest = false; });
    // 300 ms replaces the default of ten seconds, so the test need not wait that long.
    connector->setSecureSessionTimes(KnxNetIpSecurityLayer::KEEP_ALIVE_PERIOD_MS, 300);
    expectOpenFails(0x1017, "Wait for SESSION_RESPONSE");
    EXPECT_EQ(1u, server.count(0x0951));
    EXPECT_EQ(0u, server.count(0x0953)) << "no authentication without a session";
    EXPECT_EQ(0u, server.count(0x0205)) << "no CONNECT without a session";
}

TEST_F(SecureConnectionTest, unansweredAuthenticationEndsOpenWithATimeout)
{
    // Unlike the test above, the session request is answered here, so the handshake gets one step
    // further and stops at the authentication.
    server.setHandler([](const Bytes& request, ScriptedKnxNetIpServer&) {
        return ScriptedKnxNetIpServer::serviceOf(request) == 0x0953; // swallowed
    });
    connector->setSecureSessionTimes(KnxNetIpSecurityLayer::KEEP_ALIVE_PERIOD_MS, 300);
    EXPECT_THROW(connector->open(), Poco::TimeoutException);
    EXPECT_FALSE(connector->isOpen());
    EXPECT_EQ(1u, server.count(0x0953));
    EXPECT_EQ(0u, server.count(0x0205)) << "no CONNECT without an authenticated session";
}

TEST(IpSecurityAgainstServerCryptoTest, programsSessionFunctionsAgreeWithTheServers)
{
    // Fresh random keys on each run cover more than the fixed vectors. Since ServerCrypto is
    // checked against those, agreement here extends them to the program's functions.
    const Bytes a = ServerCrypto::randomBytes(32), b = ServerCrypto::randomBytes(32);
    const Bytes publicA = ServerCrypto::x25519PublicKey(a), publicB = ServerCrypto::x25519PublicKey(b);
    EXPECT_EQ(ServerCrypto::sessionKey(a, publicB), lumora::knxsecurity::IpSecurity::calculateSessionKey(a, publicB));
    const Bytes prefix = {0x06, 0x10, 0x09, 0x53, 0x00, 0x18, 0x00, 0x07};
    // The argument order differs: sessionMac takes the key first, calculateMac takes it last.
    EXPECT_EQ(ServerCrypto::sessionMac(passwordKey(), prefix, publicA, publicB),
        lumora::knxsecurity::IpSecurity::calculateMac(prefix, publicA, publicB, passwordKey()));
}
