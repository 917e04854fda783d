#ifndef Lumora_Knx_TupleFormatter_INCLUDED
#define Lumora_Knx_TupleFormatter_INCLUDED

#include "knx/AbstractFormatter.h"
#include "knx/BitField.h"

#include <array>
#include <cstddef>

namespace lumora {
namespace knx {

/// Unsigned fields of the given bit widths, packed most significant bit
/// first; size is the sum of the widths / 8.
template <unsigned... Widths>
class TupleFormatter : public AbstractFormatter
{
public:
    static constexpr std::size_t COUNT = sizeof...(Widths);
    static_assert(COUNT >= 1 && COUNT <= 10, "one to ten fields");

    int size() const override { return static_cast<int>(totalBits() / 8); }
    bool isValid() const override { return true; }
    int read(const Buffer& buffer) override
    {
        uint32_t bit = 0;
        for (std::size_t i = 0; i < COUNT; ++i)
        {
            fields[i] = readBits(buffer, bit / 8, bit % 8, WIDTHS[i]);
            bit += WIDTHS[i];
        }
        return size();
    }
    int write(Buffer& buffer) override
    {
        uint32_t bit = 0;
        for (std::size_t i = 0; i < COUNT; ++i)
        {
            writeBits(buffer, bit / 8, bit % 8, WIDTHS[i], fields[i]);
            bit += WIDTHS[i];
        }
        return size();
    }

    std::array<uint32_t, COUNT> fields{};

private:
    static constexpr std::array<unsigned, COUNT> WIDTHS{{Widths...}};
    static constexpr unsigned totalBits() { return (Widths + ...); }
};

/// Number of elements (4 bits) and start index (12 bits) of a property service.
using PropertyValue_Read_Tuple_Formatter = TupleFormatter<4, 12>;

} // namespace knx
} // namespace lumora

#endif

