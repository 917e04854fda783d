/*
 * Describes the restart request and response variants as tables for the frame classes defined at
 * the end. They share one 4-bit APCI, so the response flag and restart type in byte 1 tell them
 * apart. The default writes of each layout set these two bits to match its class, and isResponse
 * reads the flag back to choose between the type 1 forms.
 */
#include "frame/knx/RestartFrames.h"

#include "frame/knx/ApduLayout.h"

namespace lumora {
namespace frame {
namespace knx {

namespace {

// Both fields are single bits of byte 1, which the default writes below change through the masks
// 0x20 and 0x01. A byte 1 of 0x21 gives response 1 and restart_type 1.
const std::vector<ApduField> restartHeader{
    // key, offset, bytes, shift, mask, kind
    {"response", 1, 1, 5, 0x01, ApduValue::uint8},
    {"restart_type", 1, 1, 0, 0x01, ApduValue::uint8},
};

// The erase_code field refers to this table by address, so it must live as long as the layout.
// Code 0 and codes above 7 have no entry.
const ApduEnumeration eraseCodes{"erase_code",
    {
        {"(1) Confirmed Restart", "1"},
        {"(2) Factory Reset", "2"},
        {"(3) Reset Individual Address", "3"},
        {"(4) Reset Application Programm", "4"},
        {"(5) Reset Parameter", "5"},
        {"(6) Reset Links", "6"},
        {"(7) Factory Reset without IA", "7"},
    }};

const ApduLayout restartType0{"RestartType0", 2, ApciForm::fourBit, 14, restartHeader,
    {{1, 0x20, 0x00}, {1, 0x01, 0x00}}};

// The defaults clear the response flag and set type 1. Erase code and channel number are not
// written, so initialize does not select an erase action.
const ApduLayout restartType1{"RestartType1", 4, ApciForm::fourBit, 14,
    joinFields(restartHeader,
        {
            {"erase_code", 2, 1, 0, 0xFF, ApduValue::uint8, &eraseCodes},
            {"channel_number", 3, 1, 0, 0xFF, ApduValue::uint8},
        }),
    {{1, 0x20, 0x00}, {1, 0x01, 0x01}}};

// Byte 2 means error code here but erase code in the request, so the response flag must be known
// before it is interpreted. Process time 0x01 0x2C reads as 300.
const ApduLayout restartType1Response{"RestartType1Response", 5, ApciForm::fourBit, 14,
    joinFields(restartHeader,
        {
            {"error_code", 2, 1, 0, 0xFF, ApduValue::uint8},
            {"process_time", 3, 2, 0, 0xFFFF, ApduValue::uint16},
        }),
    {{1, 0x20, 0x20}, {1, 0x01, 0x01}}};

} // namespace

LUMORA_KNX_APDU_FRAME(RestartType0, restartType0)
LUMORA_KNX_APDU_FRAME(RestartType1, restartType1)
LUMORA_KNX_APDU_FRAME(RestartType1Response, restartType1Response)

bool RestartType1::isResponse() const
{
    // Tests the same bit as the response field: 0xA1 gives true, 0x81 false.
    return (getByte(1) & 0x20) != 0;
}

} // namespace knx
} // namespace frame
} // namespace lumora
