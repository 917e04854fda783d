/*
 * Checks in-place encryption and decryption of KNX Data Security frames against a published
 * telegram, a key stream computed block by block, and tshark. The cases pack a cEMI frame into a
 * length-prefixed work buffer, run KnxCrypt_Encrypt or KnxCrypt_Decrypt on it and unpack the
 * result for comparison. In these frames byte 8 is the NPDU length, byte 11 the SCF and bytes 12
 * to 17 the sequence number; the payload starts at byte 18 and the last four bytes are the MAC. A
 * refusal shows in the return value.
 */
#include "knxsecurity/KnxCrypt.h"

#include "support/SecureVectors.h"
#include "support/Tshark.h"
#include "utility/ValueText.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace lumora::knxsecurity;
using lumora::utility::hexStringToBytes;

namespace {

using Bytes = std::vector<uint8_t>;

// The KNX Data Security application note's group telegram and its key.
using lumora::test::datasecure::GROUP_KEY;
using lumora::test::datasecure::SECURED;
using lumora::test::datasecure::PLAIN_APDU;

// Byte 0 takes the frame length and the frame follows it, so frame byte n sits at buffer[n + 1].
// The length has to fit in one byte, which limits a frame to 255 bytes.
KnxCryptBuffer workBuffer(const Bytes& frame)
{
    KnxCryptBuffer buffer{};
    buffer[0] = static_cast<uint8_t>(frame.size());
    std::copy(frame.begin(), frame.end(), buffer.begin() + 1);
    return buffer;
}

// Takes the length from byte 0, so a length altered by the crypto call would show up in the
// comparison.
Bytes frameOf(const KnxCryptBuffer& buffer)
{
    return Bytes(buffer.begin() + 1, buffer.begin() + 1 + buffer[0]);
}

/// A frame of NPDU length 12 + payloadLength with the given SCF.
Bytes secureFrame(uint8_t scf, std::size_t payloadLength)
{
    Bytes frame = hexStringToBytes("11 00 3C 60 11 01 11 02 00 03 F1 00 00 00 00 00 01 02");
    // The NPDU length counts what follows the TPCI byte at 9: one APCI byte, the SCF, six sequence
    // bytes, the payload and four MAC bytes. A payload of 3 gives length 15 and a frame of 25
    // bytes.
    frame[8] = static_cast<uint8_t>(12 + payloadLength);
    frame[11] = scf;
    for (std::size_t i = 0; i < payloadLength; ++i)
        frame.push_back(static_cast<uint8_t>(0x30 + i));
    // Room for the MAC, which Encrypt writes into the last four bytes.
    frame.insert(frame.end(), 4, 0);
    return frame;
}

} // namespace

TEST(KnxCryptTest, decryptsThePublishedGroupTelegram)
{
    KnxCryptBuffer buffer = workBuffer(SECURED);
    ASSERT_TRUE(KnxCrypt_Decrypt(buffer, GROUP_KEY.data()));
    const Bytes plain = frameOf(buffer);
    EXPECT_EQ(PLAIN_APDU, Bytes(plain.begin() + 18, plain.begin() + 23));
    // Addresses, SCF and sequence number have to come through unchanged; only bytes from 18 on are
    // deciphered.
    EXPECT_EQ(Bytes(SECURED.begin(), SECURED.begin() + 18), Bytes(plain.begin(), plain.begin() + 18));
}

TEST(KnxCryptTest, encryptionGivesThePublishedTelegramBack)
{
    KnxCryptBuffer buffer = workBuffer(SECURED);
    ASSERT_TRUE(KnxCrypt_Decrypt(buffer, GROUP_KEY.data()));
    ASSERT_TRUE(KnxCrypt_Encrypt(buffer, GROUP_KEY.data()));
    // Compares the whole frame, so the MAC has to come out the same as well as the cipher text.
    EXPECT_EQ(SECURED, frameOf(buffer));
}

