#ifndef Lumora_Frame_StructureData_INCLUDED
#define Lumora_Frame_StructureData_INCLUDED

#include "frame/Buffer.h"

#include <cstdint>
#include <vector>

namespace lumora {
namespace frame {

/// The data of a structure whose byte 0 gives its whole length (KNXnet/IP
/// HPAI, DIB, SRP, CRI ...): the bytes from fixedLength up to that length.
/// OutOfBoundsException (0x7001) when the length byte is below fixedLength
/// or runs past the buffer, so that a length from the peer never reads
/// outside the bytes.
std::vector<uint8_t> readStructureData(const Buffer& structure, uint32_t fixedLength);

} // namespace frame
} // namespace lumora

#endif
