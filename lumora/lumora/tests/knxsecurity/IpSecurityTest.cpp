/*
 * Checks the KNXnet/IP Secure functions of IpSecurity against published example values: password
 * hashes, session key, handshake MACs, routing wrapper and timer MAC. The helpers above the tests
 * build whole frames from their parts and turn an expected exception into its message text, so
 * that one comparison covers both the throw and its wording. Results of one step feed the next, as
 * the hashes become the MAC keys and an encrypted wrapper is decrypted again. The last test hands
 * our own frames to tshark as an independent judge.
 */
#include "knxsecurity/IpSecurity.h"

#include "frame/Buffer.h"
#include "frame/FrameException.h"
#include "knxsecurity/CryptoPrimitives.h"
#include "knxsecurity/KnxIpCrypt.h"
#include "knxsecurity/KnxSecurityException.h"
#include "support/SecureVectors.h"
#include "support/Tshark.h"
#include "utility/ValueText.h"

#include <Poco/Exception.h>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

using lumora::frame::Buffer;
using lumora::knxsecurity::IpSecurity;
using lumora::utility::hexStringToBytes;

namespace {

using Bytes = std::vector<uint8_t>;

// Values of the KNXnet/IP Secure application note's examples.
using lumora::test::ipsecure::CLIENT_PRIVATE;
using lumora::test::ipsecure::CLIENT_PUBLIC;
using lumora::test::ipsecure::SERVER_PRIVATE;
using lumora::test::ipsecure::ROUTING_KEY;
using lumora::test::ipsecure::WRAPPER_FIELDS;
using lumora::test::ipsecure::INNER_FRAME;
using lumora::test::ipsecure::ENCRYPTED_INNER;
using lumora::test::ipsecure::WRAPPER_MAC;

Bytes concat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Returns the bare message of a Poco exception, or a marker text when nothing was thrown, so a
// missing throw shows up as a plain string mismatch. Exceptions of other families pass through and
// fail the test by themselves.
std::string messageOf(const std::function<void()>& operation)
{
    try
    {
        operation();
    }
    catch (const Poco::Exception& e)
    {
        return e.message();
    }
    return "no exception";
}

// The order is the one on the wire: 22 bytes of header and security fields, the encrypted inner
// frame, then the 16-byte MAC.
Bytes publishedWrapper()
{
    return concat({WRAPPER_FIELDS, ENCRYPTED_INNER, WRAPPER_MAC});
}

/// A TIMER_NOTIFY with timer value, serial number and message tag set.
Bytes timerNotify()
{
    // The fields take 20 bytes: 6 header, 6 timer, 6 serial number and 2 tag. With the 16 zero
    // bytes reserved for the MAC that makes 36, the 0x24 in the header's length field.
    return concat({hexStringToBytes("06 10 09 55 00 24 00 00 12 34 56 78 00 fa aa bb cc dd 12 34"), Bytes(16, 0)});
}

} // namespace

// Both functions turn a text into a 16-byte key; the handshake test uses the same two results as
// MAC keys.
TEST(IpSecurityTest, hashesOfThePublishedPasswordAndCode)
{
    EXPECT_EQ(hexStringToBytes("03 fc ed b6 66 60 25 1e c8 1a 1a 71 69 01 69 6a"),
        IpSecurity::hashUserPassword("secret"));
    EXPECT_EQ(hexStringToBytes("e1 58 e4 01 20 47 bd 6c c4 1a af bc 5c 04 c1 fc"),
        IpSecurity::hashDeviceAuthenticationCode("trustme"));
}

TEST(IpSecurityTest, sessionKeyOfThePublishedExchange)
{
    const Bytes expected = hexStringToBytes("28 94 26 c2 91 25 35 ba 98 27 9a 4d 18 43 c4 87");
    const Bytes serverPublic = lumora::knxsecurity::x25519PublicKey(SERVER_PRIVATE);
    // Each side combines its own private key with the other's public key, and both must arrive at
    // the same session key.
    EXPECT_EQ(expected, IpSecurity::calculateSessionKey(CLIENT_PRIVATE, serverPublic));
    EXPECT_EQ(expected, IpSecurity::calculateSessionKey(SERVER_PRIVATE, CLIENT_PUBLIC));
    EXPECT_EQ("Invalid shared secret",
        messageOf([] { IpSecurity::calculateSessionKey(CLIENT_PRIVATE, Bytes(32, 0)); }));
}

