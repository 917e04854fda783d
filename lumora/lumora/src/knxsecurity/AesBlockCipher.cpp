/*
 * Encrypts single 16-byte blocks through one OpenSSL context, which the constructor keys and later
 * calls reuse. The array overload delegates to the pointer one, so both report failure by
 * exception.
 */
#include "knxsecurity/AesBlockCipher.h"

#include "knxsecurity/KnxSecurityException.h"

#include <Poco/Exception.h>

#include <openssl/evp.h>

namespace lumora {
namespace knxsecurity {

AesBlockCipher::AesBlockCipher(const uint8_t* key) :
    _context(EVP_CIPHER_CTX_new())
{
    if (_context == nullptr
        || EVP_EncryptInit_ex(_context, EVP_aes_128_ecb(), nullptr, key, nullptr) != 1
        || EVP_CIPHER_CTX_set_padding(_context, 0) != 1)
    {
        // A throwing constructor never reaches the destructor, so the context is released here;
        // freeing null does nothing.
        EVP_CIPHER_CTX_free(_context);
        throw KnxSecurityException("AES key setup failed", 0);
    }
}

AesBlockCipher::~AesBlockCipher()
{
    // EVP_CIPHER_CTX_free cleanses the key schedule.
    EVP_CIPHER_CTX_free(_context);
}

void AesBlockCipher::encryptBlock(const uint8_t* input, uint8_t* output)
{
    // The local block lets input and output overlap and leaves output untouched on failure.
    AesBlock result;
    int length = 0;
    if (EVP_EncryptUpdate(_context, result.data(), &length, input, static_cast<int>(result.size())) != 1
        || length != static_cast<int>(result.size()))
        throw KnxSecurityException("AES block encryption failed", 0);
    std::copy(result.begin(), result.end(), output);
}

AesBlock AesBlockCipher::encryptBlock(const AesBlock& input)
{
    AesBlock output;
    encryptBlock(input.data(), output.data());
    return output;
}

} // namespace knxsecurity
} // namespace lumora
