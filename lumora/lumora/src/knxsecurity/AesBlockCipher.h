#ifndef Lumora_KnxSecurity_AesBlockCipher_INCLUDED
#define Lumora_KnxSecurity_AesBlockCipher_INCLUDED

#include <array>
#include <cstdint>

typedef struct evp_cipher_ctx_st EVP_CIPHER_CTX;

namespace lumora {
namespace knxsecurity {

/// One AES block of 16 bytes.
using AesBlock = std::array<uint8_t, 16>;

/// AES-128 in the forward direction, one block at a time (OpenSSL EVP, ECB
/// without padding). The key schedule is derived once at construction, so a
/// telegram's MAC and key stream share it. CCM never needs the inverse cipher.
/// One object per thread; the key is not kept outside OpenSSL's context, which
/// is cleansed when the object is destroyed.
class AesBlockCipher
{
public:
    /// key: 16 bytes. Poco::Exception "AES key setup failed" when OpenSSL refuses.
    explicit AesBlockCipher(const uint8_t* key);
    ~AesBlockCipher();
    AesBlockCipher(const AesBlockCipher&) = delete;
    AesBlockCipher& operator=(const AesBlockCipher&) = delete;

    /// output = AES-128(key, input); input and output may be the same block.
    /// Poco::Exception "AES block encryption failed" when OpenSSL fails.
    void encryptBlock(const uint8_t* input, uint8_t* output);
    AesBlock encryptBlock(const AesBlock& input);

private:
    EVP_CIPHER_CTX* _context; // owned
};

} // namespace knxsecurity
} // namespace lumora

#endif
