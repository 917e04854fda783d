/*
 * Turns raw datagram bytes into a transport packet that carries the protocol name.
 */
#include "access/ip/tunneling/KnxNetIpPacket.h"

namespace lumora {
namespace access {

KnxNetIpPacket::KnxNetIpPacket(const Bytes& bytes) :
    TransportPacket(bytes)
{
    setProtocol("KNXnet/IP");
}

KnxNetIpPacket::~KnxNetIpPacket() = default;

} // namespace access
} // namespace lumora
