/*
 * Encrypts and decrypts KNX Data Secure frames in place in a work buffer with fixed field
 * positions. The entry points choose the service from the SCF byte, check the lengths and decide
 * how much of the payload stays readable. They all end in cryptBuffer, which builds the CCM blocks
 * from the frame's own fields and runs the MAC and the key stream with one cipher. Failed checks
 * are logged and return false, whereas a wrong MAC returns false without a log entry.
 */
#include "knxsecurity/KnxCrypt.h"

#include "knxsecurity/AesBlockCipher.h"
#include "knxsecurity/CbcMac.h"
#include "knxsecurity/KeyStream.h"

#include <Poco/Logger.h>

#include <openssl/crypto.h>

#include <algorithm>

namespace lumora {
namespace knxsecurity {

namespace {

// Work-buffer positions.
constexpr std::size_t POS_LENGTH = 0;
// Positions count from the length byte at 0. The NPDU length n covers the bytes from 11 on, so the
// frame ends at n + 10, which is also the value of the length byte.
constexpr std::size_t POS_CONTROL_2 = 4;
constexpr std::size_t POS_SOURCE = 5;
constexpr std::size_t POS_NPDU_LENGTH = 9;
constexpr std::size_t POS_TPCI = 10;
constexpr std::size_t POS_APCI = 11;
constexpr std::size_t POS_SCF = 12;
constexpr std::size_t POS_SEQUENCE = 13;
constexpr std::size_t POS_PAYLOAD = 19;

// NPDU length minus payload length: APCI low octet, SCF, sequence number, MAC.
constexpr std::size_t SECURE_OVERHEAD = 12;
constexpr std::size_t MAC_LENGTH = 4;
constexpr std::size_t SYNC_NPDU_LENGTH = 24;
// Leaves at least 14 - 12 = 2 payload bytes.
constexpr std::size_t MIN_DATA_NPDU_LENGTH = 14;
constexpr std::size_t SYNC_PLAIN_FIELD = 6;   // request bytes 0-5 are sent in plain

constexpr uint8_t SERVICE_DATA = 0;
constexpr uint8_t SERVICE_SYNC_REQUEST = 2;
constexpr uint8_t SERVICE_SYNC_RESPONSE = 3;
constexpr uint8_t SCF_SERVICE_MASK = 0x07;    // 3 bits service
// Leaves out bits 4 to 6, the hop count, which routers change on the way and which would otherwise
// break the MAC. For example, 0xE0 becomes 0x80.
constexpr uint8_t CONTROL_2_MASK = 0x8F;      // address type and extended frame format

Poco::Logger& logger()
{
    static Poco::Logger& instance = Poco::Logger::get("lumora.knxsecurity.DataSecurity");
    return instance;
}

/// L and n must describe the same frame, and the frame must hold a secure APDU;
/// otherwise the MAC and payload positions would leave the buffer.
bool hasConsistentLength(const KnxCryptBuffer& buffer)
{
    const std::size_t length = buffer[POS_LENGTH];
    const std::size_t npduLength = buffer[POS_NPDU_LENGTH];
    // The last test also keeps the unsigned subtraction of SECURE_OVERHEAD from wrapping. With n =
    // 24 the length byte must be 34, the payload takes 19 to 30 and the MAC 31 to 34.
    return length <= KNX_CRYPT_MAX_LENGTH && length == npduLength + 10 && npduLength >= SECURE_OVERHEAD;
}

uint8_t scfAlgorithm(const KnxCryptBuffer& buffer)
{
    // An SCF of 0x10 gives algorithm 1, and bit 7 is dropped. Algorithm 0 means authentication
    // only.
    return static_cast<uint8_t>((buffer[POS_SCF] >> 4) & 0x07); // 3 bits algorithm
}

/// The one CCM pass of every service. The first plainPayload bytes of the
/// payload are authenticated only (A = SCF and those bytes), the rest (M) is
/// also encrypted. Returns true after encryption, and after decryption when
/// the MAC matches.
bool cryptBuffer(KnxCryptBuffer& buffer, const uint8_t* key, std::size_t plainPayload, bool encrypt)
{
    // Requires a length check by the caller and plainPayload no larger than the payload, since
    // neither subtraction is guarded here.
    const std::size_t payloadLength = buffer[POS_NPDU_LENGTH] - SECURE_OVERHEAD;
    uint8_t* payload = &buffer[POS_PAYLOAD];
    uint8_t* mac = payload + payloadLength;
    uint8_t* message = payload + plainPayload;
    const std::size_t messageLength = payloadLength - plainPayload;

    // First block of the MAC. Bytes 10 and 14 stay zero, and the last byte holds the count of
    // encrypted bytes: 6 for a sync request, 12 for a sync response, 0 for authentication only.
    AesBlock b0{};
    std::copy_n(&buffer[POS_SEQUENCE], 6, b0.begin());        // sequence number
    std::copy_n(&buffer[POS_SOURCE], 4, b0.begin() + 6);      // source, destination
    b0[11] = static_cast<uint8_t>(buffer[POS_CONTROL_2] & CONTROL_2_MASK);
    b0[12] = buffer[POS_TPCI];
    b0[13] = buffer[POS_APCI];
    b0[15] = static_cast<uint8_t>(messageLength);

    AesBlock counter0{};
    std::copy_n(b0.begin(), 10, counter0.begin());            // sequence number, addresses
    // Byte 15 stays zero because KeyStream counts there. A one-byte frame length allows at most
    // 233 payload bytes, so with the MAC 237 bytes or 15 stream blocks are used, far below the
    // limit.
    counter0[14] = 0x01;

    AesBlockCipher cipher(key);
    KeyStream stream(cipher, counter0);
    // The MAC is computed over plain text, so decryption must come first. The MAC field takes the
    // first 4 stream bytes and the message continues from the fifth, in the same order as when
    // encrypting.
    if (!encrypt)
    {
        stream.apply(mac, MAC_LENGTH);
        stream.apply(message, messageLength);
    }

    CbcMac cbcMac(cipher, b0);
    // The SCF byte and the plain bytes, as a 16-bit big-endian count: 7 for a sync request, 1 when
    // the whole payload is encrypted.
    const std::size_t associatedLength = 1 + plainPayload;
    cbcMac.update(static_cast<uint8_t>(associatedLength >> 8));
    cbcMac.update(static_cast<uint8_t>(associatedLength));
    cbcMac.update(buffer[POS_SCF]);
    // Plain and encrypted parts lie next to each other, so one run over the payload covers both.
    cbcMac.update(payload, payloadLength);
    const AesBlock tag = cbcMac.finish();

    // CRYPTO_memcmp takes the same time wherever the bytes differ. The buffer already holds the
    // decrypted bytes at this point, so on false the caller must discard its contents.
    if (!encrypt)
        return CRYPTO_memcmp(tag.data(), mac, MAC_LENGTH) == 0;
    // The tag must be stored before the stream runs over it, and the MAC must precede the message
    // to match the receiver's order.
    std::copy_n(tag.begin(), MAC_LENGTH, mac);
    stream.apply(mac, MAC_LENGTH);
    stream.apply(message, messageLength);
    return true;
}

} // namespace

bool KnxCrypt_Encrypt(KnxCryptBuffer& buffer, const uint8_t* key)
{
    // Only the low three bits select the service, so 0x10 and 0x00 are both data. An unlisted
    // service leaves the buffer unchanged.
    switch (buffer[POS_SCF] & SCF_SERVICE_MASK)
    {
    case SERVICE_DATA:
        return KnxCrypt_EncryptData(buffer, key);
    case SERVICE_SYNC_REQUEST:
        return KnxCrypt_EncryptSync(buffer, key, false);
    case SERVICE_SYNC_RESPONSE:
        return KnxCrypt_EncryptSync(buffer, key, true);
    default:
        poco_error(logger(), "KnxCrypt_Encrypt(): Bad service\n");
        return false;
    }
}

bool KnxCrypt_Decrypt(KnxCryptBuffer& buffer, const uint8_t* key)
{
    switch (buffer[POS_SCF] & SCF_SERVICE_MASK)
    {
    case SERVICE_DATA:
        return KnxCrypt_DecryptData(buffer, key);
    case SERVICE_SYNC_REQUEST:
        return KnxCrypt_DecryptSync(buffer, key, false);
    case SERVICE_SYNC_RESPONSE:
        return KnxCrypt_DecryptSync(buffer, key, true);
    default:
        poco_error(logger(), "KnxCrypt_Decrypt(): Bad service\n");
        return false;
    }
}

bool KnxCrypt_EncryptData(KnxCryptBuffer& buffer, const uint8_t* key)
{
    if (!hasConsistentLength(buffer))
    {
        poco_error(logger(), "KnxCrypt_EncryptData(): inconsistent length\n");
        return false;
    }
    // Authentication only puts the whole payload into A.
    const std::size_t payloadLength = buffer[POS_NPDU_LENGTH] - SECURE_OVERHEAD;
    // With algorithm 0 the message is empty: the payload stays readable and only the MAC field is
    // encrypted.
    return cryptBuffer(buffer, key, scfAlgorithm(buffer) == 0 ? payloadLength : 0, true);
}

bool KnxCrypt_DecryptData(KnxCryptBuffer& buffer, const uint8_t* key)
{
    if (buffer[POS_NPDU_LENGTH] < MIN_DATA_NPDU_LENGTH)
    {
        poco_error(logger(), "KnxCrypt_DecryptData(): APDU too short\n");
        return false;
    }
    if (!hasConsistentLength(buffer))
    {
        poco_error(logger(), "KnxCrypt_DecryptData(): inconsistent length\n");
        return false;
    }
    const std::size_t payloadLength = buffer[POS_NPDU_LENGTH] - SECURE_OVERHEAD;
    return cryptBuffer(buffer, key, scfAlgorithm(buffer) == 0 ? payloadLength : 0, false);
}

bool KnxCrypt_EncryptSync(KnxCryptBuffer& buffer, const uint8_t* key, bool response)
{
    // A sync frame has a fixed size with 24 - 12 = 12 payload bytes, so the 6 plain bytes of a
    // request always fit.
    if (buffer[POS_NPDU_LENGTH] != SYNC_NPDU_LENGTH || !hasConsistentLength(buffer))
    {
        poco_error(logger(), "KnxCrypt_EncryptSync(): wrong length\n");
        return false;
    }
    return cryptBuffer(buffer, key, response ? 0 : SYNC_PLAIN_FIELD, true);
}

bool KnxCrypt_DecryptSync(KnxCryptBuffer& buffer, const uint8_t* key, bool response)
{
    if (buffer[POS_NPDU_LENGTH] != SYNC_NPDU_LENGTH || !hasConsistentLength(buffer))
    {
        poco_error(logger(), "KnxCrypt_DecryptSync(): wrong length\n");
        return false;
    }
    // The flag must match the one used for encryption, because it changes both the MAC input and
    // the start of the encrypted bytes.
    return cryptBuffer(buffer, key, response ? 0 : SYNC_PLAIN_FIELD, false);
}

void aes128EncryptBlock(const uint8_t* input, const uint8_t* key, uint8_t* output)
{
    // Sets up a cipher for this single block, whereas cryptBuffer shares one between MAC and key
    // stream.
    AesBlockCipher cipher(key);
    cipher.encryptBlock(input, output);
}

} // namespace knxsecurity
} // namespace lumora
