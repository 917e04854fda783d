/*
 * Hands the frame's bytes to AccessPacket and adds no state of its own.
 */
#include "access/core/TransportPacket.h"

namespace lumora {
namespace access {

TransportPacket::TransportPacket(const Bytes& bytes) :
    AccessPacket(bytes)
{
}

TransportPacket::~TransportPacket() = default;

} // namespace access
} // namespace lumora
