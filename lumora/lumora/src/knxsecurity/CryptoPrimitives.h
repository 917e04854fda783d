#ifndef Lumora_KnxSecurity_CryptoPrimitives_INCLUDED
#define Lumora_KnxSecurity_CryptoPrimitives_INCLUDED

// The primitives of KNX IP Secure on OpenSSL's libcrypto: X25519 (RFC 7748),
// private keys from the system's random source, PBKDF2 with HMAC-SHA256
// (RFC 8018) and SHA-256. No state; any thread. Errors are Poco::Exception
// with code 0 or SecurityArgumentException as stated.

#include <cstdint>
#include <string>
#include <vector>

namespace lumora {
namespace knxsecurity {

/// X25519 public key (base point u = 9) of a 32-byte private key; the scalar
/// is clamped inside. Poco::Exception "Invalid private key length" unless 32 bytes.
std::vector<uint8_t> x25519PublicKey(const std::vector<uint8_t>& privateKey);

/// X25519 shared secret of the own private key and the peer's public key.
/// Poco::Exception "Invalid key length" unless both are 32 bytes;
/// Poco::Exception "Invalid shared secret" when the peer's key gives no usable
/// secret (a degenerate point whose result is all zero).
std::vector<uint8_t> x25519SharedSecret(const std::vector<uint8_t>& privateKey,
    const std::vector<uint8_t>& peerPublicKey);

/// A fresh 32-byte X25519 private key from the system's cryptographic random
/// source, clamped (byte 0 AND 0xF8; byte 31 AND 0x7F, OR 0x40).
/// Poco::Exception "Random source failed" when the source cannot deliver.
std::vector<uint8_t> generatePrivateKey();

/// The first 16 bytes of PBKDF2-HMAC-SHA256 of the password's bytes.
/// SecurityArgumentException for an empty salt; Poco::Exception "PKCS5_PBKDF2_HMAC failed".
std::vector<uint8_t> pbkdf2HmacSha256(const std::string& password, const std::string& salt,
    int iterations);

/// The 32-byte SHA-256 digest; SecurityArgumentException for empty input.
std::vector<uint8_t> sha256(const std::vector<uint8_t>& bytes);

} // namespace knxsecurity
} // namespace lumora

#endif
