/*
 * Checks the X25519, key generation, PBKDF2 and SHA-256 helpers against published values and
 * against their rules for bad input. Key agreement is also run from both sides, which must give
 * equal secrets. Failure cases compare the exception's message, so changing one of those texts
 * breaks these tests.
 */
#include "knxsecurity/CryptoPrimitives.h"

#include "knxsecurity/KnxSecurityException.h"
#include "support/SecureVectors.h"
#include "utility/ValueText.h"

#include <Poco/Exception.h>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace lumora::knxsecurity;
using lumora::utility::hexStringToBytes;

namespace {

using Bytes = std::vector<uint8_t>;

// The client and server keys of the KNXnet/IP Secure application note's example.
using lumora::test::ipsecure::CLIENT_PRIVATE;
using lumora::test::ipsecure::CLIENT_PUBLIC;
using lumora::test::ipsecure::SERVER_PRIVATE;

// Turns the outcome into text so that a test can compare messages. If nothing is thrown, the fixed
// text matches no expected message and the test fails; exceptions not derived from Poco::Exception
// pass through.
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

} // namespace

TEST(CryptoPrimitivesTest, x25519PublicKeyOfThePublishedClientKey)
{
    EXPECT_EQ(CLIENT_PUBLIC, x25519PublicKey(CLIENT_PRIVATE));
}

TEST(CryptoPrimitivesTest, sharedSecretIsTheSameOnBothSides)
{
    const Bytes serverPublic = x25519PublicKey(SERVER_PRIVATE);
    const Bytes clientSide = x25519SharedSecret(CLIENT_PRIVATE, serverPublic);
    EXPECT_EQ(32u, clientSide.size());
    EXPECT_EQ(clientSide, x25519SharedSecret(SERVER_PRIVATE, CLIENT_PUBLIC));
}

TEST(CryptoPrimitivesTest, refusesWrongKeyLengths)
{
    // Covers empty, one byte short and one byte long. The other argument is a proper key each
    // time, so the shared secret function must check both of its parameters.
    for (std::size_t length : {0u, 31u, 33u})
    {
        const Bytes key(length, 0x42);
        EXPECT_EQ("Invalid private key length", messageOf([&] { x25519PublicKey(key); }));
        EXPECT_EQ("Invalid key length", messageOf([&] { x25519SharedSecret(key, CLIENT_PUBLIC); }));
        EXPECT_EQ("Invalid key length", messageOf([&] { x25519SharedSecret(CLIENT_PRIVATE, key); }));
    }
}

TEST(CryptoPrimitivesTest, refusesAnAllZeroSharedSecret)
{
    // u = 0 and u = 1 are small-order points: every scalar gives zero.
    Bytes zero(32, 0);
    Bytes one(32, 0);
    one[0] = 1;
    EXPECT_EQ("Invalid shared secret", messageOf([&] { x25519SharedSecret(CLIENT_PRIVATE, zero); }));
    EXPECT_EQ("Invalid shared secret", messageOf([&] { x25519SharedSecret(CLIENT_PRIVATE, one); }));
}

TEST(CryptoPrimitivesTest, generatedPrivateKeysAreClampedAndFresh)
{
    Bytes previous;
    for (int i = 0; i < 16; ++i)
    {
        const Bytes key = generatePrivateKey();
        ASSERT_EQ(32u, key.size());
        // X25519 clamping: the low three bits of the first byte are clear, and in the last byte
        // bit 7 is clear and bit 6 is set, which puts that byte between 0x40 and 0x7F.
        EXPECT_EQ(0, key[0] & 0x07);
        EXPECT_EQ(0, key[31] & 0x80);
        EXPECT_EQ(0x40, key[31] & 0x40);
        // Compares neighbouring keys only; in the first round previous is still empty.
        EXPECT_NE(previous, key);
        EXPECT_EQ(32u, x25519PublicKey(key).size());
        previous = key;
    }
}

TEST(CryptoPrimitivesTest, pbkdf2AndSha256)
{
    // RFC 7914 section 11: PBKDF2-HMAC-SHA256("passwd", "salt", 1), first 16 bytes.
    EXPECT_EQ(hexStringToBytes("55 ac 04 6e 56 e3 08 9f ec 16 91 c2 25 44 b6 05"),
        pbkdf2HmacSha256("passwd", "salt", 1));
    // An empty salt is refused as a bad argument, while zero iterations surface as a failure of
    // the PBKDF2 call itself.
    EXPECT_THROW(pbkdf2HmacSha256("passwd", "", 1), lumora::knxsecurity::SecurityArgumentException);
    EXPECT_EQ("PKCS5_PBKDF2_HMAC failed", messageOf([] { pbkdf2HmacSha256("passwd", "salt", 0); }));

    // FIPS 180-2 example: SHA-256("abc").
    EXPECT_EQ(hexStringToBytes("ba 78 16 bf 8f 01 cf ea 41 41 40 de 5d ae 22 23 b0 03 61 a3 96 17 7a 9c b4 10 ff 61 "
                               "f2 00 15 ad"),
        sha256(Bytes{'a', 'b', 'c'}));
    // SHA-256 is defined for empty input, but this helper refuses it, so callers must not pass an
    // empty buffer.
    EXPECT_THROW(sha256(Bytes()), lumora::knxsecurity::SecurityArgumentException);
}
