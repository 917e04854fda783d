/*
 * Folds bytes into a running 16-byte state; both update overloads fill one block, and chainBlock
 * encrypts it whenever it is full.
 */
#include "knxsecurity/CbcMac.h"

namespace lumora {
namespace knxsecurity {

CbcMac::CbcMac(AesBlockCipher& cipher, const AesBlock& b0) :
    _cipher(cipher),
    _state{},
    _block(b0),
    _filled(b0.size())
{
    chainBlock();
}

void CbcMac::update(const uint8_t* data, std::size_t length)
{
    for (std::size_t i = 0; i < length; ++i)
        update(data[i]);
}

void CbcMac::update(uint8_t value)
{
    _block[_filled++] = value;
    if (_filled == _block.size())
        chainBlock();
}

AesBlock CbcMac::finish()
{
    // After 20 bytes, _filled is 4 and bytes 4 to 15 become zero; at 0, no extra block is chained.
    if (_filled != 0)
    {
        std::fill(_block.begin() + static_cast<std::ptrdiff_t>(_filled), _block.end(), 0);
        _filled = _block.size();
        chainBlock();
    }
    return _state;
}

void CbcMac::chainBlock()
{
    for (std::size_t i = 0; i < _state.size(); ++i)
        _state[i] ^= _block[i];
    _cipher.encryptBlock(_state.data(), _state.data());
    _filled = 0;
}

} // namespace knxsecurity
} // namespace lumora
