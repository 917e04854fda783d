#ifndef Lumora_Knx_SixByteArray_INCLUDED
#define Lumora_Knx_SixByteArray_INCLUDED

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace lumora {
namespace knx {

/// Six bytes in transmission order: a KNX serial number or a MAC address.
/// Byte 0 is the most significant for comparison and counting. A plain value
/// (default: all zero); no locks.
class SixByteArray
{
public:
    SixByteArray();
    /// Poco::RangeException "Expected 6 bytes" unless exactly six bytes.
    explicit SixByteArray(const std::vector<uint8_t>& bytes);
    /// The first six bytes; Poco::RangeException "Expected 6 bytes" for a null
    /// pointer or fewer than six.
    SixByteArray(const uint8_t* data, std::size_t size);
    SixByteArray(const SixByteArray& other) = default;
    SixByteArray& operator=(const SixByteArray& other) = default;
    virtual ~SixByteArray();

    std::vector<uint8_t> toVector() const;
    /// Adds one to the 48-bit big-endian number; all 0xFF wraps to all 0.
    SixByteArray& operator++();
    /// Unsigned byte-wise comparison from byte 0 on.
    bool operator<(const SixByteArray& other) const;
    bool operator==(const SixByteArray& other) const;
    bool operator!=(const SixByteArray& other) const { return !(*this == other); }

    const uint8_t* data() const { return _bytes.data(); }

private:
    std::array<uint8_t, 6> _bytes;
};

} // namespace knx
} // namespace lumora

#endif
