#ifndef Lumora_Frame_Zebo_ZeboServiceTCP_INCLUDED
#define Lumora_Frame_Zebo_ZeboServiceTCP_INCLUDED

#include "frame/AbstractProtocolFrame.h"

#include <cstddef>
#include <cstdint>

namespace lumora {
namespace frame {
namespace zebo {

/// An object-server service behind the 10-byte header of the TCP form
/// (multi-byte fields big-endian): byte 0 header size (6), byte 1 version
/// (0x20), bytes 2-3 service type (0xF080), bytes 4-5 frame size (header
/// included), byte 6 structure length (4), bytes 7-9 reserved, bytes 10..
/// the carried service, laid out as a ZeboService (see ZeboService.h).
/// Value type; one thread at a time.
class ZeboServiceTCP : public AbstractProtocolFrame
{
public:
    static constexpr uint8_t HEADER_SIZE_VALUE = 0x06;
    static constexpr uint8_t VERSION = 0x20;
    static constexpr uint16_t SERVICE_TYPE = 0xF080;
    static constexpr uint8_t STRUCTURE_LENGTH = 0x04;
    /// Bytes in front of the carried service.
    static constexpr uint32_t HEADER_SIZE = 10;

    /// A view (attach true; the bytes must outlive the frame) or copy of the
    /// bytes. BufferTooSmallException (0x7002) below 10 bytes.
    ZeboServiceTCP(const uint8_t* data, std::size_t size, bool attach);
    ~ZeboServiceTCP() override;

    /// "frame.protocol" "zebo", "frame.name" "ZeboServiceTCP", then
    /// "header_size", "version", "service_type", "frame_size",
    /// "structure_length", "reserved" (24 bits as uint32) and "data" (the
    /// carried service's bytes); "---" for a field that cannot be read. The
    /// carried service is not described here. Monitoring path.
    void toProperties(utility::PropertyCollection& properties) const override;
    /// Writes header size, version, service type and structure length;
    /// frame size and reserved bytes stay.
    void initialize() override;

    uint8_t getHeaderSize() const;
    uint8_t getVersion() const;
    uint16_t getServiceType() const;
    uint16_t getFrameSize() const;
    /// A view of the bytes from offset 10 to the end, no copy (empty for a
    /// 10-byte frame); valid while the frame's bytes are.
    Buffer getService() const;
};

} // namespace zebo
} // namespace frame
} // namespace lumora

#endif
