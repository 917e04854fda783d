#include "frame/knx/ExtendedPropertyAddress.h"

namespace lumora {
namespace frame {
namespace knx {

std::vector<ApduField> extendedPropertyAddress(std::initializer_list<ApduField> tail)
{
    std::vector<ApduField> fields{
        // key, offset, bytes, shift, mask, kind
        {"interface_object_type", 2, 2, 0, 0xFFFF, ApduValue::uint16},
        {"object_instance", 4, 2, 4, 0x0FFF, ApduValue::uint16}, // byte 4 and the high nibble of byte 5
        {"property_id", 5, 2, 0, 0x0FFF, ApduValue::uint16},     // the low nibble of byte 5 and byte 6
    };
    fields.insert(fields.end(), tail.begin(), tail.end());
    return fields;
}

std::vector<ApduWrite> extendedPropertyAddressDefaults(std::initializer_list<ApduWrite> tail)
{
    std::vector<ApduWrite> writes{
        {4, 0xFF, 0x00}, // object instance bits 11-4
        {5, 0xF0, 0x10}, // object instance bits 3-0 = 0001
        {5, 0x0F, 0x00}, // property id bits 11-8
        {6, 0xFF, 0x01}, // property id bits 7-0
    };
    writes.insert(writes.end(), tail.begin(), tail.end());
    return writes;
}

} // namespace knx
} // namespace frame
} // namespace lumora
