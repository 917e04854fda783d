#ifndef Lumora_KnxSecurity_IpSecurity_INCLUDED
#define Lumora_KnxSecurity_IpSecurity_INCLUDED

#include <cstdint>
#include <string>
#include <vector>

namespace lumora {
namespace frame {
class Buffer;
}

namespace knxsecurity {

/// The cryptographic functions of KNX IP Secure: the password and
/// authentication-code hashes, the session key of a secure unicast session,
/// the MAC of the session handshake frames, SECURE_WRAPPER encryption and
/// decryption, and the MAC of TIMER_NOTIFY frames of secure routing.
///
/// No state: sessions, sequence numbers and timers live in the callers. All
/// operations may run concurrently on any thread. Keys are 16 bytes (AES-128),
/// X25519 keys 32 bytes. An empty key or one of another length raises
/// SecurityArgumentException; other failures are Poco::Exception with code 0.
class IpSecurity
{
public:
    using Bytes = std::vector<uint8_t>;

    /// PBKDF2 iterations of both hashes.
    static constexpr int HASH_ITERATIONS = 65536;
    /// Salt of the device authentication code hash.
    static const char* const DEVICE_AUTHENTICATION_CODE_SALT;
    /// Salt of the user password hash.
    static const char* const USER_PASSWORD_SALT;

    /// PBKDF2-HMAC-SHA256 of the device authentication code: 16-byte key.
    static Bytes hashDeviceAuthenticationCode(const std::string& code);
    /// PBKDF2-HMAC-SHA256 of a user password: 16-byte key.
    static Bytes hashUserPassword(const std::string& password);
    /// The first 16 bytes of SHA-256 of the X25519 shared secret.
    /// Poco::Exception "Invalid key length" or "Invalid shared secret".
    static Bytes calculateSessionKey(const Bytes& privateKey, const Bytes& peerPublicKey);
    /// Session MAC of a SESSION_RESPONSE or SESSION_AUTHENTICATE: prefix is the
    /// frame's first 8 bytes (more are ignored); the order of the public keys
    /// does not matter. SecurityArgumentException for a shorter prefix.
    static Bytes calculateMac(const Bytes& prefix, const Bytes& publicKeyA, const Bytes& publicKeyB,
        const Bytes& key);
    /// Puts the inner KNXnet/IP frame (its header's total length E) into the
    /// prepared SECURE_WRAPPER (header, session identifier, sequence
    /// information, serial number and message tag already set), sets the
    /// wrapper's size and total length to E + 38 and encrypts it in place.
    /// lumora::frame::OutOfBoundsException when the wrapper's capacity or the
    /// inner frame's size is too small.
    static void encryptSecureWrapper(frame::Buffer& wrapper, const frame::Buffer& innerFrame,
        const Bytes& key);
    /// The decrypted encapsulated frame of a SECURE_WRAPPER; the wrapper is not
    /// changed. Poco::Exception "Wrong MAC"; "Invalid SECURE_WRAPPER length"
    /// when its total length is below 38 or differs from its size.
    static Bytes decryptSecureWrapper(const frame::Buffer& wrapper, const Bytes& key);
    /// The 16-byte MAC of a TIMER_NOTIFY (for sending or for checking a
    /// received one). Poco::Exception "EncryptTimerNotify failed" when byte 3 is
    /// not 0x55 or the frame is shorter than 36 bytes; SecurityArgumentException for an
    /// empty frame.
    static Bytes calculateTimerNotifyMac(const frame::Buffer& timerNotify, const Bytes& backboneKey);
};

} // namespace knxsecurity
} // namespace lumora

#endif
