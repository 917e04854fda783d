/*
 * Reads and writes fields of up to 32 bits at any bit position, with a byte-wise path for aligned
 * 8, 16 and 32-bit values and a bit-by-bit path for the rest.
 */
#include "knx/BitField.h"

namespace lumora {
namespace knx {

uint32_t readBits(const Buffer& buffer, uint32_t byteOffset, uint32_t bitOffset, uint32_t count)
{
    if (bitOffset == 0 && (count == 8 || count == 16 || count == 32))
    {
        uint32_t value = 0;
        for (uint32_t i = 0; i < count / 8; ++i)
            value = (value << 8) | buffer.getAt(byteOffset + i);
        return value;
    }
    uint32_t value = 0;
    // Offset 0, bit 6, count 10 on bytes 0x03 0xD5 takes the low two bits of the first byte and
    // all of the second: 0x3D5.
    const uint32_t first = byteOffset * 8 + bitOffset;
    for (uint32_t bit = first; bit < first + count; ++bit)
    {
        const uint8_t byte = buffer.getAt(bit / 8);
        value = (value << 1) | ((byte >> (7 - bit % 8)) & 1u);
    }
    return value;
}

void writeBits(Buffer& buffer, uint32_t byteOffset, uint32_t bitOffset, uint32_t count, uint32_t value)
{
    if (bitOffset == 0 && (count == 8 || count == 16 || count == 32))
    {
        const uint32_t bytes = count / 8;
        // Checking the last byte first makes a write that does not fit throw before anything is
        // changed.
        buffer.check(byteOffset + bytes - 1);
        for (uint32_t i = 0; i < bytes; ++i)
            buffer.setAt(byteOffset + i, static_cast<uint8_t>(value >> (8 * (bytes - 1 - i))));
        return;
    }
    const uint32_t first = byteOffset * 8 + bitOffset;
    // Count 0 writes nothing and must skip this check, since first + count - 1 would wrap at
    // position 0.
    if (count > 0)
        buffer.check((first + count - 1) / 8);
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint32_t bit = first + i;
        const uint8_t mask = static_cast<uint8_t>(1u << (7 - bit % 8));
        const bool set = (value >> (count - 1 - i)) & 1u;
        const uint8_t byte = buffer.getAt(bit / 8);
        buffer.setAt(bit / 8, static_cast<uint8_t>(set ? (byte | mask) : (byte & ~mask)));
    }
}

} // namespace knx
} // namespace lumora
