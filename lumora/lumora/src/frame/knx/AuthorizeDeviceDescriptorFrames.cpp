#include "frame/knx/AuthorizeDeviceDescriptorFrames.h"

#include "frame/knx/ApciCode.h"
#include "frame/knx/ApduLayout.h"

namespace lumora {
namespace frame {
namespace knx {

namespace {

// key, offset, bytes, shift, mask, kind
const ApduField descriptorType{"descriptor_type", 1, 1, 0, 0x3F, ApduValue::uint8}; // 6 bits

// Byte 2 of the request is reserved and has no key.
const ApduLayout authorizeRequest{"AuthorizeRequest", 7, ApciForm::tenBit, apci::A_AUTHORIZE_REQUEST,
    {{"key", 3, 4, 0, 0xFFFFFFFF, ApduValue::uint32}}};

const ApduLayout authorizeResponse{"AuthorizeResponse", 3, ApciForm::tenBit, apci::A_AUTHORIZE_RESPONSE,
    {{"level", 2, 1, 0, 0xFF, ApduValue::uint8}}};

const ApduLayout deviceDescriptorRead{"DeviceDescriptorRead", 2, ApciForm::fourBit, 12, {descriptorType}};

const ApduLayout deviceDescriptorResponse{"DeviceDescriptorResponse", 2, ApciForm::fourBit, 13,
    {descriptorType, {"device_descriptor", 2, 0, 0, 0, ApduValue::rest}}};

} // namespace

LUMORA_KNX_APDU_FRAME(AuthorizeRequest, authorizeRequest)
LUMORA_KNX_APDU_FRAME(AuthorizeResponse, authorizeResponse)
LUMORA_KNX_APDU_FRAME(DeviceDescriptorRead, deviceDescriptorRead)
LUMORA_KNX_APDU_FRAME(DeviceDescriptorResponse, deviceDescriptorResponse)

} // namespace knx
} // namespace frame
} // namespace lumora
