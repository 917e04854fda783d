/*
 * Presents a CRD as two header bytes plus variable data.
 */
#include "frame/ip/structure/CRD.h"

#include "frame/ip/structure/StructureDescription.h"

namespace lumora {
namespace frame {
namespace ip {

CRD::CRD(const uint8_t* data, uint32_t size, bool attach) :
    AbstractProtocolFrame(data, size, attach)
{
    checkStructureSize(size, MINIMUM_SIZE);
}

void CRD::toProperties(utility::PropertyCollection& properties) const
{
    // The final 2 is where the data begins: a length byte of 4 yields 2 data bytes.
    describeStructure(properties, *this, "CRD", {{"structure_length", 0, 1}, {"connection_type_code", 1, 1}}, 2);
}

void CRD::initialize()
{
    setByte(0, MINIMUM_SIZE);
}

} // namespace ip
} // namespace frame
} // namespace lumora
