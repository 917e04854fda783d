#ifndef Lumora_Frame_StackRpc_DvRpcPacket_INCLUDED
#define Lumora_Frame_StackRpc_DvRpcPacket_INCLUDED

#include "frame/AbstractProtocolFrame.h"

#include <cstddef>
#include <cstdint>

namespace lumora {
namespace frame {
namespace stack_rpc {

/// One stack RPC packet: a 12-byte header (every field big-endian) and a body.
///
///   bytes 0-3   packet id, the magic "DvRc" (44 76 52 63)
///   bytes 4-5   version, 0x0100
///   bytes 6-7   service
///   bytes 8-9   status
///   bytes 10-11 body length
///   bytes 12..  body
///
/// The packet accepts any 12 or more bytes; checkDvRpcPacket tells whether
/// they are well formed. Value type; one thread at a time.
class DvRpcPacket : public AbstractProtocolFrame
{
public:
    static constexpr uint32_t MAGIC = 0x44765263;
    static constexpr uint16_t VERSION = 0x0100;
    static constexpr uint32_t HEADER_SIZE = 12;

    /// A view (attach true; the bytes must outlive the packet) or copy of
    /// the bytes. BufferTooSmallException (0x7002) below 12 bytes.
    DvRpcPacket(const uint8_t* data, std::size_t size, bool attach);
    ~DvRpcPacket() override;

    /// "frame.protocol" "stack_rpc", "frame.name" "DvRpcPacket", then
    /// "packet_id" (uint32), "version", "service", "status", "body_length"
    /// (uint16) and "body" (every byte from offset 12, not cut to the body
    /// length); "---" for a field that cannot be read. Does not run the
    /// check. Monitoring path.
    void toProperties(utility::PropertyCollection& properties) const override;
    /// Writes the magic, version 0x0100 and service, status and body length
    /// 0; body and size stay.
    void initialize() override;

    uint32_t getPacketId() const;
    uint16_t getVersion() const;
    uint16_t getService() const;
    uint16_t getStatus() const;
    uint16_t getBodyLength() const;
    /// A view of the bytes from offset 12 to the end, no copy.
    Buffer getBody() const;
};

/// Result codes of checkDvRpcPacket.
enum DvRpcCheck
{
    DVRPC_OK = 0,
    DVRPC_EXCEPTION = 1,
    DVRPC_WRONG_MAGIC = 2,
    DVRPC_WRONG_VERSION = 3,
    DVRPC_UNKNOWN_SERVICE = 4,
    DVRPC_TOO_SHORT = 5,
    DVRPC_WRONG_BODY_LENGTH = 6
};

/// Whether the packet is well formed: 0 when it is, else the first failing
/// test (DvRpcCheck): too short 5, wrong magic 2, wrong version 3, body
/// length above the bytes 5, then per service (1 to 6) the allowed body
/// lengths 6, any other service 4. An exception while checking gives 1.
/// Never throws.
int checkDvRpcPacket(const DvRpcPacket& packet);

} // namespace stack_rpc
} // namespace frame
} // namespace lumora

#endif
