#include "frame/knx/ShortApci.h"

#include <algorithm>
#include <iterator>

namespace lumora {
namespace frame {
namespace knx {

namespace {

/// An inclusive range of 10-bit APCI codes whose low bits carry data.
struct ShortApciRange
{
    uint16_t first;
    uint16_t last;
};

const ShortApciRange SHORT_APCI_RANGES[] = {
    {0x040, 0x07F}, // A_GroupValue_Response, 6 data bits
    {0x080, 0x0BF}, // A_GroupValue_Write, 6 data bits
    {0x180, 0x187}, // A_ADC_Read, channels 0 to 7 (3 bits)
    {0x1C0, 0x1C7}, // A_ADC_Response, channels 0 to 7 (3 bits)
    {0x200, 0x23F}, // A_Memory_Read, 6 bits number
    {0x240, 0x27F}, // A_Memory_Response, 6 bits number
    {0x280, 0x2BF}, // A_Memory_Write, 6 bits number
    {0x300, 0x33F}, // A_DeviceDescriptor_Read, 6 bits descriptor type
    {0x340, 0x37F}, // A_DeviceDescriptor_Response, 6 bits descriptor type
};

} // namespace

bool isShortApci(uint16_t apci)
{
    const uint16_t code = apci & 0x03FF; // 10 bits APCI
    return std::any_of(std::begin(SHORT_APCI_RANGES), std::end(SHORT_APCI_RANGES),
        [code](const ShortApciRange& range) { return code >= range.first && code <= range.last; });
}

} // namespace knx
} // namespace frame
} // namespace lumora
