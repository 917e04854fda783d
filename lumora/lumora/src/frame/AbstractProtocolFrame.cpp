/*
 * Passes construction and description on to Buffer and gives derived frames neutral defaults for
 * checking and initializing. The work done here is resizeRegion, which shifts the bytes behind a
 * variable-length field and adjusts the size. It stays within the present capacity and never
 * reallocates, so pointers into the frame keep their target.
 */
#include "frame/AbstractProtocolFrame.h"

#include <cstring>

namespace lumora {
namespace frame {

AbstractProtocolFrame::AbstractProtocolFrame(uint32_t size) :
    Buffer(size)
{
}

AbstractProtocolFrame::AbstractProtocolFrame(uint32_t size, uint32_t capacity) :
    Buffer(size, capacity)
{
}

AbstractProtocolFrame::AbstractProtocolFrame(const uint8_t* data, uint32_t size, bool attach) :
    Buffer(data, size, attach)
{
}

AbstractProtocolFrame::AbstractProtocolFrame(const std::vector<uint8_t>& bytes) :
    Buffer(bytes)
{
}

AbstractProtocolFrame::~AbstractProtocolFrame() = default;

void AbstractProtocolFrame::toProperties(utility::PropertyCollection& properties) const
{
    Buffer::toProperties(properties);
}

bool AbstractProtocolFrame::isValid() const
{
    return true;
}

void AbstractProtocolFrame::initialize()
{
}

bool AbstractProtocolFrame::resizeRegion(uint32_t offset, uint32_t oldLength, uint32_t newLength)
{
    // Equal lengths return before the range check, so a bad offset goes unreported in that case.
    if (newLength == oldLength)
        return false;
    const uint32_t oldSize = size();
    if (offset > oldSize || oldLength > oldSize - offset)
        throwOutOfBounds();
    const uint32_t tail = oldSize - offset - oldLength;
    if (newLength > oldLength)
    {
        const uint64_t grown = static_cast<uint64_t>(oldSize) + (newLength - oldLength);
        if (grown > capacity())
            throwOutOfBounds();
        setSize(static_cast<uint32_t>(grown));
        // With size 10, offset 4 and a field growing from 2 to 5 bytes, the size becomes 13 and
        // the 4 tail bytes move from 6 to 9; the ranges may overlap, hence memmove.
        std::memmove(getData() + offset + newLength, getData() + offset + oldLength, tail);
    }
    else
    {
        std::memmove(getData() + offset + newLength, getData() + offset + oldLength, tail);
        setSize(oldSize - (oldLength - newLength));
    }
    return true;
}

} // namespace frame
} // namespace lumora
