#ifndef Lumora_KnxnetipFormats_Ipv4Address_INCLUDED
#define Lumora_KnxnetipFormats_Ipv4Address_INCLUDED

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace lumora {
namespace access {

/// An IPv4 address as four bytes in network order (byte 0 is the first
/// number of the dotted form). A plain value (default 0.0.0.0); no locks.
class Ipv4Address
{
public:
    Ipv4Address();
    /// The bytes of value, most significant first.
    explicit Ipv4Address(uint32_t value);
    /// The first four bytes; Poco::RangeException "Expected 4 bytes" for a null
    /// pointer or fewer than four.
    Ipv4Address(const uint8_t* data, std::size_t size);
    /// Dotted decimal text; Poco::SyntaxException when it is not four decimal
    /// parts of 0 to 255 (the address is then unchanged).
    explicit Ipv4Address(const std::string& text);

    void setValue(uint32_t value);
    /// Dotted decimal text, as the constructor; unchanged on an exception.
    void setText(const std::string& text);
    std::string toString() const;
    uint32_t toUInt32() const;
    /// The high nibble of byte 0 is 0xE (224.0.0.0 to 239.255.255.255).
    bool isMulticast() const;
    const uint8_t* data() const { return _bytes.data(); }

    bool operator==(const Ipv4Address& other) const { return _bytes == other._bytes; }
    bool operator!=(const Ipv4Address& other) const { return _bytes != other._bytes; }
    /// Unsigned byte-wise from byte 0 on.
    bool operator<(const Ipv4Address& other) const { return _bytes < other._bytes; }

private:
    std::array<uint8_t, 4> _bytes;
};

} // namespace access
} // namespace lumora

#endif
