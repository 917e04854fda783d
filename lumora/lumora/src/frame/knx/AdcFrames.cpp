#include "frame/knx/AdcFrames.h"

#include "frame/knx/ApduLayout.h"

namespace lumora {
namespace frame {
namespace knx {

namespace {

// Channel 1 measures the bus voltage and channel 4 identifies the PEI type.
const ApduEnumeration channelNumbers{"channel_nr",
    {{"0", "0"}, {"1 (Bus-Voltage)", "1"}, {"2", "2"}, {"3", "3"}, {"4 (PEI-Type)", "4"}, {"5", "5"}, {"6", "6"},
        {"7", "7"}}};

const std::vector<ApduField> adcHeader{
    // key, offset, bytes, shift, mask, kind, enumeration
    {"channel_nr", 1, 1, 0, 0x3F, ApduValue::uint8, &channelNumbers}, // 6 bits
    {"read_count", 2, 1, 0, 0xFF, ApduValue::uint8},
};

const ApduLayout adcRead{"ADCRead", 3, ApciForm::fourBit, 6, adcHeader};

const ApduLayout adcResponse{"ADCResponse", 5, ApciForm::fourBit, 7,
    joinFields(adcHeader, {{"sum", 3, 2, 0, 0xFFFF, ApduValue::uint16}})};

} // namespace

LUMORA_KNX_APDU_FRAME(ADCRead, adcRead)
LUMORA_KNX_APDU_FRAME(ADCResponse, adcResponse)

} // namespace knx
} // namespace frame
} // namespace lumora
