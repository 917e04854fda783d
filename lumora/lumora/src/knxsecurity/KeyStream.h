#ifndef Lumora_KnxSecurity_KeyStream_INCLUDED
#define Lumora_KnxSecurity_KeyStream_INCLUDED

#include "knxsecurity/AesBlockCipher.h"

#include <cstddef>

namespace lumora {
namespace knxsecurity {

/// The counter-mode key stream of the KNX forms of CCM: AES(key, Ctr(0)),
/// AES(key, Ctr(1)), ... concatenated, where Ctr(i) is the first counter block
/// with its last byte set to i. Successive apply calls continue one stretch of
/// the stream, so the MAC field and the message share it (MAC first).
class KeyStream
{
public:
    /// counter0: Ctr(0), whose last byte is the counter. The cipher is not
    /// owned and must outlive the object.
    KeyStream(AesBlockCipher& cipher, const AesBlock& counter0);

    /// The largest number of stream blocks (the counter byte's 256 values).
    static constexpr std::size_t MAX_BLOCKS = 256;

    /// XORs length bytes of data in place with the next key-stream bytes.
    /// Poco::Exception "Key stream exhausted" beyond MAX_BLOCKS blocks.
    void apply(uint8_t* data, std::size_t length);

private:
    AesBlockCipher& _cipher; // not owned
    AesBlock _counter;
    AesBlock _stream;
    std::size_t _used;
    std::size_t _blocks;
};

} // namespace knxsecurity
} // namespace lumora

#endif
