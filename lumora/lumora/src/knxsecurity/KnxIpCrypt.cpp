/*
 * Seals and opens KNXnet/IP security frames held in byte vectors. Each public function checks
 * lengths and key, then builds one AesBlockCipher for both a CbcMac, which computes the tag over
 * plain bytes, and a KeyStream, which does the counter-mode encryption. The key stream is consumed
 * front to back, and the MAC takes its first block. Encryption computes the tag before it touches
 * the payload, while decryption restores the plain text first and then recomputes the tag. The
 * wrapper functions work on a copy and return it; the timer function writes into the caller's
 * frame.
 */
#include "knxsecurity/KnxIpCrypt.h"

#include "knxsecurity/AesBlockCipher.h"
#include "knxsecurity/CbcMac.h"
#include "knxsecurity/KeyStream.h"
#include "knxsecurity/KnxSecurityException.h"

#include <Poco/Exception.h>
#include <Poco/Logger.h>

#include <openssl/crypto.h>

#include <algorithm>
#include <stdexcept>

namespace lumora {
namespace knxsecurity {

namespace {

constexpr std::size_t KEY_LENGTH = 16;
constexpr std::size_t MAC_LENGTH = 16;
constexpr std::size_t HEADER_LENGTH = 6;
constexpr std::size_t PUBLIC_KEY_LENGTH = 32;
constexpr std::size_t SESSION_PREFIX_LENGTH = 8;   // header and two body bytes

// The offsets build on each other: 8 + 14 = 22 is where the payload starts, and 22 + 16 = 38 is
// the size of a wrapper without payload. The value 8 also serves as the length of the associated
// data, which is everything before the security fields.
constexpr std::size_t WRAPPER_SECURITY_FIELDS = 8;  // sequence information .. message tag
constexpr std::size_t WRAPPER_SECURITY_LENGTH = 14;
constexpr std::size_t WRAPPER_PAYLOAD = 22;
constexpr std::size_t WRAPPER_OVERHEAD = 38;

// Here the 14 security bytes lie at 6 to 19, so the MAC starts at 6 + 14 = 20 and the frame ends
// at 20 + 16 = 36.
constexpr std::size_t TIMER_NOTIFY_FIELDS = 6;      // timer value .. message tag
constexpr std::size_t TIMER_NOTIFY_MAC = 20;
constexpr std::size_t TIMER_NOTIFY_LENGTH = 36;
constexpr uint8_t TIMER_NOTIFY_SERVICE_LOW = 0x55;

Poco::Logger& logger()
{
    static Poco::Logger& instance = Poco::Logger::get("lumora.knxsecurity.KnxSecurity");
    return instance;
}

void checkKey(const std::vector<uint8_t>& key)
{
    if (key.size() != KEY_LENGTH)
        throw SecurityArgumentException("KNX IP Secure key must be 16 bytes");
}

/// Counter block 0: the 14 security bytes of the frame, 0xFF, counter 0.
AesBlock counterBlock(const uint8_t* securityFields)
{
    // A null pointer leaves the first 14 bytes zero, as the session MAC needs; otherwise the
    // caller must supply 14 readable bytes.
    AesBlock counter{};
    if (securityFields != nullptr)
        std::copy_n(securityFields, 14, counter.begin());
    counter[14] = 0xFF;
    return counter;
}

/// The encapsulated length E after checking the wrapper's lengths.
std::size_t wrapperPayloadLength(const std::vector<uint8_t>& frame, const std::vector<uint8_t>& key)
{
    if (frame.empty())
        throw SecurityArgumentException("SECURE_WRAPPER is empty");
    checkKey(key);
    // This must precede the reads of bytes 4 and 5, and it keeps the final subtraction from
    // wrapping. A 60-byte frame must carry 0x00 0x3C there and gives E = 22; a 38-byte frame gives
    // E = 0.
    if (frame.size() < WRAPPER_OVERHEAD)
        throw KnxSecurityException("Invalid SECURE_WRAPPER length", 0);
    const std::size_t totalLength = (static_cast<std::size_t>(frame[4]) << 8) | frame[5];
    if (totalLength != frame.size())
        throw KnxSecurityException("Invalid SECURE_WRAPPER length", 0);
    return totalLength - WRAPPER_OVERHEAD;
}

/// X over B0 (security fields and E) and A (header, session identifier)
/// followed by the plain encapsulated frame.
AesBlock wrapperTag(AesBlockCipher& cipher, const std::vector<uint8_t>& frame, std::size_t payloadLength)
{
    // B0 binds E into the tag, high byte first: E = 300 ends the block with 0x01 0x2C. The payload
    // must be plain when this function runs.
    AesBlock b0{};
    std::copy_n(&frame[WRAPPER_SECURITY_FIELDS], WRAPPER_SECURITY_LENGTH, b0.begin());
    b0[14] = static_cast<uint8_t>(payloadLength >> 8);
    b0[15] = static_cast<uint8_t>(payloadLength);
    CbcMac cbcMac(cipher, b0);
    cbcMac.update(0x00);
    cbcMac.update(static_cast<uint8_t>(WRAPPER_SECURITY_FIELDS));
    cbcMac.update(frame.data(), WRAPPER_SECURITY_FIELDS);
    cbcMac.update(&frame[WRAPPER_PAYLOAD], payloadLength);
    return cbcMac.finish();
}

} // namespace

std::vector<uint8_t> KnxIpCrypt_EncryptWrapper(const std::vector<uint8_t>& frame,
    const std::vector<uint8_t>& key)
{
    const std::size_t payloadLength = wrapperPayloadLength(frame, key);
    std::vector<uint8_t> result(frame);
    AesBlockCipher cipher(key.data());
    // Taken while the payload is still plain. Whatever the MAC field holds on entry is not read,
    // only overwritten.
    const AesBlock tag = wrapperTag(cipher, result, payloadLength);
    uint8_t* mac = &result[result.size() - MAC_LENGTH];
    std::copy(tag.begin(), tag.end(), mac);
    KeyStream stream(cipher, counterBlock(&result[WRAPPER_SECURITY_FIELDS]));
    // The MAC has to pass through the stream first, so that it uses counter 0 and the payload
    // starts at counter 1. Swapping the two calls would give both the wrong key stream.
    stream.apply(mac, MAC_LENGTH);
    stream.apply(&result[WRAPPER_PAYLOAD], payloadLength);
    return result;
}

std::vector<uint8_t> KnxIpCrypt_DecryptWrapper(const std::vector<uint8_t>& frame,
    const std::vector<uint8_t>& key)
{
    const std::size_t payloadLength = wrapperPayloadLength(frame, key);
    std::vector<uint8_t> result(frame);
    AesBlockCipher cipher(key.data());
    uint8_t* mac = &result[result.size() - MAC_LENGTH];
    KeyStream stream(cipher, counterBlock(&result[WRAPPER_SECURITY_FIELDS]));
    stream.apply(mac, MAC_LENGTH);
    stream.apply(&result[WRAPPER_PAYLOAD], payloadLength);
    const AesBlock tag = wrapperTag(cipher, result, payloadLength);
    // CRYPTO_memcmp takes the same time wherever the bytes differ, so timing does not show how
    // much of a MAC matched. On a mismatch the exception discards result, and the caller never
    // receives the unverified plain text.
    if (CRYPTO_memcmp(tag.data(), mac, MAC_LENGTH) != 0)
        throw SecurityCheckException("Wrong MAC", 0);
    return result;
}

std::vector<uint8_t> KnxIpCrypt_CalculateMac(const std::vector<uint8_t>& prefix,
    const std::vector<uint8_t>& publicKeyA, const std::vector<uint8_t>& publicKeyB,
    const std::vector<uint8_t>& key)
{
    if (prefix.size() < SESSION_PREFIX_LENGTH)
        throw SecurityArgumentException("Session MAC prefix shorter than 8 bytes");
    if (publicKeyA.size() != PUBLIC_KEY_LENGTH || publicKeyB.size() != PUBLIC_KEY_LENGTH)
        throw SecurityArgumentException("Session MAC public keys must be 32 bytes");
    checkKey(key);
    AesBlockCipher cipher(key.data());
    CbcMac cbcMac(cipher, AesBlock{});
    // The sum is 40, written as 0x00 0x28 ahead of the data. Because the public keys are XORed,
    // their order does not change the MAC; prefix bytes after the eighth do not enter it.
    const std::size_t associatedLength = SESSION_PREFIX_LENGTH + PUBLIC_KEY_LENGTH;
    cbcMac.update(static_cast<uint8_t>(associatedLength >> 8));
    cbcMac.update(static_cast<uint8_t>(associatedLength));
    cbcMac.update(prefix.data(), SESSION_PREFIX_LENGTH);
    for (std::size_t i = 0; i < PUBLIC_KEY_LENGTH; ++i)
        cbcMac.update(static_cast<uint8_t>(publicKeyA[i] ^ publicKeyB[i]));
    AesBlock mac = cbcMac.finish();
    KeyStream stream(cipher, counterBlock(nullptr));
    stream.apply(mac.data(), mac.size());
    return std::vector<uint8_t>(mac.begin(), mac.end());
}

bool KnxIpCrypt_EncryptTimerNotify(std::vector<uint8_t>& frame, const std::vector<uint8_t>& key)
{
    checkKey(key);
    // A key of the wrong length throws, but a short frame returns false without a log entry, so
    // callers have to handle both outcomes.
    if (frame.size() < TIMER_NOTIFY_LENGTH)
        return false;
    if (frame[3] != TIMER_NOTIFY_SERVICE_LOW)
    {
        poco_error(logger(), "KnxIpCrypt_EncryptTimerNotify() No session resp.\n");
        return false;
    }
    AesBlockCipher cipher(key.data());
    // The last two bytes of B0 stay zero because there is no payload; the associated data is the
    // 6-byte header alone.
    AesBlock b0{};
    std::copy_n(&frame[TIMER_NOTIFY_FIELDS], 14, b0.begin());
    CbcMac cbcMac(cipher, b0);
    cbcMac.update(0x00);
    cbcMac.update(static_cast<uint8_t>(HEADER_LENGTH));
    cbcMac.update(frame.data(), HEADER_LENGTH);
    AesBlock mac = cbcMac.finish();
    KeyStream stream(cipher, counterBlock(&frame[TIMER_NOTIFY_FIELDS]));
    stream.apply(mac.data(), mac.size());
    std::copy(mac.begin(), mac.end(), frame.begin() + TIMER_NOTIFY_MAC);
    return true;
}

} // namespace knxsecurity
} // namespace lumora
