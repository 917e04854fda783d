#ifndef Lumora_Access_AccessPacket_INCLUDED
#define Lumora_Access_AccessPacket_INCLUDED

#include "connector/Packet.h"

namespace lumora {
namespace access {

/// Base of every packet that a port sends or receives (KNX telegrams,
/// KNXnet/IP datagrams, KNX USB transfers). It adds no data; its subclasses
/// differ in the protocol name their constructors store in "frame.protocol".
class AccessPacket : public connector::Packet
{
public:
    /// No bytes.
    AccessPacket();
    /// count zero bytes.
    explicit AccessPacket(std::size_t count);
    /// A copy of bytes.
    explicit AccessPacket(const Bytes& bytes);
    ~AccessPacket() override;

    /// Monitoring path, never throws for bad bytes: always writes
    /// "frame.data" and "frame.size"; for a packet with bytes it then adds
    /// what describing the bytes as a frame of the packet's protocol yields,
    /// and any failure of that description is swallowed: logged (logger
    /// "lumora.access.AccessPacket") once per kind of failure in the process.
    void toProperties(utility::PropertyCollection& properties) override;

    /// Tests: the next failure of each kind is logged again.
    static void forgetDescriptionFailures();
};

} // namespace access
} // namespace lumora

#endif
