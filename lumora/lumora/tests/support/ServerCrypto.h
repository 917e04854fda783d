#ifndef Lumora_Tests_Support_ServerCrypto_INCLUDED
#define Lumora_Tests_Support_ServerCrypto_INCLUDED

#include <cstdint>
#include <string>
#include <vector>

namespace lumora {
namespace test {

/// KNX IP Secure as the scripted server computes it: straight OpenSSL calls,
/// written apart from the program's own functions so that the two check each
/// other (and both are checked against the published vectors).
struct ServerCrypto
{
    using Bytes = std::vector<uint8_t>;

    static Bytes randomBytes(std::size_t count);
    static Bytes x25519PublicKey(const Bytes& privateKey);
    /// First 16 bytes of SHA-256 of the X25519 shared secret.
    static Bytes sessionKey(const Bytes& privateKey, const Bytes& peerPublicKey);
    /// PBKDF2-HMAC-SHA256, 65536 iterations, 16 bytes.
    static Bytes pbkdf2(const std::string& secret, const std::string& salt);
    /// AES-128 CBC-MAC over block0, the 2-byte length of additional, additional
    /// and payload (zero padded).
    static Bytes cbcMac(const Bytes& key, const Bytes& block0, const Bytes& additional, const Bytes& payload);
    /// AES-128 in counter mode from counter0.
    static Bytes ctr(const Bytes& key, const Bytes& counter0, const Bytes& data);
    /// MAC of SESSION_RESPONSE / SESSION_AUTHENTICATE: the frame's first 8
    /// bytes and the XOR of both public keys.
    static Bytes sessionMac(const Bytes& key, const Bytes& first8, const Bytes& publicKeyA, const Bytes& publicKeyB);
    /// A complete SECURE_WRAPPER datagram around plain.
    static Bytes wrap(const Bytes& key, uint16_t sessionId, uint64_t sequence, const Bytes& serialNumber,
        uint16_t messageTag, const Bytes& plain);
    /// The plain frame of a SECURE_WRAPPER; std::runtime_error when the MAC
    /// does not verify or the datagram is too short.
    static Bytes unwrap(const Bytes& key, const Bytes& wrapper);
};

} // namespace test
} // namespace lumora

#endif
