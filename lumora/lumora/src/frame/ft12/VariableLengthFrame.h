#ifndef Lumora_Frame_Ft12_VariableLengthFrame_INCLUDED
#define Lumora_Frame_Ft12_VariableLengthFrame_INCLUDED

#include "frame/AbstractProtocolFrame.h"

#include <cstddef>
#include <cstdint>

namespace lumora {
namespace frame {
namespace ft12 {

/// The variable-length frame, L being byte 1:
///   byte 0 start 0x68, byte 1 L, byte 2 L repeated, byte 3 start 0x68,
///   byte 4 control field, bytes 5 .. L + 4 data, byte L + 5 checksum,
///   byte L + 6 end 0x16.
/// L counts the data bytes only, so a complete frame is L + 7 bytes long.
/// Neither the second length nor the checksum is compared. Value type; one
/// thread at a time (see Ft12Description.h).
class VariableLengthFrame : public AbstractProtocolFrame
{
public:
    /// A view (attach true; the bytes must outlive the frame) or copy of the
    /// bytes. BufferTooSmallException (0x7002) below 5 bytes.
    VariableLengthFrame(const uint8_t* data, std::size_t size, bool attach);
    ~VariableLengthFrame() override;

    /// "frame.protocol" "ft12", "frame.name" "VariableLengthFrame", then
    /// "start1", "length1", "length2", "start2", "dir", "prm", "fcb", "fcv",
    /// "function_code" (uint8), "data" (L bytes), "checksum" and "end"
    /// (uint8, read at L + 5 and L + 6); "---" for a field whose bytes lie
    /// outside the frame. Monitoring path.
    void toProperties(utility::PropertyCollection& properties) const override;
    /// Writes 0x68 into bytes 0 and 3 and 0x16 into byte L + 6; nothing
    /// else. OutOfBoundsException (0x7001) when the frame holds fewer than
    /// L + 7 bytes; the frame is unchanged then.
    void initialize() override;
};

} // namespace ft12
} // namespace frame
} // namespace lumora

#endif
