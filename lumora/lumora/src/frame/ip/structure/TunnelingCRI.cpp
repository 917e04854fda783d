/*
 * Presents the tunnelling CRI as four single-byte fields.
 */
#include "frame/ip/structure/TunnelingCRI.h"

#include "frame/ip/structure/StructureDescription.h"

namespace lumora {
namespace frame {
namespace ip {

TunnelingCRI::TunnelingCRI(const uint8_t* data, uint32_t size, bool attach) :
    AbstractProtocolFrame(data, size, attach)
{
    checkStructureSize(size, MINIMUM_SIZE);
}

void TunnelingCRI::toProperties(utility::PropertyCollection& properties) const
{
    // Data offset 0 leaves out "data", because the reserved byte at offset 3 is the last one
    // described.
    describeStructure(properties, *this, "TunnelingCRI", {{"structure_length", 0, 1}, {"connection_type_code", 1, 1}, {"knx_layer", 2, 1}, {"reserved", 3, 1}}, 0);
}

void TunnelingCRI::initialize()
{
    // Only the length byte is set, to 4; type code, layer and reserved byte stay as they are.
    setByte(0, MINIMUM_SIZE);
}

} // namespace ip
} // namespace frame
} // namespace lumora
