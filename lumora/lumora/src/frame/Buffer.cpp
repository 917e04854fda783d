/*
 * Keeps the bytes under a frame either in _storage or as a bare pointer to bytes held elsewhere,
 * and reaches both through _data. When the buffer owns bytes, _data points into _storage, whose
 * length equals _capacity; _size marks the part in use and does not exceed _capacity. Offsets are
 * checked against _size, not _capacity. Growing, reassigning or taking the bytes can replace the
 * storage, after which pointers and views obtained earlier no longer hold.
 */
#include "frame/Buffer.h"

#include "frame/FrameException.h"
#include "utility/DescriptionWriter.h"
#include "utility/PropertyCollection.h"

#include <algorithm>
#include <cstring>

namespace lumora {
namespace frame {

void throwOutOfBounds()
{
    throw OutOfBoundsException();
}

Buffer::Buffer() :
    _data(nullptr),
    _size(0),
    _capacity(0),
    _owned(false)
{
}

Buffer::Buffer(uint32_t size) :
    Buffer()
{
    if (size == 0)
        return;
    _storage.assign(size, 0);
    _data = _storage.data();
    _size = size;
    _capacity = size;
    _owned = true;
}

// Bytes between size and capacity are zeroed but out of reach of the checked accessors until the
// size is raised: with size 4 and capacity 16, getByte(4) throws.
Buffer::Buffer(uint32_t size, uint32_t capacity) :
    Buffer()
{
    if (size > capacity)
        throwOutOfBounds();
    if (capacity == 0)
        return;
    _storage.assign(capacity, 0);
    _data = _storage.data();
    _size = size;
    _capacity = capacity;
    _owned = true;
}

Buffer::Buffer(const uint8_t* data, uint32_t size, bool attach) :
    Buffer()
{
    if (attach)
    {
        // The const is dropped so that one pointer type serves owned and viewed bytes. A view over
        // constant data must therefore only be read, because the setters would write to it.
        _data = const_cast<uint8_t*>(data);
        _size = size;
        _capacity = size;
        return;
    }
    if (size == 0)
        return;
    _storage.assign(data, data + size);
    _data = _storage.data();
    _size = size;
    _capacity = size;
    _owned = true;
}

Buffer::Buffer(const std::vector<uint8_t>& bytes) :
    Buffer(bytes.data(), static_cast<uint32_t>(bytes.size()), false)
{
}

Buffer::Buffer(const Buffer& other) :
    Buffer()
{
    if (other._owned)
    {
        _storage = other._storage;
        // The copy has to point at its own vector; taking other._data would tie it to the lifetime
        // of the other buffer.
        _data = _storage.data();
        _size = other._size;
        _capacity = other._capacity;
        _owned = true;
    }
    else
    {
        _data = other._data;
        _size = other._size;
        _capacity = other._capacity;
    }
}

Buffer& Buffer::operator=(const Buffer& other)
{
    assign(other);
    return *this;
}

Buffer::~Buffer() = default;

void Buffer::toProperties(utility::PropertyCollection& properties) const
{
    // Straight into the collection: no byte vector and dynamic value in between.
    utility::DescriptionWriter::setBytes(properties, "frame.data", _data, _data ? _size : 0);
    utility::DescriptionWriter::setNumber(properties, "frame.size", _size);
}

void Buffer::assign(const Buffer& other)
{
    if (this == &other)
        return;
    if (other._owned)
    {
        // Copies into the present bytes when the source's capacity fits. A view that is large
        // enough therefore stays a view, and the bytes behind it change.
        assign(other._data, other._size, other._capacity);
        return;
    }
    _storage.clear();
    _storage.shrink_to_fit();
    _data = other._data;
    _size = other._size;
    _capacity = other._capacity;
    _owned = false;
}

void Buffer::assign(const uint8_t* data, uint32_t size, uint32_t capacity)
{
    // Only grow: reserve() refuses a capacity below the current size, which
    // would make assigning a shorter frame to a longer one fail.
    if (capacity > _capacity)
        reserve(capacity);
    if (size > _capacity)
        throwOutOfBounds();
    // The size is set even for an empty source, whose data pointer may be null; the test below
    // keeps that pointer out of memmove.
    _size = size;
    if (size != 0)
        std::memmove(_data, data, size);
}

void Buffer::assign(const std::vector<uint8_t>& bytes)
{
    _storage = bytes;
    // An empty vector may return a non-null data(), so null is set explicitly to let isNull()
    // hold. The buffer still counts as owned.
    _data = _storage.empty() ? nullptr : _storage.data();
    _size = static_cast<uint32_t>(bytes.size());
    _capacity = _size;
    _owned = true;
}

void Buffer::setByte(uint32_t offset, uint8_t value)
{
    checkIndex(offset);
    _data[offset] = value;
}

void Buffer::setBits(uint32_t offset, uint8_t mask)
{
    checkIndex(offset);
    _data[offset] |= mask;
}

void Buffer::clearBits(uint32_t offset, uint8_t mask)
{
    checkIndex(offset);
    _data[offset] &= static_cast<uint8_t>(~mask);
}

// A range may end exactly at the size: with size 10, offset 4 and length 6 pass, and length 7
// throws. Offset 10 with length 0 passes too, whereas checkIndex(10) throws.
void Buffer::checkRange(uint32_t offset, uint32_t length) const
{
    // Compared without adding, so that huge offsets cannot wrap around.
    if (offset > _size || length > _size - offset)
        throwOutOfBounds();
}

uint8_t* Buffer::getPointer(uint32_t offset)
{
    checkIndex(offset);
    return _data + offset;
}

const uint8_t* Buffer::getPointer(uint32_t offset) const
{
    checkIndex(offset);
    return _data + offset;
}

uint8_t* Buffer::getPointer(uint32_t offset, uint32_t length)
{
    checkRange(offset, length);
    return _data + offset;
}

const uint8_t* Buffer::getPointer(uint32_t offset, uint32_t length) const
{
    checkRange(offset, length);
    return _data + offset;
}

// Gives 0 for an offset past the end instead of throwing, so callers that must refuse such an
// offset compare it with _size first.
uint32_t Buffer::getRemaining(uint32_t offset) const
{
    return offset >= _size ? 0 : _size - offset;
}

Buffer Buffer::getBuffer(uint32_t offset, uint32_t length) const
{
    checkRange(offset, length);
    // The null test avoids pointer arithmetic on an empty buffer, for which offset 0 and length 0
    // pass the range check.
    return Buffer(_data ? _data + offset : nullptr, length, true);
}

Buffer Buffer::getBuffer(uint32_t offset) const
{
    if (offset > _size)
        throwOutOfBounds();
    return getBuffer(offset, getRemaining(offset));
}

std::vector<uint8_t> Buffer::getVector() const
{
    return _data ? std::vector<uint8_t>(_data, _data + _size) : std::vector<uint8_t>();
}

std::vector<uint8_t> Buffer::getVector(uint32_t offset) const
{
    if (offset > _size)
        throwOutOfBounds();
    return getVector(offset, getRemaining(offset));
}

std::vector<uint8_t> Buffer::getVector(uint32_t offset, uint32_t length) const
{
    checkRange(offset, length);
    if (length == 0)
        return std::vector<uint8_t>();
    return std::vector<uint8_t>(_data + offset, _data + offset + length);
}

std::string Buffer::getString(uint32_t offset, uint32_t length) const
{
    checkRange(offset, length);
    if (length == 0)
        return std::string();
    const char* first = reinterpret_cast<const char*>(_data + offset);
    // strnlen stops at length, so the bytes need no terminating zero.
    return std::string(first, strnlen(first, length));
}

// Moves only the end mark and clears nothing: shrinking from 8 to 5 and going back to 8 shows the
// old last three bytes again.
void Buffer::setSize(uint32_t size)
{
    if (size > _capacity)
        throwOutOfBounds();
    _size = size;
}

void Buffer::reserve(uint32_t capacity)
{
    if (capacity < _size)
        throwOutOfBounds();
    if (capacity <= _capacity)
        return;
    // The new block is filled before the swap, so a failed allocation leaves the buffer as it was
    // and the old bytes are still there to copy.
    std::vector<uint8_t> storage(capacity, 0);
    // Copies _capacity bytes rather than _size, so that bytes beyond the current size also survive
    // the move.
    if (_data && _capacity != 0)
        std::memcpy(storage.data(), _data, _capacity);
    _storage.swap(storage);
    _data = _storage.data();
    _capacity = capacity;
    _owned = true;
}

void Buffer::setBuffer(uint32_t offset, uint32_t length, const Buffer& source)
{
    // A longer source is accepted and only its first length bytes are used.
    if (source.size() < length)
        throw BufferTooSmallException();
    // Refused before anything changes: growing first would leave the frame
    // longer by zero bytes although the write failed.
    if (offset > _size)
        throwOutOfBounds();
    const uint32_t remaining = getRemaining(offset);
    if (remaining < length)
    {
        // Only the part past the end adds to the size: with size 10, offset 8 and length 5, 2
        // bytes remain and the new size is 13. The sum is 64-bit so that it cannot wrap before the
        // limit test.
        const uint64_t newSize = static_cast<uint64_t>(_size) + (length - remaining);
        if (newSize > UINT32_MAX)
            throwOutOfBounds();
        reserve(static_cast<uint32_t>(newSize));
        if (newSize > _capacity)
            throwOutOfBounds();
        _size = static_cast<uint32_t>(newSize);
    }
    if (length == 0)
        return;
    uint8_t* target = getPointer(offset, length);
    std::memmove(target, source.getData(), length);
}

void Buffer::setBuffer(uint32_t offset, const Buffer& source)
{
    setBuffer(offset, source.size(), source);
}

void Buffer::setBuffer(uint32_t offset, uint32_t length, const std::vector<uint8_t>& source)
{
    // An empty vector changes nothing, whatever the length; the Buffer overload throws
    // BufferTooSmallException for an empty source with a nonzero length.
    if (source.empty())
        return;
    setBuffer(offset, length, Buffer(source.data(), static_cast<uint32_t>(source.size()), true));
}

std::vector<uint8_t> Buffer::takeVector()
{
    std::vector<uint8_t> bytes;
    // The storage can be handed over without copying only if it holds exactly the bytes in use.
    // Spare capacity would show up as extra bytes, and a view has no storage to give, so both are
    // copied.
    if (_owned && _size == _capacity)
        bytes.swap(_storage);
    else
        bytes = getVector();
    _storage.clear();
    _storage.shrink_to_fit();
    _data = nullptr;
    _size = 0;
    _capacity = 0;
    _owned = false;
    return bytes;
}

} // namespace frame
} // namespace lumora
