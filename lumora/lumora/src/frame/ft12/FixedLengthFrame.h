#ifndef Lumora_Frame_Ft12_FixedLengthFrame_INCLUDED
#define Lumora_Frame_Ft12_FixedLengthFrame_INCLUDED

#include "frame/AbstractProtocolFrame.h"

#include <cstddef>
#include <cstdint>

namespace lumora {
namespace frame {
namespace ft12 {

/// The fixed-length frame: byte 0 start 0x10, byte 1 control field, byte 2
/// checksum, byte 3 end 0x16. Bytes after offset 3 belong to no field.
/// Value type; one thread at a time (see Ft12Description.h).
class FixedLengthFrame : public AbstractProtocolFrame
{
public:
    /// A view (attach true; the bytes must outlive the frame) or copy of the
    /// bytes. BufferTooSmallException (0x7002) below 4 bytes.
    FixedLengthFrame(const uint8_t* data, std::size_t size, bool attach);
    ~FixedLengthFrame() override;

    /// "frame.protocol" "ft12", "frame.name" "FixedLengthFrame", then "start", "dir", "prm", "fcb", "fcv", "function_code", "checksum" and "end"
    /// (uint8); "---" for a field that cannot be read. Monitoring path.
    void toProperties(utility::PropertyCollection& properties) const override;
    /// Writes 0x10 into byte 0 and 0x16 into byte 3.
    void initialize() override;
};

} // namespace ft12
} // namespace frame
} // namespace lumora

#endif
