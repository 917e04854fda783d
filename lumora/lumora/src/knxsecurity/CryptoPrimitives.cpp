/*
 * Wraps OpenSSL key agreement, random key generation and hashing in functions that take and return
 * byte vectors. Lengths or empty inputs are checked first where a function restricts them, and a
 * failed library call becomes an exception, so no partial result is returned. The two X25519
 * functions share one helper for loading the private key, and smart pointers free the OpenSSL
 * objects on every exit, including a throw.
 */
#include "knxsecurity/CryptoPrimitives.h"

#include "knxsecurity/KnxSecurityException.h"

#include <Poco/Exception.h>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>
#include <stdexcept>

namespace lumora {
namespace knxsecurity {

namespace {

constexpr std::size_t X25519_KEY_LENGTH = 32;
constexpr std::size_t HASH_OUTPUT_LENGTH = 16;

using PkeyPtr = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using PkeyContextPtr = std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)>;

// The result holds null when OpenSSL rejects the key, so callers must test it before use.
PkeyPtr rawPrivateKey(const std::vector<uint8_t>& privateKey)
{
    return PkeyPtr(EVP_PKEY_new_raw_private_key(EVP_PKEY_X25519, nullptr, privateKey.data(),
                       privateKey.size()),
        &EVP_PKEY_free);
}

} // namespace

std::vector<uint8_t> x25519PublicKey(const std::vector<uint8_t>& privateKey)
{
    if (privateKey.size() != X25519_KEY_LENGTH)
        throw KnxSecurityException("Invalid private key length", 0);
    PkeyPtr key = rawPrivateKey(privateKey);
    std::vector<uint8_t> publicKey(X25519_KEY_LENGTH);
    // Passed in as the buffer's capacity and overwritten with the number of bytes written, hence
    // the second comparison with 32.
    std::size_t length = publicKey.size();
    if (!key || EVP_PKEY_get_raw_public_key(key.get(), publicKey.data(), &length) != 1
        || length != X25519_KEY_LENGTH)
        throw KnxSecurityException("X25519 public key failed", 0);
    return publicKey;
}

std::vector<uint8_t> x25519SharedSecret(const std::vector<uint8_t>& privateKey,
    const std::vector<uint8_t>& peerPublicKey)
{
    if (privateKey.size() != X25519_KEY_LENGTH || peerPublicKey.size() != X25519_KEY_LENGTH)
        throw KnxSecurityException("Invalid key length", 0);
    PkeyPtr own = rawPrivateKey(privateKey);
    PkeyPtr peer(EVP_PKEY_new_raw_public_key(EVP_PKEY_X25519, nullptr, peerPublicKey.data(),
                     peerPublicKey.size()),
        &EVP_PKEY_free);
    if (!own || !peer)
        throw KnxSecurityException("X25519 key setup failed", 0);
    // Created only after both keys are known to exist; a null context is caught by the condition
    // that follows.
    PkeyContextPtr context(EVP_PKEY_CTX_new(own.get(), nullptr), &EVP_PKEY_CTX_free);
    std::vector<uint8_t> secret(X25519_KEY_LENGTH);
    std::size_t length = secret.size();
    // OpenSSL refuses a degenerate peer key in derive; the check below makes
    // the refusal independent of the library version.
    if (!context || EVP_PKEY_derive_init(context.get()) != 1
        || EVP_PKEY_derive_set_peer(context.get(), peer.get()) != 1
        || EVP_PKEY_derive(context.get(), secret.data(), &length) != 1 || length != X25519_KEY_LENGTH)
        throw KnxSecurityException("Invalid shared secret", 0);
    const std::vector<uint8_t> zeros(X25519_KEY_LENGTH, 0);
    // CRYPTO_memcmp takes the same time wherever the bytes differ, so the comparison does not
    // reveal how many leading bytes of the secret are zero.
    if (CRYPTO_memcmp(secret.data(), zeros.data(), X25519_KEY_LENGTH) == 0)
        throw KnxSecurityException("Invalid shared secret", 0);
    return secret;
}

std::vector<uint8_t> generatePrivateKey()
{
    std::vector<uint8_t> key(X25519_KEY_LENGTH);
    if (RAND_bytes(key.data(), static_cast<int>(key.size())) != 1)
        throw KnxSecurityException("Random source failed", 0);
    // Clearing the low three bits makes the little-endian scalar a multiple of 8.
    key[0] &= 0xF8;
    // Byte 31 is the most significant: bit 255 is cleared here and bit 254 set next, so 0xFF
    // becomes 0x7F and 0x00 becomes 0x40.
    key[31] &= 0x7F;
    key[31] |= 0x40;
    return key;
}

std::vector<uint8_t> pbkdf2HmacSha256(const std::string& password, const std::string& salt,
    int iterations)
{
    if (salt.empty())
        throw SecurityArgumentException("pbkdf2HmacSha256: empty salt");
    std::vector<uint8_t> output(HASH_OUTPUT_LENGTH);
    // The 16 bytes requested are less than one 32-byte HMAC-SHA256 block, so a single block is
    // derived and cut. An empty password is accepted, unlike an empty salt.
    if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
            reinterpret_cast<const unsigned char*>(salt.data()), static_cast<int>(salt.size()),
            iterations, EVP_sha256(), static_cast<int>(output.size()), output.data())
        == 0)
        throw KnxSecurityException("PKCS5_PBKDF2_HMAC failed", 0);
    return output;
}

std::vector<uint8_t> sha256(const std::vector<uint8_t>& bytes)
{
    if (bytes.empty())
        throw SecurityArgumentException("sha256: empty input");
    // Sized for the largest digest OpenSSL can produce, then shrunk to the length it reports, 32
    // for SHA-256.
    std::vector<uint8_t> digest(EVP_MAX_MD_SIZE);
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_sha256(), nullptr) != 1)
        throw KnxSecurityException("SHA-256 failed", 0);
    digest.resize(length);
    return digest;
}

} // namespace knxsecurity
} // namespace lumora
