/*
 * Computes keys, MACs and SECURE_WRAPPER datagrams for KNX IP Secure. The MACs and the encryption
 * all go through one AES helper, in CBC mode for the MAC and in counter mode for the rest. wrap()
 * and unwrap() mirror each other: the MAC covers the plain frame, then MAC and frame are encrypted
 * in a single counter run. Nothing is kept between calls, so the caller supplies keys, session and
 * sequence numbers.
 */
#include "support/ServerCrypto.h"

#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <memory>
#include <stdexcept>

namespace lumora {
namespace test {

namespace {

using Bytes = ServerCrypto::Bytes;

// OpenSSL reports failure as 0 or as a negative value, so only exactly 1 passes.
void check(int ok, const char* what)
{
    if (ok != 1)
        throw std::runtime_error(std::string("OpenSSL: ") + what);
}

// Encrypts only, which is enough for counter mode, where the same operation also decrypts. Padding
// is off, so in CBC mode the data must be a multiple of 16 bytes or the final step fails.
Bytes aes(const EVP_CIPHER* cipher, const Bytes& key, const Bytes& iv, const Bytes& data)
{
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    check(EVP_EncryptInit_ex(ctx.get(), cipher, nullptr, key.data(), iv.empty() ? nullptr : iv.data()), "init");
    EVP_CIPHER_CTX_set_padding(ctx.get(), 0);
    // One spare block for the cipher to write into; the vector is cut to the real length
    // afterwards.
    Bytes out(data.size() + 16);
    int n = 0, m = 0;
    check(EVP_EncryptUpdate(ctx.get(), out.data(), &n, data.data(), static_cast<int>(data.size())), "update");
    check(EVP_EncryptFinal_ex(ctx.get(), out.data() + n, &m), "final");
    out.resize(static_cast<size_t>(n + m));
    return out;
}

std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> privateKeyOf(const Bytes& privateKey)
{
    return {EVP_PKEY_new_raw_private_key(EVP_PKEY_X25519, nullptr, privateKey.data(), privateKey.size()),
        EVP_PKEY_free};
}

// Fills 14 bytes up to the 16-byte counter block. The count starts at FF 00, so the first 16 bytes
// of data use FF 00 and the next 16 use FF 01.
Bytes counterBlock(const Bytes& prefix14)
{
    Bytes block = prefix14;
    block.push_back(0xFF);
    block.push_back(0x00);
    return block;
}

} // namespace

Bytes ServerCrypto::randomBytes(std::size_t count)
{
    Bytes bytes(count);
    check(RAND_bytes(bytes.data(), static_cast<int>(count)), "random");
    return bytes;
}

Bytes ServerCrypto::x25519PublicKey(const Bytes& privateKey)
{
    auto key = privateKeyOf(privateKey);
    Bytes publicKey(32);
    size_t length = publicKey.size();
    check(EVP_PKEY_get_raw_public_key(key.get(), publicKey.data(), &length), "public key");
    return publicKey;
}

// Both ends reach the same key, as X25519 gives the same secret for either private key combined
// with the other side's public key.
Bytes ServerCrypto::sessionKey(const Bytes& privateKey, const Bytes& peerPublicKey)
{
    auto own = privateKeyOf(privateKey);
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> peer(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_X25519, nullptr, peerPublicKey.data(), peerPublicKey.size()),
        EVP_PKEY_free);
    std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> ctx(EVP_PKEY_CTX_new(own.get(), nullptr),
        EVP_PKEY_CTX_free);
    check(EVP_PKEY_derive_init(ctx.get()), "derive init");
    check(EVP_PKEY_derive_set_peer(ctx.get(), peer.get()), "derive peer");
    Bytes secret(32);
    size_t length = secret.size();
    check(EVP_PKEY_derive(ctx.get(), secret.data(), &length), "derive");
    Bytes hash(SHA256_DIGEST_LENGTH);
    SHA256(secret.data(), length, hash.data());
    hash.resize(16);
    return hash;
}

Bytes ServerCrypto::pbkdf2(const std::string& secret, const std::string& salt)
{
    Bytes key(16);
    check(PKCS5_PBKDF2_HMAC(secret.data(), static_cast<int>(secret.size()),
              reinterpret_cast<const unsigned char*>(salt.data()), static_cast<int>(salt.size()), 65536,
              EVP_sha256(), 16, key.data()),
        "pbkdf2");
    return key;
}

// block0 is expected to be 16 bytes, so that the length of additional opens the second block.
Bytes ServerCrypto::cbcMac(const Bytes& key, const Bytes& block0, const Bytes& additional, const Bytes& payload)
{
    Bytes blocks = block0;
    blocks.push_back(static_cast<uint8_t>(additional.size() >> 8));
    blocks.push_back(static_cast<uint8_t>(additional.size()));
    blocks.insert(blocks.end(), additional.begin(), additional.end());
    blocks.insert(blocks.end(), payload.begin(), payload.end());
    // Rounds up to whole blocks: 16 + 2 + 8 + 17 = 43 bytes become 48. A size that already fits
    // stays as it is.
    blocks.resize((blocks.size() + 15) / 16 * 16, 0);
    Bytes encrypted = aes(EVP_aes_128_cbc(), key, Bytes(16, 0), blocks);
    // Each CBC block depends on all blocks before it, so the last one alone serves as the MAC.
    return Bytes(encrypted.end() - 16, encrypted.end());
}

Bytes ServerCrypto::ctr(const Bytes& key, const Bytes& counter0, const Bytes& data)
{
    return aes(EVP_aes_128_ctr(), key, counter0, data);
}

// Needs at least 8 bytes in first8 and 32 in each public key. XOR makes the order of the two keys
// irrelevant. The MAC has no payload and is encrypted with a counter block of 14 zero bytes and FF
// 00.
Bytes ServerCrypto::sessionMac(const Bytes& key, const Bytes& first8, const Bytes& publicKeyA, const Bytes& publicKeyB)
{
    Bytes additional(first8.begin(), first8.begin() + 8);
    for (size_t i = 0; i < 32; ++i)
        additional.push_back(static_cast<uint8_t>(publicKeyA[i] ^ publicKeyB[i]));
    const Bytes mac = cbcMac(key, Bytes(16, 0), additional, {});
    return ctr(key, counterBlock(Bytes(14, 0)), mac);
}

Bytes ServerCrypto::wrap(const Bytes& key, uint16_t sessionId, uint64_t sequence, const Bytes& serialNumber,
    uint16_t messageTag, const Bytes& plain)
{
    // 38 = header 8 + sequence 6 + serial number 6 + tag 2 + MAC 16. A 17-byte frame makes 55,
    // written as 00 37.
    const size_t total = plain.size() + 38;
    Bytes header = {0x06, 0x10, 0x09, 0x50, static_cast<uint8_t>(total >> 8), static_cast<uint8_t>(total),
        static_cast<uint8_t>(sessionId >> 8), static_cast<uint8_t>(sessionId)};
    Bytes nonce;
    // Six bytes, highest first; the upper 16 bits of sequence are not sent.
    for (int shift = 40; shift >= 0; shift -= 8)
        nonce.push_back(static_cast<uint8_t>(sequence >> shift));
    // The serial number must be 6 bytes: unwrap() cuts the nonce at fixed offsets, and block0 has
    // to come to 16 bytes.
    nonce.insert(nonce.end(), serialNumber.begin(), serialNumber.end());
    nonce.push_back(static_cast<uint8_t>(messageTag >> 8));
    nonce.push_back(static_cast<uint8_t>(messageTag));
    Bytes block0 = nonce;
    block0.push_back(static_cast<uint8_t>(plain.size() >> 8));
    block0.push_back(static_cast<uint8_t>(plain.size()));
    Bytes data = cbcMac(key, block0, header, plain);
    data.insert(data.end(), plain.begin(), plain.end());
    const Bytes encrypted = ctr(key, counterBlock(nonce), data); // MAC first, then the frame
    Bytes wrapper = header;
    wrapper.insert(wrapper.end(), nonce.begin(), nonce.end());
    // On the wire the order is reversed: the encrypted frame first, the MAC last.
    wrapper.insert(wrapper.end(), encrypted.begin() + 16, encrypted.end());
    wrapper.insert(wrapper.end(), encrypted.begin(), encrypted.begin() + 16);
    return wrapper;
}

Bytes ServerCrypto::unwrap(const Bytes& key, const Bytes& wrapper)
{
    // The 38 bytes around the frame plus a 6-byte KNXnet/IP header, the least that an inner frame
    // can have. The check also keeps the offsets below within the datagram.
    if (wrapper.size() < 38 + 6)
        throw std::runtime_error("SECURE_WRAPPER too short");
    const Bytes header(wrapper.begin(), wrapper.begin() + 8);
    const Bytes nonce(wrapper.begin() + 8, wrapper.begin() + 22);
    const Bytes encryptedFrame(wrapper.begin() + 22, wrapper.end() - 16);
    // The MAC goes back to the front, because it was encrypted with the first counter block.
    Bytes data(wrapper.end() - 16, wrapper.end());
    data.insert(data.end(), encryptedFrame.begin(), encryptedFrame.end());
    const Bytes decrypted = ctr(key, counterBlock(nonce), data);
    const Bytes plain(decrypted.begin() + 16, decrypted.end());
    Bytes block0 = nonce;
    block0.push_back(static_cast<uint8_t>(plain.size() >> 8));
    block0.push_back(static_cast<uint8_t>(plain.size()));
    // The MAC is computed over the received header and nonce and the decrypted frame, so a wrong
    // key or a change in any of them ends here.
    if (cbcMac(key, block0, header, plain) != Bytes(decrypted.begin(), decrypted.begin() + 16))
        throw std::runtime_error("SECURE_WRAPPER MAC does not verify");
    return plain;
}

} // namespace test
} // namespace lumora
