/*
 * Presents an HPAI as length, protocol code and raw address data.
 */
#include "frame/ip/structure/HPAI.h"

#include "frame/ip/structure/StructureDescription.h"

namespace lumora {
namespace frame {
namespace ip {

HPAI::HPAI(const uint8_t* data, uint32_t size, bool attach) :
    AbstractProtocolFrame(data, size, attach)
{
    checkStructureSize(size, MINIMUM_SIZE);
}

void HPAI::toProperties(utility::PropertyCollection& properties) const
{
    // The address stays undivided under "data": a length byte of 8 gives 6 bytes from offset 2.
    describeStructure(properties, *this, "HPAI", {{"structure_length", 0, 1}, {"host_protocol_code", 1, 1}}, 2);
}

void HPAI::initialize()
{
    setByte(0, MINIMUM_SIZE);
}

} // namespace ip
} // namespace frame
} // namespace lumora
