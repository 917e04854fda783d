#ifndef Lumora_Frame_Buffer_INCLUDED
#define Lumora_Frame_Buffer_INCLUDED

#include <cstdint>
#include <string>
#include <vector>

namespace lumora {
namespace utility {
class PropertyCollection;
}

namespace frame {

/// Throws OutOfBoundsException; kept out of line so that the checks stay small.
[[noreturn]] void throwOutOfBounds();

/// The bytes at the root of every protocol frame.
///
/// A buffer is empty, owns its bytes, or views bytes that belong to somebody
/// else (a receive buffer, a packet, a region of another frame). Writing
/// through a view changes the viewed bytes; whoever creates a view keeps those
/// bytes alive and unmoved while it is used. Every accessor checks its offset
/// against the size and throws OutOfBoundsException (0x7001); a source shorter
/// than the bytes to copy throws BufferTooSmallException (0x7002).
/// Not thread-safe: one thread at a time.
class Buffer
{
public:
    /// Empty: no data, size and capacity 0.
    Buffer();
    /// Owned, size zero bytes (0 gives an empty buffer).
    explicit Buffer(uint32_t size);
    /// Owned storage of capacity zero bytes, of which size are in use.
    Buffer(uint32_t size, uint32_t capacity);
    /// attach true: a view of the caller's bytes; false: an owned copy.
    Buffer(const uint8_t* data, uint32_t size, bool attach);
    explicit Buffer(const std::vector<uint8_t>& bytes);
    /// An owned source is copied; a view source gives a view of the same bytes.
    Buffer(const Buffer& other);
    Buffer& operator=(const Buffer& other);
    virtual ~Buffer();

    /// Writes "frame.data" (all bytes) and "frame.size" (uint32_t).
    virtual void toProperties(utility::PropertyCollection& properties) const;

    void assign(const Buffer& other);
    void assign(const uint8_t* data, uint32_t size, uint32_t capacity);
    void assign(const std::vector<uint8_t>& bytes);

    uint8_t getByte(uint32_t offset) const
    {
        checkIndex(offset);
        return _data[offset];
    }
    void setByte(uint32_t offset, uint8_t value);
    void setBits(uint32_t offset, uint8_t mask);
    void clearBits(uint32_t offset, uint8_t mask);
    uint8_t* getPointer(uint32_t offset);
    const uint8_t* getPointer(uint32_t offset) const;
    uint8_t* getPointer(uint32_t offset, uint32_t length);
    const uint8_t* getPointer(uint32_t offset, uint32_t length) const;
    uint32_t getRemaining(uint32_t offset) const;
    /// A view of length bytes at offset.
    Buffer getBuffer(uint32_t offset, uint32_t length) const;
    /// A view of the bytes from offset to the end (empty at offset == size).
    Buffer getBuffer(uint32_t offset) const;
    std::vector<uint8_t> getVector() const;
    std::vector<uint8_t> getVector(uint32_t offset) const;
    std::vector<uint8_t> getVector(uint32_t offset, uint32_t length) const;
    /// The bytes as characters, cut before the first zero byte.
    std::string getString(uint32_t offset, uint32_t length) const;

    const uint8_t* getData() const { return _data; }
    uint8_t* getData() { return _data; }
    uint32_t size() const { return _size; }
    uint32_t capacity() const { return _capacity; }
    bool isOwned() const { return _owned; }
    bool isNull() const { return _data == nullptr && _size == 0 && _capacity == 0; }

    void setSize(uint32_t size);
    /// Grows to owned storage of exactly capacity bytes when larger than now;
    /// a view becomes an owned copy and stops writing through.
    void reserve(uint32_t capacity);
    /// Copies length bytes of source to offset, growing the size when the
    /// range runs past the end (offset == size appends). An offset beyond the
    /// size throws OutOfBoundsException and leaves the buffer unchanged.
    void setBuffer(uint32_t offset, uint32_t length, const Buffer& source);
    void setBuffer(uint32_t offset, const Buffer& source);
    void setBuffer(uint32_t offset, uint32_t length, const std::vector<uint8_t>& source);
    /// Hands out the bytes and leaves the buffer empty.
    std::vector<uint8_t> takeVector();

private:
    void checkIndex(uint32_t offset) const;
    void checkRange(uint32_t offset, uint32_t length) const;

    uint8_t* _data;
    std::vector<uint8_t> _storage;
    uint32_t _size;
    uint32_t _capacity;
    bool _owned;
};

// inlines

inline void Buffer::checkIndex(uint32_t offset) const
{
    if (offset >= _size)
        throwOutOfBounds();
}

} // namespace frame
} // namespace lumora

#endif