TEST(IpSecurityTest, sessionMacsOfThePublishedHandshake)
{
    const Bytes serverPublic = lumora::knxsecurity::x25519PublicKey(SERVER_PRIVATE);
    // A prefix is the 6-byte frame header plus the two bytes after it. The lengths in the headers
    // count the complete frames: 0x38 is 56 bytes for the response, 0x18 is 24 for the
    // authentication.
    const Bytes responsePrefix = hexStringToBytes("06 10 09 52 00 38 00 01");
    const Bytes authenticatePrefix = hexStringToBytes("06 10 09 53 00 18 00 01");
    const Bytes responseMac = hexStringToBytes("a9 22 50 5a aa 43 61 63 57 0b d5 49 4c 2d f2 a3");
    const Bytes authenticateMac = hexStringToBytes("1f 1d 59 ea 9f 12 a1 52 e5 d9 72 7f 08 46 2c de");
    const Bytes codeKey = IpSecurity::hashDeviceAuthenticationCode("trustme");
    const Bytes passwordKey = IpSecurity::hashUserPassword("secret");

    EXPECT_EQ(responseMac, IpSecurity::calculateMac(responsePrefix, CLIENT_PUBLIC, serverPublic, codeKey));
    // Swapping the public keys must not change the MAC, so a caller may pass client and server key
    // in either order.
    EXPECT_EQ(responseMac, IpSecurity::calculateMac(responsePrefix, serverPublic, CLIENT_PUBLIC, codeKey));
    EXPECT_EQ(authenticateMac,
        IpSecurity::calculateMac(authenticatePrefix, CLIENT_PUBLIC, serverPublic, passwordKey));
    // Only the first 8 bytes of a longer prefix count.
    EXPECT_EQ(responseMac, IpSecurity::calculateMac(concat({responsePrefix, Bytes{0xEE}}), CLIENT_PUBLIC,
                               serverPublic, codeKey));
}

// Each length is tried one below its limit: 7 of 8 prefix bytes, 15 of 16 key bytes, 31 of 32
// public key bytes. An empty key is refused too, rather than taken as "no key".
TEST(IpSecurityTest, sessionMacRefusesShortPrefixAndBadKeys)
{
    const Bytes key(16, 1);
    EXPECT_THROW(IpSecurity::calculateMac(Bytes(7, 0), CLIENT_PUBLIC, CLIENT_PUBLIC, key), lumora::knxsecurity::SecurityArgumentException);
    EXPECT_THROW(IpSecurity::calculateMac(Bytes(8, 0), CLIENT_PUBLIC, CLIENT_PUBLIC, Bytes()), lumora::knxsecurity::SecurityArgumentException);
    EXPECT_THROW(IpSecurity::calculateMac(Bytes(8, 0), CLIENT_PUBLIC, CLIENT_PUBLIC, Bytes(15, 1)),
        lumora::knxsecurity::SecurityArgumentException);
    EXPECT_THROW(IpSecurity::calculateMac(Bytes(8, 0), Bytes(31, 0), CLIENT_PUBLIC, key), lumora::knxsecurity::SecurityArgumentException);
}

TEST(IpSecurityTest, encryptsThePublishedRoutingWrapper)
{
    // The buffer starts with the 22 field bytes, and its capacity of 64 leaves room for the inner
    // frame and MAC that the encryption appends.
    Buffer wrapper(static_cast<uint32_t>(WRAPPER_FIELDS.size()), 64);
    wrapper.setBuffer(0, static_cast<uint32_t>(WRAPPER_FIELDS.size()), WRAPPER_FIELDS);
    // WRAPPER_FIELDS already holds the finished length, so without clearing it the comparison
    // below could not show that the encryption writes this byte.
    wrapper.setByte(5, 0); // the total length is set by the encryption
    IpSecurity::encryptSecureWrapper(wrapper, Buffer(INNER_FRAME), ROUTING_KEY);
    EXPECT_EQ(publishedWrapper(), wrapper.getVector());
}

