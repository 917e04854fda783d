#ifndef Lumora_Frame_FieldDescription_INCLUDED
#define Lumora_Frame_FieldDescription_INCLUDED

#include "frame/Buffer.h"
#include "utility/DescriptionWriter.h"
#include "utility/PropertyCollection.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace lumora {
namespace frame {

/// Helpers shared by the frame descriptions: the guarded field, the
/// unguarded description header and big-endian words. Stateless; any thread.

/// Text stored for a field that cannot be read ("---").
extern const char* const UNREADABLE_FIELD_TEXT;

/// Monitoring path: stores read() under key, or "---" when reading or
/// storing throws. Never throws itself.
template <typename Read>
void describeField(utility::PropertyCollection& properties, std::string_view key, Read read)
{
    try
    {
        utility::DescriptionWriter::setValue(properties, key, read());
    }
    catch (...)
    {
        try
        {
            utility::DescriptionWriter::setText(properties, key, UNREADABLE_FIELD_TEXT);
        }
        catch (...)
        {
            // Not even the placeholder could be written: the field stays
            // absent and the other fields are still described. Describing a
            // frame never fails the telegram it belongs to.
        }
    }
}

/// The unguarded start of every description: "frame.data" and "frame.size"
/// of all bytes, then "frame.protocol" and "frame.name".
void describeFrameHeader(utility::PropertyCollection& properties, const Buffer& frame,
    const char* protocol, const char* name);

/// Describes frame into a fresh collection and merges its values under
/// "<prefix>." without overwriting keys that exist. Exceptions of the
/// nested description pass to the caller (who guards the step).
void mergeNested(utility::PropertyCollection& properties, const std::string& prefix, const Buffer& frame);

/// Merges the values of nested under "<prefix>." without overwriting.
void mergeUnder(utility::PropertyCollection& properties, const std::string& prefix,
    const utility::PropertyCollection& nested);

/// Big-endian 16-bit value at offset; OutOfBoundsException past the end.
uint16_t readUInt16(const Buffer& buffer, uint32_t offset);
/// Big-endian value of length (1 to 4) bytes at offset; OutOfBoundsException past the end.
uint32_t readUInt32(const Buffer& buffer, uint32_t offset, uint32_t length = 4);
/// Writes value big-endian at offset; OutOfBoundsException past the end
/// (nothing is written then).
void writeUInt16(Buffer& buffer, uint32_t offset, uint16_t value);

} // namespace frame
} // namespace lumora

#endif
