#include "utility/BigEndian.h"

#include <Poco/Exception.h>

namespace lumora {
namespace utility {

uint32_t getUInt32BigEndian(const uint8_t* data, std::size_t size, std::size_t index)
{
    // Word index fits when 4 * index + 4 <= size; written without the
    // multiplication, which would wrap for a huge index and let the read
    // run past the buffer.
    if (size < 4 || index > (size - 4) / 4)
        throw Poco::Exception("Buffer Overrun", 0);
    const uint8_t* word = data + 4 * index;
    return (uint32_t(word[0]) << 24) | (uint32_t(word[1]) << 16) | (uint32_t(word[2]) << 8) | uint32_t(word[3]);
}

std::vector<uint8_t> toBigEndianBytes(uint32_t value)
{
    return {static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 8),
        static_cast<uint8_t>(value)};
}

} // namespace utility
} // namespace lumora
