#ifndef Lumora_Frame_FieldGuard_INCLUDED
#define Lumora_Frame_FieldGuard_INCLUDED

#include "frame/Buffer.h"
#include "utility/PropertyCollection.h"

#include <string>
#include <vector>

namespace lumora {
namespace frame {

/// The placeholder stored for a field that cannot be read.
extern const char* const UNREADABLE_FIELD;

/// Monitoring path: stores the value that read() returns under key, or the
/// text "---" when reading or storing it throws anything. Never throws on
/// the field's account, so that one unreadable field does not hide the others.
template <typename Read>
void describeField(utility::PropertyCollection& properties, const std::string& key, Read read)
{
    try
    {
        properties.setProperty(key, read());
    }
    catch (...)
    {
        properties.setProperty(key, std::string(UNREADABLE_FIELD));
    }
}

/// The data of a structure whose byte 0 gives its whole length: the bytes
/// from fixedLength up to that length. OutOfBoundsException (0x7001) when the
/// length byte is below fixedLength or runs past the buffer's size, so that a
/// length from the peer never reads outside the bytes.
std::vector<uint8_t> readStructureData(const Buffer& structure, uint32_t fixedLength);

} // namespace frame
} // namespace lumora

#endif
