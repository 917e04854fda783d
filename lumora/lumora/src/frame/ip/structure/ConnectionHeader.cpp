/*
 * Presents a connection header as four single-byte fields plus optional further data.
 */
#include "frame/ip/structure/ConnectionHeader.h"

#include "frame/ip/structure/StructureDescription.h"

namespace lumora {
namespace frame {
namespace ip {

ConnectionHeader::ConnectionHeader(const uint8_t* data, uint32_t size, bool attach) :
    AbstractProtocolFrame(data, size, attach)
{
    checkStructureSize(size, MINIMUM_SIZE);
}

void ConnectionHeader::toProperties(utility::PropertyCollection& properties) const
{
    // With the data offset at 4, a length byte of 4 means no further data, and 6 means two more
    // bytes.
    describeStructure(properties, *this, "ConnectionHeader", {{"structure_length", 0, 1}, {"communication_channel_id", 1, 1}, {"sequence_counter", 2, 1}, {"service_type_specific", 3, 1}}, 4);
}

void ConnectionHeader::initialize()
{
    setByte(0, MINIMUM_SIZE);
}

} // namespace ip
} // namespace frame
} // namespace lumora