TEST(KnxCryptTest, wrongKeyOrChangedByteFailsTheMac)
{
    KnxCryptBuffer wrongKey = workBuffer(SECURED);
    const Bytes otherKey(16, 0x11);
    EXPECT_FALSE(KnxCrypt_Decrypt(wrongKey, otherKey.data()));
    // Every authenticated byte: addresses, control field 2, TPCI, SCF, sequence, payload, MAC.
    for (std::size_t i : {4u, 5u, 6u, 7u, 9u, 11u, 12u, 17u, 18u, 22u, 23u, 26u})
    {
        // Decrypt works in place, so each round flips one bit in a new copy of the valid telegram.
        Bytes changed = SECURED;
        changed[i] ^= 0x01;
        KnxCryptBuffer buffer = workBuffer(changed);
        EXPECT_FALSE(KnxCrypt_Decrypt(buffer, GROUP_KEY.data())) << "byte " << i;
    }
}

TEST(KnxCryptTest, authenticationOnlyChangesOnlyTheMac)
{
    const Bytes plain = secureFrame(0x00, 3);
    KnxCryptBuffer buffer = workBuffer(plain);
    ASSERT_TRUE(KnxCrypt_Encrypt(buffer, GROUP_KEY.data()));
    const Bytes secured = frameOf(buffer);
    // SCF 0x00 leaves the payload readable, so everything before the MAC has to match the input.
    EXPECT_EQ(Bytes(plain.begin(), plain.end() - 4), Bytes(secured.begin(), secured.end() - 4));
    EXPECT_NE(Bytes(plain.end() - 4, plain.end()), Bytes(secured.end() - 4, secured.end()));
    ASSERT_TRUE(KnxCrypt_Decrypt(buffer, GROUP_KEY.data()));

    Bytes tampered = secured;
    tampered[18] ^= 0x80; // first payload byte is authenticated although plain
    KnxCryptBuffer bad = workBuffer(tampered);
    EXPECT_FALSE(KnxCrypt_Decrypt(bad, GROUP_KEY.data()));
}

TEST(KnxCryptTest, keyStreamBlockOneStartsAtPayloadByteTwelve)
{
    // With an all-zero plain payload the cipher text is the key stream: changing
    // the counter's block index shows where block 1 begins.
    Bytes plain = secureFrame(0x10, 14);
    std::fill(plain.begin() + 18, plain.begin() + 32, 0);
    KnxCryptBuffer buffer = workBuffer(plain);
    ASSERT_TRUE(KnxCrypt_Encrypt(buffer, GROUP_KEY.data()));

    // Counter block built by hand from the values in secureFrame: six sequence bytes, source
    // 0x1101, destination 0x1102, four zeros, 0x01, and the block index in the last byte.
    uint8_t counter0[16] = {0, 0, 0, 0, 1, 2, 0x11, 0x01, 0x11, 0x02, 0, 0, 0, 0, 0x01, 0x00};
    uint8_t stream0[16];
    uint8_t stream1[16];
    aes128EncryptBlock(counter0, GROUP_KEY.data(), stream0);
    counter0[15] = 1;
    aes128EncryptBlock(counter0, GROUP_KEY.data(), stream1);
    const Bytes secured = frameOf(buffer);
    // Payload byte i uses key stream byte 4 + i. Bytes 0 to 11 take the rest of block 0, and byte
    // 12 lands on position 16, the first byte of block 1. With 14 payload bytes, two are left to
    // show this.
    EXPECT_EQ(Bytes(stream0 + 4, stream0 + 16), Bytes(secured.begin() + 18, secured.begin() + 30));
    EXPECT_EQ(Bytes(stream1, stream1 + 2), Bytes(secured.begin() + 30, secured.begin() + 32));
}

