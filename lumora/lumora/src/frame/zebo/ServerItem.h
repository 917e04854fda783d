#ifndef Lumora_Frame_Zebo_ServerItem_INCLUDED
#define Lumora_Frame_Zebo_ServerItem_INCLUDED

#include "frame/AbstractProtocolFrame.h"

#include <cstddef>
#include <cstdint>

namespace lumora {
namespace frame {
namespace zebo {

/// One server item: bytes 0-1 server item id, byte 2 data length, bytes 3..
/// data. An item in a body is 3 + (byte 2) bytes long.
/// The item does not know where it sits in a body: the body walk views the
/// rest of the body and cuts the view to the item's length (setSize). A
/// length byte that promises more than the bytes hold is not checked here.
/// Value type; one thread at a time.
class ServerItem : public AbstractProtocolFrame
{
public:
    /// Smallest item.
    static constexpr uint32_t MINIMUM_SIZE = 3;

    /// A view (attach true; the bytes must outlive the item) or copy of the
    /// bytes. BufferTooSmallException (0x7002) below 3 bytes.
    ServerItem(const uint8_t* data, std::size_t size, bool attach);
    ~ServerItem() override;

    /// "frame.protocol" "zebo", "frame.name" "ServerItem", then
    /// "id", "data_length" and "data" (every byte from offset 3); "---" for a field that cannot be read.
    /// Monitoring path.
    void toProperties(utility::PropertyCollection& properties) const override;

    /// Bytes 0-1, big-endian.
    uint16_t getId() const;
    /// Byte 2: the data length in bytes.
    uint8_t getDataLength() const;
};

} // namespace zebo
} // namespace frame
} // namespace lumora

#endif
