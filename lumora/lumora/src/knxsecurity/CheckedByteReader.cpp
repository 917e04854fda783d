#include "knxsecurity/CheckedByteReader.h"

#include "knxsecurity/KnxSecurityException.h"

#include <Poco/Exception.h>

namespace lumora {
namespace utility {

uint8_t checkedByteAt(const uint8_t* data, uint32_t length, uint32_t index)
{
    // Compare the index itself, never index + something, so that no value wraps.
    if (index >= length || data == nullptr)
        throw knxsecurity::KnxSecurityException("Buffer Overrun", 0);
    return data[index];
}

} // namespace utility
} // namespace lumora
