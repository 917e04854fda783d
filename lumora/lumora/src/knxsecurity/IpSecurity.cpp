/*
 * Turns the cryptographic primitives and the KNX IP block functions into operations on whole
 * frames and keys. The two hashes and the session key are short derivations, while the wrapper and
 * timer functions use the frame classes to find lengths and positions before they hand the bytes
 * to the block functions. Nothing is kept between calls, so the caller passes the key each time.
 */
#include "knxsecurity/IpSecurity.h"

#include "frame/Buffer.h"
#include "frame/knxnetip/KnxNetIpFrame.h"
#include "frame/knxnetip/KnxNetIpHeader.h"
#include "frame/knxnetip/secure/SecureWrapperBody.h"
#include "knxsecurity/CryptoPrimitives.h"
#include "knxsecurity/KnxIpCrypt.h"
#include "knxsecurity/KnxSecurityException.h"

#include <Poco/Exception.h>

#include <stdexcept>

namespace lumora {
namespace knxsecurity {

namespace {

constexpr std::size_t SESSION_KEY_LENGTH = 16;
// Offset of the encapsulated frame in a SECURE_WRAPPER. The MAC follows that frame, so the
// overhead is 22 + 16 = 38 bytes.
constexpr uint32_t WRAPPER_PAYLOAD = 22;
constexpr uint32_t WRAPPER_OVERHEAD = 38;
constexpr uint32_t TIMER_NOTIFY_MAC = 20;
constexpr uint32_t MAC_LENGTH = 16;

/// A header view of the frame's first 6 bytes (frame-layer exceptions when shorter).
frame::knxnetip::KnxNetIpHeader headerOf(const frame::Buffer& frame)
{
    // encryptSecureWrapper relies on this view sharing the frame's bytes: with a copied header,
    // the new total length would never reach the wrapper.
    return frame::knxnetip::KnxNetIpHeader(frame.getPointer(0, frame::knxnetip::KnxNetIpHeader::SIZE),
        frame::knxnetip::KnxNetIpHeader::SIZE, true);
}

} // namespace

// The salts that the KNX IP Secure standard defines for the two hashes.
const char* const IpSecurity::DEVICE_AUTHENTICATION_CODE_SALT = "device-authentication-code.1.secure.ip.knx.org";
const char* const IpSecurity::USER_PASSWORD_SALT = "user-password.1.secure.ip.knx.org";

IpSecurity::Bytes IpSecurity::hashDeviceAuthenticationCode(const std::string& code)
{
    return pbkdf2HmacSha256(code, DEVICE_AUTHENTICATION_CODE_SALT, HASH_ITERATIONS);
}

IpSecurity::Bytes IpSecurity::hashUserPassword(const std::string& password)
{
    return pbkdf2HmacSha256(password, USER_PASSWORD_SALT, HASH_ITERATIONS);
}

IpSecurity::Bytes IpSecurity::calculateSessionKey(const Bytes& privateKey, const Bytes& peerPublicKey)
{
    Bytes key = sha256(x25519SharedSecret(privateKey, peerPublicKey));
    // SHA-256 yields 32 bytes, of which AES-128 takes the first 16.
    key.resize(SESSION_KEY_LENGTH);
    return key;
}

IpSecurity::Bytes IpSecurity::calculateMac(const Bytes& prefix, const Bytes& publicKeyA,
    const Bytes& publicKeyB, const Bytes& key)
{
    return KnxIpCrypt_CalculateMac(prefix, publicKeyA, publicKeyB, key);
}

void IpSecurity::encryptSecureWrapper(frame::Buffer& wrapper, const frame::Buffer& innerFrame,
    const Bytes& key)
{
    if (key.empty())
        throw SecurityArgumentException("encryptSecureWrapper: empty key");
    // The length comes from the inner header, not the buffer size, so bytes behind the frame are
    // not wrapped.
    const uint32_t innerLength = headerOf(innerFrame).getTotalLength();
    const uint32_t totalLength = innerLength + WRAPPER_OVERHEAD;
    // The header field has 16 bits, so the longest inner frame is 65535 - 38 = 65497 bytes. The
    // check must precede the narrowing cast below.
    if (totalLength > 0xFFFF)
        throw KnxSecurityException("Invalid SECURE_WRAPPER length", 0);
    // Resizing comes first to make room for payload and MAC: a 20-byte inner frame gives 58 bytes,
    // with the frame at 22 to 41 and the MAC at 42 to 57.
    wrapper.setSize(totalLength);
    headerOf(wrapper).setTotalLength(static_cast<uint16_t>(totalLength));
    wrapper.setBuffer(WRAPPER_PAYLOAD, innerFrame.getBuffer(0, innerLength));
    const Bytes encrypted = KnxIpCrypt_EncryptWrapper(wrapper.getVector(), key);
    wrapper.setBuffer(0, static_cast<uint32_t>(encrypted.size()), encrypted);
}

IpSecurity::Bytes IpSecurity::decryptSecureWrapper(const frame::Buffer& wrapper, const Bytes& key)
{
    // The decrypted bytes are parsed again as a frame, so the header classes find the encapsulated
    // frame.
    const frame::knxnetip::KnxNetIpFrame plain(KnxIpCrypt_DecryptWrapper(wrapper.getVector(), key));
    const frame::Buffer body = plain.getBody();
    const frame::knxnetip::SecureWrapperBody wrapperBody(body.getData(), body.size(), true);
    return wrapperBody.getEncapsulatedFrame().getVector();
}

IpSecurity::Bytes IpSecurity::calculateTimerNotifyMac(const frame::Buffer& timerNotify,
    const Bytes& backboneKey)
{
    // The encryption overwrites its input, so it gets a copy and a received frame keeps its own
    // MAC for comparison.
    Bytes copy = timerNotify.getVector();
    if (copy.empty() || backboneKey.empty())
        throw SecurityArgumentException("calculateTimerNotifyMac: empty frame or key");
    if (!KnxIpCrypt_EncryptTimerNotify(copy, backboneKey))
        throw KnxSecurityException("EncryptTimerNotify failed", 0);
    return Bytes(copy.begin() + TIMER_NOTIFY_MAC, copy.begin() + TIMER_NOTIFY_MAC + MAC_LENGTH);
}

} // namespace knxsecurity
} // namespace lumora
