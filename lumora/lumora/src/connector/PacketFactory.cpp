/*
 * Allocates each packet with the requested length, then fills it through setBuffer with that same
 * length.
 */
#include "connector/PacketFactory.h"

namespace lumora {
namespace connector {

PacketFactory::~PacketFactory() = default;

Packet::Ptr PacketFactory::create(const unsigned char* data, std::size_t length)
{
    auto packet = std::make_shared<Packet>(length);
    packet->setBuffer(data, length);
    return packet;
}

} // namespace connector
} // namespace lumora
