#ifndef Lumora_Frame_Zebo_DescriptionStringItem_INCLUDED
#define Lumora_Frame_Zebo_DescriptionStringItem_INCLUDED

#include "frame/AbstractProtocolFrame.h"

#include <cstddef>
#include <cstdint>

namespace lumora {
namespace frame {
namespace zebo {

/// One description text: bytes 0-1 string length, bytes 2.. the text's bytes.
/// An item in a body is 2 + (bytes 0-1) bytes long.
/// The item does not know where it sits in a body: the body walk views the
/// rest of the body and cuts the view to the item's length (setSize). A
/// length byte that promises more than the bytes hold is not checked here.
/// Value type; one thread at a time.
class DescriptionStringItem : public AbstractProtocolFrame
{
public:
    /// Smallest item.
    static constexpr uint32_t MINIMUM_SIZE = 2;

    /// A view (attach true; the bytes must outlive the item) or copy of the
    /// bytes. BufferTooSmallException (0x7002) below 2 bytes.
    DescriptionStringItem(const uint8_t* data, std::size_t size, bool attach);
    ~DescriptionStringItem() override;

    /// "frame.protocol" "zebo", "frame.name" "DescriptionStringItem", then
    /// "string_length" and "description" (every byte from offset 2, as bytes); "---" for a field that cannot be read.
    /// Monitoring path.
    void toProperties(utility::PropertyCollection& properties) const override;

    /// Bytes 0-1, big-endian.
    uint16_t getStringLength() const;
    /// A view of the bytes from offset 2 to the end, no copy.
    Buffer getDescription() const;
};

} // namespace zebo
} // namespace frame
} // namespace lumora

#endif
