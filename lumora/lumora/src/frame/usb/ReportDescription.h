#ifndef Lumora_Frame_Usb_ReportDescription_INCLUDED
#define Lumora_Frame_Usb_ReportDescription_INCLUDED

#include "frame/Buffer.h"
#include "utility/PropertyCollection.h"

namespace lumora {
namespace frame {
namespace usb {

/// Recognising and describing raw KNX USB HID reports for the frame
/// description. Stateless; any thread.

/// Whether the bytes are one report of a KNX USB transfer: exactly 64 bytes,
/// report id 1, sequence number 1 to 5, packet type 3 to 6 and data length
/// 1 to 61. Never throws.
bool isValidReport(const Buffer& bytes);

/// Describes the bytes as HIDReportFrameStart when their sequence number is
/// 1, otherwise as HIDReportFramePartial (the packet type does not decide).
/// BufferTooSmallException (0x7002) below 64 bytes.
void reportToProperties(utility::PropertyCollection& properties, const Buffer& bytes);

} // namespace usb
} // namespace frame
} // namespace lumora

#endif
