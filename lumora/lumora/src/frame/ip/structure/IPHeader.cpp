/*
 * Presents the fixed six-byte datagram header.
 */
#include "frame/ip/structure/IPHeader.h"

#include "frame/ip/structure/StructureDescription.h"

namespace lumora {
namespace frame {
namespace ip {

IPHeader::IPHeader(const uint8_t* data, uint32_t size, bool attach) :
    AbstractProtocolFrame(data, size, attach)
{
    checkStructureSize(size, MINIMUM_SIZE);
}

void IPHeader::toProperties(utility::PropertyCollection& properties) const
{
    // Data offset 0 suppresses the "data" key, as the four fields already cover all 6 bytes.
    describeStructure(properties, *this, "IPHeader", {{"header_size", 0, 1}, {"version", 1, 1}, {"service_type", 2, 2}, {"total_length", 4, 2}}, 0);
}

void IPHeader::initialize()
{
    setByte(0, 6);
    // Service type and total length, bytes 2 to 5, are not written here.
    setByte(1, 0x10);
}

} // namespace ip
} // namespace frame
} // namespace lumora
