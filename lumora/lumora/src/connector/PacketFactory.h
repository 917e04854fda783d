#ifndef Lumora_Connector_PacketFactory_INCLUDED
#define Lumora_Connector_PacketFactory_INCLUDED

#include "connector/Packet.h"

#include <cstddef>

namespace lumora {
namespace connector {

/// Creates the plain packets of a connector (Connector::createPacket).
/// Stateless; any thread.
class PacketFactory
{
public:
    virtual ~PacketFactory();

    /// A new plain Packet holding a copy of length bytes of data, or length
    /// zero bytes when data is null.
    virtual Packet::Ptr create(const unsigned char* data, std::size_t length);
};

} // namespace connector
} // namespace lumora

#endif
