#include "access/core/AccessPacket.h"

#include "frame/Buffer.h"
#include "frame/knx/CemiFrame.h"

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
    try
    {
        // KNX packets carry cEMI messages; the other protocols have no
        // describer yet and keep "frame.data" and "frame.size" alone.
        if (getProtocol() == "knx")
        {
            const frame::Buffer view(bytes.data(), static_cast<uint32_t>(bytes.size()), true);
            frame::knx::cemiToProperties(properties, view);
        }
    }
    catch (const std::exception&)
    {
        // a packet that cannot be described keeps "frame.data" and "frame.size"
    }
}

} // namespace access
} // namespace lumora
