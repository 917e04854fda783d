#ifndef Lumora_Frame_Knx_FileStreamInfoReport_INCLUDED
#define Lumora_Frame_Knx_FileStreamInfoReport_INCLUDED

// The file stream information report, 10-bit APCI 0x3F0: one block of a file
// stream. Byte 2 holds the file handle (bits 7-4, "file_handle") and the
// block sequence number (bits 3-0, "file_block_sequence_number"), both
// shifted down to 0-15; the block follows from byte 3 to the end
// ("file_block", empty for a 3-byte report, never interpreted).

#include "frame/AbstractProtocolFrame.h"

#include <cstddef>
#include <cstdint>

namespace lumora {
namespace frame {
namespace knx {

/// A_FileStream_InfoReport (APCI 0x3F0); at least 3 bytes.
///
/// The constructor views (attach true) or copies the bytes and throws
/// BufferTooSmallException (0x7002) below 3 bytes; initialize writes only the
/// APCI (handle, sequence number and block keep their bytes;
/// OutOfBoundsException on a shortened frame, earlier writes stay);
/// toProperties describes "file_handle", "file_block_sequence_number" and
/// "file_block", "---" for one that cannot be read. One thread at a time.
class FileStreamInfoReport : public AbstractProtocolFrame
{
public:
    FileStreamInfoReport(const uint8_t* data, size_t size, bool attach);
    void toProperties(utility::PropertyCollection& properties) const override;
    void initialize() override;
};

} // namespace knx
} // namespace frame
} // namespace lumora

#endif
