#ifndef Lumora_Frame_BigEndian_INCLUDED
#define Lumora_Frame_BigEndian_INCLUDED

#include "frame/Buffer.h"

#include <cstdint>

namespace lumora {
namespace frame {

/// Big-endian numbers of width bytes (1 to 8) at offset, most significant
/// byte first, through the buffer's bounds-checked access: every byte must be
/// there (OutOfBoundsException otherwise) and nothing is written unless all are.

uint64_t readBigEndian(const Buffer& buffer, uint32_t offset, uint32_t width);
/// Writes the low width bytes of value; the higher ones are dropped.
void writeBigEndian(Buffer& buffer, uint32_t offset, uint32_t width, uint64_t value);

inline uint16_t readUint16(const Buffer& buffer, uint32_t offset)
{
    return static_cast<uint16_t>(readBigEndian(buffer, offset, 2));
}

inline uint32_t readUint32(const Buffer& buffer, uint32_t offset)
{
    return static_cast<uint32_t>(readBigEndian(buffer, offset, 4));
}

inline void writeUint16(Buffer& buffer, uint32_t offset, uint16_t value)
{
    writeBigEndian(buffer, offset, 2, value);
}

inline void writeUint32(Buffer& buffer, uint32_t offset, uint32_t value)
{
    writeBigEndian(buffer, offset, 4, value);
}

} // namespace frame
} // namespace lumora

#endif
