/*
 * Produces AES counter-mode key stream on demand and XORs it into the caller's data. Leftover
 * bytes of a block stay available for the next call.
 */
#include "knxsecurity/KeyStream.h"

#include "knxsecurity/KnxSecurityException.h"

#include <Poco/Exception.h>

namespace lumora {
namespace knxsecurity {

KeyStream::KeyStream(AesBlockCipher& cipher, const AesBlock& counter0) :
    _cipher(cipher),
    _counter(counter0),
    _stream{},
    _used(_stream.size()),
    _blocks(0)
{
}

void KeyStream::apply(uint8_t* data, std::size_t length)
{
    for (std::size_t i = 0; i < length; ++i)
    {
        // Starting with _used at the block size forces a block on first use. Calls of 4 and 20
        // bytes take 4 and 12 bytes from block 0, then 8 from block 1.
        if (_used == _stream.size())
        {
            // The counter is one byte: a 257th block would repeat the stream.
            if (_blocks == MAX_BLOCKS)
                throw KnxSecurityException("Key stream exhausted", 0);
            _cipher.encryptBlock(_counter.data(), _stream.data());
            ++_counter.back();
            ++_blocks;
            _used = 0;
        }
        data[i] ^= _stream[_used++];
    }
}

} // namespace knxsecurity
} // namespace lumora
