#ifndef Lumora_Knx_BitField_INCLUDED
#define Lumora_Knx_BitField_INCLUDED

#include "knx/Buffer.h"

#include <cstdint>

namespace lumora {
namespace knx {

/// Bits are numbered from the most significant bit of byteOffset on; count
/// is at most 32. Whole bytes, words and 32-bit values (bitOffset 0, count 8,
/// 16 or 32) are read big-endian. "Invalid Buffer" past the view.
uint32_t readBits(const Buffer& buffer, uint32_t byteOffset, uint32_t bitOffset, uint32_t count);

/// The low count bits of value replace the count bits at that position; the
/// other bits of the bytes touched keep their values.
void writeBits(Buffer& buffer, uint32_t byteOffset, uint32_t bitOffset, uint32_t count, uint32_t value);

} // namespace knx
} // namespace lumora

#endif
