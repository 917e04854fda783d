/*
 * Presents a DIB as length, type code and the remaining data.
 */
#include "frame/ip/structure/DIB.h"

#include "frame/ip/structure/StructureDescription.h"

namespace lumora {
namespace frame {
namespace ip {

DIB::DIB(const uint8_t* data, uint32_t size, bool attach) :
    AbstractProtocolFrame(data, size, attach)
{
    checkStructureSize(size, MINIMUM_SIZE);
}

void DIB::toProperties(utility::PropertyCollection& properties) const
{
    describeStructure(properties, *this, "DIB", {{"structure_length", 0, 1}, {"description_type_code", 1, 1}}, 2);
}

void DIB::initialize()
{
    // A length of 2 covers just the two header bytes; the description type code is left for the
    // caller to set.
    setByte(0, MINIMUM_SIZE);
}

} // namespace ip
} // namespace frame
} // namespace lumora
