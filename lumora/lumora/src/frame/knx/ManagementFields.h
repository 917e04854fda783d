#ifndef Lumora_Frame_Knx_ManagementFields_INCLUDED
#define Lumora_Frame_Knx_ManagementFields_INCLUDED

#include "frame/Buffer.h"
#include "utility/PropertyCollection.h"

#include <string>

namespace lumora {
namespace frame {
namespace knx {

/// Field layout shared by the cEMI local-device-management frames
/// (GenericMProp*, MFuncProp*). Byte 0 message code, 1-2 interface object
/// type, 3 object instance, 4 property id; the property services add byte 5
/// bits 7-4 number of elements and a 12-bit start index (byte 5 bits 3-0,
/// byte 6).
namespace management {

/// Minimum lengths of the classes (their byte constructors refuse less).
const uint32_t PROPERTY_MINIMUM = 7;
const uint32_t NEGATIVE_MINIMUM = 8;
const uint32_t FUNCTION_REQUEST_MINIMUM = 5;
const uint32_t FUNCTION_CONFIRM_MINIMUM = 6;

/// BufferTooSmallException when frame holds fewer than minimum bytes.
void checkMinimum(const Buffer& frame, uint32_t minimum);

/// "frame.data", "frame.size", "frame.protocol" and "frame.name".
void describeFrameKeys(utility::PropertyCollection& properties, const Buffer& frame, const std::string& name);
/// "message_code", "interface_object_type", "object_instance", "property_id", each guarded.
void describeObjectFields(utility::PropertyCollection& properties, const Buffer& frame);
/// "nr_of_elem" and "start_index", each guarded.
void describeElementFields(utility::PropertyCollection& properties, const Buffer& frame);
/// "data": the bytes from offset to the end (empty when the frame ends there).
void describeData(utility::PropertyCollection& properties, const Buffer& frame, uint32_t offset);

/// Bits 7-4 of byte 5.
uint8_t getNumberOfElements(const Buffer& frame);
/// Message code 0, object instance 1, one element from start index 1.
void initializeProperty(Buffer& frame);
/// Message code 0, object instance 1.
void initializeFunction(Buffer& frame);

} // namespace management
} // namespace knx
} // namespace frame
} // namespace lumora

#endif
