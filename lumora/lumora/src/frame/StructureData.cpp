/*
 * Extracts the variable tail of a length-prefixed structure.
 */
#include "frame/StructureData.h"

#include "frame/FrameException.h"

namespace lumora {
namespace frame {

std::vector<uint8_t> readStructureData(const Buffer& structure, uint32_t fixedLength)
{
    const uint32_t length = structure.getByte(0);
    // Without this check the unsigned subtraction would wrap: 2 - 8 gives 4294967290.
    if (length < fixedLength)
        throwOutOfBounds();
    return structure.getVector(fixedLength, length - fixedLength);
}

} // namespace frame
} // namespace lumora
