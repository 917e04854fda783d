#ifndef Lumora_KnxSecurity_CbcMac_INCLUDED
#define Lumora_KnxSecurity_CbcMac_INCLUDED

#include "knxsecurity/AesBlockCipher.h"

#include <cstddef>

namespace lumora {
namespace knxsecurity {

/// The CBC-MAC of the KNX forms of CCM: X0 = 0, X(i+1) = AES(key, Xi XOR Bi)
/// over B0 and then the bytes handed to update, zero-padded to whole blocks.
/// The caller feeds the string in order (length of A, A, the message); A and
/// the message follow each other without padding between them.
class CbcMac
{
public:
    /// Starts with block B0. The cipher is not owned and must outlive the object.
    CbcMac(AesBlockCipher& cipher, const AesBlock& b0);

    /// Appends bytes to the string after B0.
    void update(const uint8_t* data, std::size_t length);
    /// Appends one byte.
    void update(uint8_t value);
    /// Pads the last partial block with zeros and returns the last X (16 bytes).
    AesBlock finish();

private:
    void chainBlock();

    AesBlockCipher& _cipher; // not owned
    AesBlock _state;
    AesBlock _block;
    std::size_t _filled;
};

} // namespace knxsecurity
} // namespace lumora

#endif
