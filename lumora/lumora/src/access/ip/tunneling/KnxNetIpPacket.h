#ifndef Lumora_Access_KnxNetIpPacket_INCLUDED
#define Lumora_Access_KnxNetIpPacket_INCLUDED

#include "access/core/TransportPacket.h"

namespace lumora {
namespace access {

/// One KNXnet/IP datagram (header and body) as it travels through the
/// connection layers, the scoped receive queues and the packet signals. Its
/// protocol is "KNXnet/IP".
class KnxNetIpPacket : public TransportPacket
{
public:
    using Ptr = std::shared_ptr<KnxNetIpPacket>;

    /// A copy of bytes.
    explicit KnxNetIpPacket(const Bytes& bytes);
    ~KnxNetIpPacket() override;
};

} // namespace access
} // namespace lumora

#endif
