#ifndef Lumora_Access_TransportPacket_INCLUDED
#define Lumora_Access_TransportPacket_INCLUDED

#include "access/core/AccessPacket.h"

namespace lumora {
namespace access {

/// The raw bytes of one transport frame (a KNXnet/IP datagram, a KNX USB
/// report). It stores no protocol name: describing it detects the protocol
/// from the bytes. Subclasses name their protocol.
class TransportPacket : public AccessPacket
{
public:
    using Ptr = std::shared_ptr<TransportPacket>;

    /// A copy of bytes.
    explicit TransportPacket(const Bytes& bytes);
    ~TransportPacket() override;
};

} // namespace access
} // namespace lumora

#endif
