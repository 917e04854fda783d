#ifndef Lumora_KnxSecurity_CheckedByteReader_INCLUDED
#define Lumora_KnxSecurity_CheckedByteReader_INCLUDED

#include <cstdint>

namespace lumora {
namespace utility {

/// Reads the byte at index of an array of length bytes.
///
/// The frame readers pick single bytes out of received frames with it, so that
/// a frame shorter than its fields claim ends the parse with an exception
/// instead of a read past its end. The read is allowed exactly when
/// index < length; otherwise Poco::Exception "Buffer Overrun" (code 0) is
/// thrown and nothing is read (a length of 0 always throws).
/// No state; callable from any thread.
uint8_t checkedByteAt(const uint8_t* data, uint32_t length, uint32_t index);

} // namespace utility
} // namespace lumora

#endif
