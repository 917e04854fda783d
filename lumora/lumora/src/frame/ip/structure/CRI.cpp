/*
 * Presents a CRI as two header bytes plus type-specific data.
 */
#include "frame/ip/structure/CRI.h"

#include "frame/ip/structure/StructureDescription.h"

namespace lumora {
namespace frame {
namespace ip {

CRI::CRI(const uint8_t* data, uint32_t size, bool attach) :
    AbstractProtocolFrame(data, size, attach)
{
    checkStructureSize(size, MINIMUM_SIZE);
}

void CRI::toProperties(utility::PropertyCollection& properties) const
{
    // Data starts at byte 2 and is bounded by the length byte: length 4 gives 2 bytes.
    describeStructure(properties, *this, "CRI", {{"structure_length", 0, 1}, {"connection_type_code", 1, 1}}, 2);
}

void CRI::initialize()
{
    setByte(0, MINIMUM_SIZE);
}

} // namespace ip
} // namespace frame
} // namespace lumora
