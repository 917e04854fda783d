#ifndef Lumora_Frame_Ft12_AckFrame_INCLUDED
#define Lumora_Frame_Ft12_AckFrame_INCLUDED

#include "frame/AbstractProtocolFrame.h"

#include <cstddef>
#include <cstdint>

namespace lumora {
namespace frame {
namespace ft12 {

/// The single acknowledgement character 0xE5 (byte 0, "ack").
/// Value type; one thread at a time (see Ft12Description.h).
class AckFrame : public AbstractProtocolFrame
{
public:
    /// A view (attach true; the bytes must outlive the frame) or copy of the
    /// bytes. BufferTooSmallException (0x7002) below 1 byte.
    AckFrame(const uint8_t* data, std::size_t size, bool attach);
    ~AckFrame() override;

    /// "frame.protocol" "ft12", "frame.name" "AckFrame", then "ack"
    /// (uint8); "---" for a field that cannot be read. Monitoring path.
    void toProperties(utility::PropertyCollection& properties) const override;
    /// Writes 0xE5 into byte 0.
    void initialize() override;
};

} // namespace ft12
} // namespace frame
} // namespace lumora

#endif
