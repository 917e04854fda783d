#ifndef Lumora_Frame_Ft12_Ft12Description_INCLUDED
#define Lumora_Frame_Ft12_Ft12Description_INCLUDED

// FT1.2 frames (read and described, never sent by this system).
//
// AckFrame             the single acknowledgement character 0xE5
// FixedLengthFrame     10 C C 16: start, control field, checksum, end
// VariableLengthFrame  68 L L 68 C data(L) checksum 16
//
// The frame classes view the caller's bytes; no checksum or length is
// compared once a frame object exists. The functions below pick the class
// by the bytes' shape. Stateless; any thread.

#include "frame/Buffer.h"
#include "utility/PropertyCollection.h"

#include <cstdint>

namespace lumora {
namespace frame {
namespace ft12 {

const uint8_t ACK_CHARACTER = 0xE5;
const uint8_t FIXED_START = 0x10;
const uint8_t VARIABLE_START = 0x68;
const uint8_t END_CHARACTER = 0x16;

/// 0xE5 for exactly one byte 0xE5; 0x10 for exactly four bytes 10 .. .. 16;
/// 0x68 for seven or more bytes starting 0x68 and ending 0x16; 0 otherwise.
uint8_t detectFrameType(const Buffer& bytes);
/// Whether detectFrameType finds a frame.
bool isFt12Frame(const Buffer& bytes);
/// Describes the bytes as the frame class of their type through views of
/// them; writes nothing when they are no FT1.2 frame.
void describeFt12Frame(utility::PropertyCollection& properties, const Buffer& bytes);

/// Guarded "dir", "prm", "fcb", "fcv" (bits 7-4) and "function_code" (bits
/// 3-0) of the control field at offset; used by the frame classes.
void describeControlField(utility::PropertyCollection& properties, const Buffer& frame, uint32_t offset);

} // namespace ft12
} // namespace frame
} // namespace lumora

#endif
