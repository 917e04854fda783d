#include "frame/usb/UsbFieldCatalogue.h"

#include "frame/usb/FrameNameRegistry.h"

#include <iterator>

namespace lumora {
namespace frame {
namespace usb {

namespace {

// Each layout fills the 64-byte report (512 bits); in byte 1 the sequence
// number is the high nibble and the packet type the low nibble.
const FieldSpec REPORT[] = {
    {"report_id", "8"}, {"sequence_number", "4"}, {"packet_type", "4"}, {"data_length", "8"},
    {"report_body", "488"},
};
const FieldSpec REPORT_START[] = {
    {"report_id", "8"}, {"sequence_number", "4"}, {"packet_type", "4"}, {"data_length", "8"},
    {"protocol_version", "8"}, {"header_length", "8"}, {"body_length", "16"}, {"protocol_id", "8"},
    {"emiid", "8"}, {"manufacturer_code", "16"}, {"report_body", "424"},
};

// Index: usb registry id; row 0 stands for names outside the registry.
const FieldLayout LAYOUT_BY_ID[] = {
    {nullptr, 0},
    layoutOf(REPORT),       // 1 HIDReportFrame
    layoutOf(REPORT),       // 2 HIDReportFramePartial
    layoutOf(REPORT_START), // 3 HIDReportFrameStart
};
static_assert(std::size(LAYOUT_BY_ID) == 4, "one layout per usb registry id");

} // namespace

std::vector<std::string> getFieldNames(const std::string& frameName)
{
    return fieldNames(layoutByRegistryId<FrameNameRegistry>(LAYOUT_BY_ID, frameName));
}

void getFieldAttributes(const std::string& frameName, FieldAttributeMap& attributes)
{
    storeFieldAttributes(layoutByRegistryId<FrameNameRegistry>(LAYOUT_BY_ID, frameName), attributes);
}

} // namespace usb
} // namespace frame
} // namespace lumora
