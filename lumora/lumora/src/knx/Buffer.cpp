/*
 * Gives formatters checked access to bytes owned elsewhere; reads and writes go through check, and
 * words are big-endian.
 */
#include "knx/Buffer.h"

#include <Poco/Exception.h>

#include <cstring>

namespace lumora {
namespace knx {

Buffer::Buffer() :
    _data(nullptr),
    _size(0)
{
}

// A null pointer or a zero size gives the same empty view, so the two members never disagree.
Buffer::Buffer(uint8_t* data, uint32_t size) :
    _data(size ? data : nullptr),
    _size(data ? size : 0)
{
}

Buffer::Buffer(std::vector<uint8_t>& bytes) :
    _data(bytes.empty() ? nullptr : bytes.data()),
    _size(static_cast<uint32_t>(bytes.size()))
{
}

void Buffer::check(uint32_t position) const
{
    if (_data == nullptr || position >= _size)
        throw Poco::Exception("Invalid Buffer");
}

uint8_t Buffer::getAt(uint32_t position) const
{
    check(position);
    return _data[position];
}

uint16_t Buffer::getWordAt(uint32_t position) const
{
    // Checking the second byte covers the first as well; bytes 0x12 0x34 give 0x1234.
    check(position + 1);
    return static_cast<uint16_t>((_data[position] << 8) | _data[position + 1]);
}

const uint8_t* Buffer::getRange(uint32_t position, uint32_t count) const
{
    // An empty range still needs a position inside the view, so position == size throws.
    if (count == 0)
    {
        check(position);
        return _data + position;
    }
    check(position + count - 1);
    return _data + position;
}

void Buffer::setAt(uint32_t position, uint8_t value)
{
    check(position);
    _data[position] = value;
}

void Buffer::setWordAt(uint32_t position, uint16_t value)
{
    // Checked before the first store, so a word that does not fit leaves no half-written value.
    check(position + 1);
    _data[position] = static_cast<uint8_t>(value >> 8);
    _data[position + 1] = static_cast<uint8_t>(value);
}

void Buffer::setRange(uint32_t position, const uint8_t* source, uint32_t count)
{
    if (source == nullptr || count == 0)
        return;
    check(position + count - 1);
    std::memcpy(_data + position, source, count);
}

Buffer Buffer::from(uint32_t position) const
{
    if (_data == nullptr || position >= _size)
        return Buffer();
    // The new view shares the same storage: writes through it change the original bytes.
    return Buffer(_data + position, _size - position);
}

} // namespace knx
} // namespace lumora
