#ifndef Lumora_Frame_Zebo_ZeboService_INCLUDED
#define Lumora_Frame_Zebo_ZeboService_INCLUDED

// ZEBO object-server frames.
//
// ZeboService        one service: main service 0xF0, sub service (the service
//                    code), start item, number of items, body of items
// ZeboServiceTCP     the same service behind a 10-byte TCP header
// DatapointDescriptionItem, DatapointValueItem, DescriptionStringItem,
// ServerItem, SetDatapointValueItem
//                    views over one item of a service body
//
// The classes only view bytes and describe them; the service names, the
// protocol checks and the item walk over a body are the frame description's
// (ZeboDescription.h). A service frame starts where a cEMI frame carries its
// message code, so object-server services reach a KNX interface as cEMI
// frames with message code 0xF0.

#include "frame/AbstractProtocolFrame.h"

#include <cstddef>
#include <cstdint>

namespace lumora {
namespace frame {
namespace zebo {

/// One object-server service (multi-byte fields big-endian):
/// byte 0 main service, byte 1 sub service, bytes 2-3 start item, bytes 4-5
/// number of items, bytes 6.. body. Value type; one thread at a time.
class ZeboService : public AbstractProtocolFrame
{
public:
    /// The main service code of every object-server service.
    static constexpr uint8_t MAIN_SERVICE = 0xF0;
    /// Bytes of the service header in front of the body.
    static constexpr uint32_t HEADER_SIZE = 6;

    /// A view (attach true; the bytes must outlive the frame) or copy of the
    /// bytes. BufferTooSmallException (0x7002) below 6 bytes.
    ZeboService(const uint8_t* data, std::size_t size, bool attach);
    ~ZeboService() override;

    /// "frame.protocol" "zebo", "frame.name" "ZeboService", then
    /// "main_service", "sub_service" (uint8), "start_item",
    /// "number_of_items" (uint16) and "data" (the body bytes); "---" for a
    /// field that cannot be read. Monitoring path.
    void toProperties(utility::PropertyCollection& properties) const override;
    /// Writes main service 0xF0 and sub service 0; nothing else.
    void initialize() override;

    uint8_t getMainService() const;
    uint8_t getSubService() const;
};

} // namespace zebo
} // namespace frame
} // namespace lumora

#endif
