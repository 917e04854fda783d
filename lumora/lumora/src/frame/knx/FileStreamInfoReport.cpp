#include "frame/knx/FileStreamInfoReport.h"

#include "frame/knx/ApciCode.h"
#include "frame/knx/ApduLayout.h"

namespace lumora {
namespace frame {
namespace knx {

namespace {

const ApduLayout fileStreamInfoReport{"FileStreamInfoReport", 3, ApciForm::tenBit, apci::A_FILE_STREAM_INFO_REPORT,
    {
        // key, offset, bytes, shift, mask, kind
        {"file_handle", 2, 1, 4, 0x0F, ApduValue::uint8},
        {"file_block_sequence_number", 2, 1, 0, 0x0F, ApduValue::uint8},
        {"file_block", 3, 0, 0, 0, ApduValue::rest},
    }};

} // namespace

LUMORA_KNX_APDU_FRAME(FileStreamInfoReport, fileStreamInfoReport)

} // namespace knx
} // namespace frame
} // namespace lumora
