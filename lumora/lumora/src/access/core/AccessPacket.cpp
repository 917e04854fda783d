#include "access/core/AccessPacket.h"

namespace lumora {
namespace access {

AccessPacket::AccessPacket() = default;

AccessPacket::AccessPacket(std::size_t count) :
    connector::Packet(count)
{
}

AccessPacket::AccessPacket(const Bytes& bytes) :
    connector::Packet(bytes)
{
}

AccessPacket::~AccessPacket() = default;

void AccessPacket::toProperties(utility::PropertyCollection& properties)
{
    // Describing the bytes as a frame of the packet's protocol needs the
    // frame describer, which does not exist yet; until it does, "frame.data"
    // and "frame.size" are the whole description, as when describing fails.
    connector::Packet::toProperties(properties);
}

} // namespace access
} // namespace lumora