TEST(IpSecurityTest, decryptsThePublishedRoutingWrapper)
{
    const Buffer wrapper(publishedWrapper());
    EXPECT_EQ(INNER_FRAME, IpSecurity::decryptSecureWrapper(wrapper, ROUTING_KEY));
    EXPECT_EQ(publishedWrapper(), wrapper.getVector()); // works on a copy
}

// Flips one bit in each byte outside the length field, moving the bit position along with the
// index: byte 0 is changed by 0x01, byte 10 by 0x04. Header, fields, ciphertext and MAC must all
// end in the same error, so no part of the wrapper is left unprotected.
TEST(IpSecurityTest, everyFlippedBitOfTheWrapperFailsWithWrongMac)
{
    const Bytes original = publishedWrapper();
    for (std::size_t i = 0; i < original.size(); ++i)
    {
        if (i == 4 || i == 5)
            continue; // the total length is checked as a length
        // A fresh copy for every round keeps the difference to exactly one bit.
        Bytes changed = original;
        changed[i] ^= static_cast<uint8_t>(1u << (i % 8));
        EXPECT_EQ("Wrong MAC", messageOf([&] { IpSecurity::decryptSecureWrapper(Buffer(changed), ROUTING_KEY); }))
            << "byte " << i;
    }
    // A wrong key gives the same message as a changed wrapper; the caller cannot tell the two
    // apart.
    EXPECT_EQ("Wrong MAC",
        messageOf([&] { IpSecurity::decryptSecureWrapper(Buffer(original), Bytes(16, 0x55)); }));
}

TEST(IpSecurityTest, wrapperWithEmptyFrameAndMalformedWrappers)
{
    Buffer wrapper(22, 64);
    wrapper.setBuffer(0, 22, WRAPPER_FIELDS);
    // The inner frame's own length field says 0, and that counts rather than the six bytes in the
    // buffer. The wrapper therefore ends at 22 + 0 + 16 = 38 bytes, the smallest possible, and
    // decrypts to nothing.
    IpSecurity::encryptSecureWrapper(wrapper, Buffer(hexStringToBytes("06 10 05 30 00 00")), ROUTING_KEY);
    EXPECT_EQ(38u, wrapper.size());
    EXPECT_EQ(38, wrapper.getByte(5));
    EXPECT_TRUE(IpSecurity::decryptSecureWrapper(wrapper, ROUTING_KEY).empty());

    // One surplus byte makes the real size differ from the length field, which is reported as a
    // length error and not as a wrong MAC.
    Bytes longer = publishedWrapper();
    longer.push_back(0);
    EXPECT_EQ("Invalid SECURE_WRAPPER length",
        messageOf([&] { IpSecurity::decryptSecureWrapper(Buffer(longer), ROUTING_KEY); }));
    // 37 bytes is one less than a wrapper needs even with an empty inner frame.
    EXPECT_EQ("Invalid SECURE_WRAPPER length",
        messageOf([&] { IpSecurity::decryptSecureWrapper(Buffer(Bytes(37, 0)), ROUTING_KEY); }));
    EXPECT_THROW(IpSecurity::decryptSecureWrapper(Buffer(), ROUTING_KEY), lumora::knxsecurity::SecurityArgumentException);
    EXPECT_THROW(IpSecurity::decryptSecureWrapper(Buffer(publishedWrapper()), Bytes()), lumora::knxsecurity::SecurityArgumentException);

    // A capacity of 40 leaves only 2 bytes beyond fields and MAC, too few for the inner frame, so
    // the encryption must throw instead of writing past the end.
    Buffer small(22, 40);
    small.setBuffer(0, 22, WRAPPER_FIELDS);
    EXPECT_THROW(IpSecurity::encryptSecureWrapper(small, Buffer(INNER_FRAME), ROUTING_KEY),
        lumora::frame::OutOfBoundsException);
}

