#ifndef Lumora_Frame_Zebo_SetDatapointValueItem_INCLUDED
#define Lumora_Frame_Zebo_SetDatapointValueItem_INCLUDED

#include "frame/AbstractProtocolFrame.h"

#include <cstddef>
#include <cstdint>

namespace lumora {
namespace frame {
namespace zebo {

/// One datapoint value to be set: bytes 0-1 datapoint id, byte 2 command,
/// byte 3 value length, bytes 4.. value. An item in a body is 4 + (byte 3)
/// bytes long.
/// The item does not know where it sits in a body: the body walk views the
/// rest of the body and cuts the view to the item's length (setSize). A
/// length byte that promises more than the bytes hold is not checked here.
/// Value type; one thread at a time.
class SetDatapointValueItem : public AbstractProtocolFrame
{
public:
    /// Smallest item.
    static constexpr uint32_t MINIMUM_SIZE = 4;

    /// A view (attach true; the bytes must outlive the item) or copy of the
    /// bytes. BufferTooSmallException (0x7002) below 4 bytes.
    SetDatapointValueItem(const uint8_t* data, std::size_t size, bool attach);
    ~SetDatapointValueItem() override;

    /// "frame.protocol" "zebo", "frame.name" "SetDatapointValueItem", then
    /// "id", "command", "length" and "value" (every byte from offset 4); "---" for a field that cannot be read.
    /// Monitoring path.
    void toProperties(utility::PropertyCollection& properties) const override;

    /// Byte 2.
    uint8_t getCommand() const;
    /// Byte 3: the value length in bytes.
    uint8_t getLength() const;
};

} // namespace zebo
} // namespace frame
} // namespace lumora

#endif
