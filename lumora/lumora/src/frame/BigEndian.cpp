#include "frame/BigEndian.h"

namespace lumora {
namespace frame {

uint64_t readBigEndian(const Buffer& buffer, uint32_t offset, uint32_t width)
{
    const uint8_t* bytes = buffer.getPointer(offset, width);
    uint64_t value = 0;
    for (uint32_t i = 0; i < width; ++i)
        value = (value << 8) | bytes[i];
    return value;
}

void writeBigEndian(Buffer& buffer, uint32_t offset, uint32_t width, uint64_t value)
{
    // The range check comes first, so that a field past the end leaves every byte unchanged.
    uint8_t* bytes = buffer.getPointer(offset, width);
    for (uint32_t i = width; i > 0; --i)
    {
        bytes[i - 1] = static_cast<uint8_t>(value & 0xFF);
        value >>= 8;
    }
}

} // namespace frame
} // namespace lumora