TEST(IpSecurityTest, timerNotifyMacCoversHeaderAndFields)
{
    const Bytes frame = timerNotify();
    const Bytes mac = IpSecurity::calculateTimerNotifyMac(Buffer(frame), ROUTING_KEY);
    ASSERT_EQ(16u, mac.size());

    // With the MAC area filled instead of zero the result stays the same: the last 16 bytes are
    // not part of the input, so a receiver can recalculate the MAC on the frame as it arrived.
    Bytes withMac = frame;
    std::copy(mac.begin(), mac.end(), withMac.begin() + 20);
    EXPECT_EQ(mac, IpSecurity::calculateTimerNotifyMac(Buffer(withMac), ROUTING_KEY));
    for (std::size_t i = 0; i < 20; ++i)
    {
        // Byte 3 is the low byte of the service type. Another value there is refused with an
        // exception, as the next test shows, so there would be no MAC to compare.
        if (i == 3)
            continue;
        Bytes changed = frame;
        changed[i] ^= 0x01;
        EXPECT_NE(mac, IpSecurity::calculateTimerNotifyMac(Buffer(changed), ROUTING_KEY)) << "byte " << i;
    }
    EXPECT_NE(mac, IpSecurity::calculateTimerNotifyMac(Buffer(frame), Bytes(16, 0x55)));
}

TEST(IpSecurityTest, timerNotifyMacRefusesOtherFrames)
{
    Bytes wrongService = timerNotify();
    wrongService[3] = 0x50;
    EXPECT_EQ("EncryptTimerNotify failed",
        messageOf([&] { IpSecurity::calculateTimerNotifyMac(Buffer(wrongService), ROUTING_KEY); }));
    // 35 bytes instead of 36. A frame of wrong type or size gives this message, while an empty
    // buffer or key counts as a bad argument and throws SecurityArgumentException.
    Bytes shortFrame = timerNotify();
    shortFrame.pop_back();
    EXPECT_EQ("EncryptTimerNotify failed",
        messageOf([&] { IpSecurity::calculateTimerNotifyMac(Buffer(shortFrame), ROUTING_KEY); }));
    EXPECT_THROW(IpSecurity::calculateTimerNotifyMac(Buffer(), ROUTING_KEY), lumora::knxsecurity::SecurityArgumentException);
    EXPECT_THROW(IpSecurity::calculateTimerNotifyMac(Buffer(timerNotify()), Bytes()), lumora::knxsecurity::SecurityArgumentException);
}

TEST(IpSecurityTest, tsharkVerifiesOurWrapperAndTimerNotifyMacs)
{
    if (!lumora::test::tsharkAvailable())
        GTEST_SKIP() << "tshark is not installed";
    // A wrapper of another inner frame than the published one, and a TIMER_NOTIFY.
    const Bytes inner = hexStringToBytes("06 10 05 30 00 13 29 00 bc e0 11 05 0a 01 03 00 80 0c 65");
    // The 19-byte inner frame (0x13) gives a wrapper of 22 + 19 + 16 = 57 bytes, which fits into
    // 64.
    Buffer wrapper(22, 64);
    wrapper.setBuffer(0, 22, WRAPPER_FIELDS);
    IpSecurity::encryptSecureWrapper(wrapper, Buffer(inner), ROUTING_KEY);
    Bytes notify = timerNotify();
    const Bytes mac = IpSecurity::calculateTimerNotifyMac(Buffer(notify), ROUTING_KEY);
    // The MAC goes to offset 20, right behind the fields; tshark needs the completed frame to
    // verify it.
    std::copy(mac.begin(), mac.end(), notify.begin() + 20);

    // The routing key is passed as a tshark preference, which lets it decrypt the wrapper and
    // recalculate both MACs with its own implementation.
    const std::string text = lumora::test::tsharkVerbose({wrapper.getVector(), notify},
        {"-o", "kip.key_1:" + lumora::utility::toHexString(ROUTING_KEY)});
    EXPECT_NE(std::string::npos, text.find("Secure Wrapper, Seq Nr: $C0C1C2C3C4C5, Ser Nr: $00FA12345678, "
                                           "Tag: $AFFE, MAC OK"))
        << text;
    // The inner frame appears in clear only if tshark could decrypt our ciphertext.
    EXPECT_NE(std::string::npos, text.find("$ 06 10 05 30 00 13 29 00 BC E0 11 05 0A 01 03 00 80 0C 65")) << text;
    EXPECT_NE(std::string::npos, text.find("Timer Notify, Timestamp: $000012345678, Ser Nr: $00FAAABBCCDD, "
                                           "Tag: $1234, MAC OK"))
        << text;
    EXPECT_EQ(std::string::npos, text.find("MAC error")) << text;
}
