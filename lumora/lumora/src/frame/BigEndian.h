#ifndef Lumora_Frame_BigEndian_INCLUDED
#define Lumora_Frame_BigEndian_INCLUDED

#include "frame/Buffer.h"

#include <cstdint>

namespace lumora {
namespace frame {

/// Big-endian number of width bytes (1 to 8) at offset, most significant
/// byte first, through the buffer's bounds-checked access: every byte must be
/// there (OutOfBoundsException otherwise). For the 16- and 32-bit fields see
/// readUInt16/readUInt32 of FieldDescription.h.
uint64_t readBigEndian(const Buffer& buffer, uint32_t offset, uint32_t width);
/// Writes the low width bytes of value (the higher ones are dropped); nothing
/// is written unless all width bytes are there.
void writeBigEndian(Buffer& buffer, uint32_t offset, uint32_t width, uint64_t value);

} // namespace frame
} // namespace lumora

#endif
