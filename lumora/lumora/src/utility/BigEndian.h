#ifndef Lumora_Utility_BigEndian_INCLUDED
#define Lumora_Utility_BigEndian_INCLUDED

#include <cstddef>
#include <cstdint>
#include <vector>

namespace lumora {
namespace utility {

/// 32-bit big-endian values of the telegram formatters' 4-byte fields. Pure;
/// callable from any thread.

/// The 32-bit word number index (from 0) of the size bytes at data, the first
/// byte most significant. Reads data only when the whole word lies within the
/// size bytes.
/// Throws Poco::Exception "Buffer Overrun" (code 0) when it does not, for
/// any index however large.
uint32_t getUInt32BigEndian(const uint8_t* data, std::size_t size, std::size_t index);

/// The four bytes of value, most significant first.
std::vector<uint8_t> toBigEndianBytes(uint32_t value);

} // namespace utility
} // namespace lumora

#endif
