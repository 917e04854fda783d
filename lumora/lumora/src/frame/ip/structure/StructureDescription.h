#ifndef Lumora_Frame_Ip_StructureDescription_INCLUDED
#define Lumora_Frame_Ip_StructureDescription_INCLUDED

#include "frame/Buffer.h"
#include "utility/PropertyCollection.h"

#include <initializer_list>

namespace lumora {
namespace frame {
namespace ip {

/// One fixed field of a describing structure: its key, byte offset and width
/// (1: uint8, 2: uint16 big-endian).
struct StructureField
{
    const char* key;
    uint32_t offset;
    uint32_t width;
};

/// Describes a structure of the describing model in the fixed order:
/// "frame.data", "frame.size", "frame.protocol" "ip", "frame.name" name,
/// the fields in table order, then, when dataOffset is not 0, "data": the
/// bytes from dataOffset whose count is the length byte minus dataOffset.
/// Monitoring path: a field that cannot be read is stored as "---"; never
/// throws on the bytes' account.
void describeStructure(utility::PropertyCollection& properties, const Buffer& structure, const char* name,
    std::initializer_list<StructureField> fields, uint32_t dataOffset);

/// BufferTooSmallException (0x7002) when size is below minimum.
void checkStructureSize(uint32_t size, uint32_t minimum);

} // namespace ip
} // namespace frame
} // namespace lumora

#endif
