#ifndef Lumora_Frame_Zebo_ZeboDescription_INCLUDED
#define Lumora_Frame_Zebo_ZeboDescription_INCLUDED

#include "frame/Buffer.h"
#include "utility/PropertyCollection.h"

#include <cstdint>
#include <vector>

namespace lumora {
namespace frame {
namespace zebo {

class ZeboService;
class ZeboServiceTCP;

/// Describing object-server frames for the bus monitor.
///
/// A service frame describes its header (serviceToProperties); the decoded
/// field view then asks for its body with the header values
/// (serviceBodyToProperties), which walks the body item by item: each item
/// is viewed over the rest of the body, cut to its own length, described
/// into a fresh collection with its enumeration texts, and merged under the
/// group prefix "<i>_item" or "<i>_dp" (labelled "<i+1>. Item" or
/// "<i+1>. Datapoint"). The walk trusts the item count and length bytes: a
/// body shorter than announced ends with the frame exception, keeping the
/// counter and the groups completed before. Stateless; any thread; only the
/// given collection is written.

/// The frame's own description, then "frame.name" = the service name of its
/// sub service. Exceptions of the frame pass to the caller.
void serviceToProperties(utility::PropertyCollection& out, const ZeboService& frame);

/// The TCP frame's own description, then the carried service's fields
/// merged without overwriting (the TCP frame's "frame.data", "frame.size"
/// and "data" stay), "frame.name" = the service name and "frame.protocol"
/// "zebo.tcp". BufferTooSmallException (0x7002) when fewer than 6 bytes
/// follow the TCP header, after the TCP frame's own keys are written.
void serviceTcpToProperties(utility::PropertyCollection& out, const ZeboServiceTCP& frame);

/// Describes the body of a service by its code: server items (2, 194; 129
/// with items), set-datapoint-value items (6), datapoint descriptions (131),
/// description strings (132), datapoint values (133, 193), parameter bytes
/// (135), the filter byte (5) or the error code (130, 134; 129 and 131 to
/// 135 without items); nothing for other codes. OutOfBoundsException (0x7001)
/// or BufferTooSmallException (0x7002) when the body holds less than it
/// announces.
void serviceBodyToProperties(utility::PropertyCollection& out, uint8_t service, uint16_t startItem,
    uint16_t numberOfItems, const std::vector<uint8_t>& body);

// The body describers of serviceBodyToProperties, each over a buffer that
// holds the body bytes.
void describeServerItems(utility::PropertyCollection& out, const Buffer& body, uint16_t count);
void describeDatapointDescriptions(utility::PropertyCollection& out, const Buffer& body, uint16_t count);
/// The group "id" is the datapoint number startItem + i (wrapping after 65535).
void describeDescriptionStrings(utility::PropertyCollection& out, const Buffer& body, uint16_t startItem,
    uint16_t count);
void describeDatapointValues(utility::PropertyCollection& out, const Buffer& body, uint16_t count);
void describeSetDatapointValues(utility::PropertyCollection& out, const Buffer& body, uint16_t count);
/// "#_byte" and one "<i>_byte" per byte; startItem is not used.
void describeParameterBytes(utility::PropertyCollection& out, const Buffer& body, uint16_t startItem,
    uint16_t count);
/// "filter" (uint32) and "filter:description" from body byte 0.
void describeFilter(utility::PropertyCollection& out, const Buffer& body);
/// "error_code" (uint32) and "error_code:description" from body byte 0.
void describeErrorCode(utility::PropertyCollection& out, const Buffer& body);

} // namespace zebo
} // namespace frame
} // namespace lumora

#endif