TEST(KnxCryptTest, refusesBadServicesAndLengths)
{
    KnxCryptBuffer badService = workBuffer(secureFrame(0x11, 4));
    EXPECT_FALSE(KnxCrypt_Encrypt(badService, GROUP_KEY.data()));
    EXPECT_FALSE(KnxCrypt_Decrypt(badService, GROUP_KEY.data()));

    for (std::size_t payload : {0u, 1u})
    {
        // These lengths encrypt but do not decrypt. The MAC was just made with the same key, so
        // the refusal comes from the length.
        KnxCryptBuffer tiny = workBuffer(secureFrame(0x10, payload));
        EXPECT_TRUE(KnxCrypt_Encrypt(tiny, GROUP_KEY.data()));
        EXPECT_FALSE(KnxCrypt_Decrypt(tiny, GROUP_KEY.data())) << "payload " << payload;
    }

    // Sync frames carry two fields of six bytes, 12 in all; 11 and 13 are the nearest lengths on
    // either side.
    for (std::size_t payload : {11u, 13u})
    {
        for (uint8_t scf : {0x12, 0x13})
        {
            KnxCryptBuffer sync = workBuffer(secureFrame(scf, payload));
            EXPECT_FALSE(KnxCrypt_Encrypt(sync, GROUP_KEY.data()));
            EXPECT_FALSE(KnxCrypt_Decrypt(sync, GROUP_KEY.data()));
        }
    }

    // L and the NPDU length disagree: refused instead of reading past the frame.
    KnxCryptBuffer inconsistent = workBuffer(secureFrame(0x10, 4));
    // Buffer byte 9 is frame byte 8. It held 16 for four payload bytes; 240 claims a frame of 250
    // bytes while byte 0 still says 26.
    inconsistent[9] = 240;
    EXPECT_FALSE(KnxCrypt_Encrypt(inconsistent, GROUP_KEY.data()));
    EXPECT_FALSE(KnxCrypt_Decrypt(inconsistent, GROUP_KEY.data()));
}

TEST(KnxCryptTest, syncRequestSendsItsFirstFieldInPlain)
{
    for (uint8_t scf : {0x02, 0x03})
    {
        const Bytes plain = secureFrame(scf, 12);
        KnxCryptBuffer buffer = workBuffer(plain);
        ASSERT_TRUE(KnxCrypt_Encrypt(buffer, GROUP_KEY.data()));
        const Bytes secured = frameOf(buffer);
        // The fields are bytes 18 to 23 and 24 to 29. SCF 0x02 leaves the first as it was, while
        // SCF 0x03 encrypts both.
        const bool firstFieldPlain = Bytes(plain.begin() + 18, plain.begin() + 24)
            == Bytes(secured.begin() + 18, secured.begin() + 24);
        EXPECT_EQ(scf == 0x02, firstFieldPlain);
        EXPECT_NE(Bytes(plain.begin() + 24, plain.begin() + 30), Bytes(secured.begin() + 24, secured.begin() + 30));
        ASSERT_TRUE(KnxCrypt_Decrypt(buffer, GROUP_KEY.data()));
        const Bytes decrypted = frameOf(buffer);
        // The MAC is left out because the input held zeros there before Encrypt wrote to it.
        EXPECT_EQ(Bytes(plain.begin(), plain.end() - 4), Bytes(decrypted.begin(), decrypted.end() - 4));
    }
}

TEST(KnxCryptTest, tsharkDecryptsOurGroupTelegram)
{
    if (!lumora::test::tsharkAvailable())
        GTEST_SKIP() << "tshark is not installed";
    // L_Data.ind 1.1.5 -> 1/2/1, S-A_Data with A_GroupValue_Write 0C 65.
    const Bytes plain = hexStringToBytes(
        "29 00 3C E0 11 05 0A 01 10 03 F1 10 00 00 00 01 02 03 00 80 0C 65 00 00 00 00");
    KnxCryptBuffer buffer = workBuffer(plain);
    ASSERT_TRUE(KnxCrypt_Encrypt(buffer, GROUP_KEY.data()));
    const Bytes secured = frameOf(buffer);
    ASSERT_NE(plain, secured);

    // tshark gets the key as a preference and does its own MAC check and decryption, so an error
    // shared by Encrypt and Decrypt would still show here.
    const std::string text = lumora::test::tsharkVerbose({lumora::test::wrapCemiInTunnellingRequest(secured)},
        {"-o", "kip.key_1:" + lumora::utility::toHexString(GROUP_KEY)});
    EXPECT_NE(std::string::npos, text.find("SeqNrLocal=$000000010203, MAC OK")) << text;
    EXPECT_NE(std::string::npos, text.find("Embedded APDU: $ 00 80 0C 65")) << text;
}
