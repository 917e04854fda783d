#ifndef Lumora_Frame_Zebo_DatapointDescriptionItem_INCLUDED
#define Lumora_Frame_Zebo_DatapointDescriptionItem_INCLUDED

#include "frame/AbstractProtocolFrame.h"

#include <cstddef>
#include <cstdint>

namespace lumora {
namespace frame {
namespace zebo {

/// The description of one datapoint: bytes 0-1 datapoint id, byte 2 value
/// type, byte 3 configuration flags, byte 4 datapoint type. An item in a
/// body is 5 bytes long.
/// The item does not know where it sits in a body: the body walk views the
/// rest of the body and cuts the view to the item's length (setSize). A
/// length byte that promises more than the bytes hold is not checked here.
/// Value type; one thread at a time.
class DatapointDescriptionItem : public AbstractProtocolFrame
{
public:
    /// Smallest item.
    static constexpr uint32_t MINIMUM_SIZE = 5;

    /// A view (attach true; the bytes must outlive the item) or copy of the
    /// bytes. BufferTooSmallException (0x7002) below 5 bytes.
    DatapointDescriptionItem(const uint8_t* data, std::size_t size, bool attach);
    ~DatapointDescriptionItem() override;

    /// "frame.protocol" "zebo", "frame.name" "DatapointDescriptionItem", then
    /// "id", "value_type", "config_flags" and "dpt"; "---" for a field that cannot be read.
    /// Monitoring path.
    void toProperties(utility::PropertyCollection& properties) const override;

    /// Byte 2.
    uint8_t getValueType() const;
    /// Byte 4.
    uint8_t getDpt() const;
};

} // namespace zebo
} // namespace frame
} // namespace lumora

#endif
