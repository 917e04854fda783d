/*
 * Moves a run of raw bytes between a buffer and a vector, reporting the count so that a composite
 * can place the next field.
 */
#include "knx/GreedyFormatter.h"

namespace lumora {
namespace knx {

int GreedyFormatter::size() const
{
    return static_cast<int>(data.size());
}

bool GreedyFormatter::isValid() const
{
    return true;
}

int GreedyFormatter::read(const Buffer& buffer)
{
    uint32_t count = buffer.size();
    if (maxLength >= 0 && static_cast<uint32_t>(maxLength) < count)
        count = static_cast<uint32_t>(maxLength);
    if (count > 0)
    {
        const uint8_t* bytes = buffer.getRange(0, count);
        data.assign(bytes, bytes + count);
    }
    else
    {
        // Drops bytes kept from an earlier read, so an absent field reads as empty.
        data.clear();
    }
    // With maxLength 1 and four bytes left this is 1, leaving three to the next formatter.
    return static_cast<int>(count);
}

int GreedyFormatter::write(Buffer& buffer)
{
    if (!data.empty())
        buffer.setRange(0, data.data(), static_cast<uint32_t>(data.size()));
    return static_cast<int>(data.size());
}

} // namespace knx
} // namespace lumora
