#include "access/core/AccessPacket.h"

#include "frame/FrameDescriber.h"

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
    connector::Packet::toProperties(properties);
    const Bytes& bytes = getBuffer();
    if (bytes.empty())
        return;
    // Monitoring path: a packet without a protocol name, bytes that no frame
    // class accepts or a field reader that fails leave the keys written so far.
    try
    {
        frame::describeFrame(properties, bytes.data(), bytes.size(), getProtocol());
    }
    catch (...)
    {
    }
}

} // namespace access
} // namespace lumora
