#ifndef Lumora_Frame_Knx_CemiFrame_INCLUDED
#define Lumora_Frame_Knx_CemiFrame_INCLUDED

#include "frame/Buffer.h"

#include <cstdint>

namespace lumora {
namespace utility {
class PropertyCollection;
}

namespace frame {
namespace knx {

/// Entry points for one complete cEMI message (byte 0 = message code). The
/// frame class is chosen by the message code and built as a temporary view
/// of the caller's bytes, which must stay alive and unchanged for the call:
///
///   0x10 0x2B 0x2D 0x2F   Busmonitor          0x11 0x29 0x2E   LPDU
///   0x41 0x4A 0x89 0x94   Transport           0xF0             M_Reset.ind / object server
///   0xF5 0xFB             GenericMPropWithoutData/WithData, or GenericMPropNegative
///   0xF6 0xF7             GenericMPropWithData  0xFC           GenericMPropWithoutData
///   0xF8 0xF9             MFuncPropReq          0xFA           MFuncPropCon
///
/// Stateless; callable from any thread.

/// Whether a frame class accepts the bytes (management frames: by length).
/// OutOfBoundsException for an empty buffer; nothing else is thrown.
bool isValidCemiFrame(const Buffer& frame);

/// Describes the message into properties (existing keys are overwritten) and
/// last sets "frame.protocol": "zebo" for an 0xF0 frame of more than one byte,
/// else "knx". An empty buffer (OutOfBoundsException), a management frame
/// below its class minimum (BufferTooSmallException) and what a frame class
/// lets out pass to the caller.
void cemiToProperties(utility::PropertyCollection& properties, const Buffer& frame);

/// Describes a property-service management frame (0xF5, 0xF6, 0xF7, 0xFB,
/// 0xFC) by the message code the caller has read; a confirmation without
/// elements is described as GenericMPropNegative.
void mPropToProperties(utility::PropertyCollection& properties, const Buffer& frame, uint8_t messageCode);

} // namespace knx
} // namespace frame
} // namespace lumora

#endif
