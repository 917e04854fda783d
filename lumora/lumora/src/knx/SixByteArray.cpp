/*
 * Holds a fixed six-byte value that can be built from raw bytes, compared and counted upwards.
 * Both converting constructors check the length before copying, so a value never holds partial
 * input.
 */
#include "knx/SixByteArray.h"

#include <Poco/Exception.h>

#include <algorithm>

namespace lumora {
namespace knx {

namespace {

const char* const EXPECTED_SIX = "Expected 6 bytes";

} // namespace

SixByteArray::SixByteArray() :
    _bytes{}
{
}

SixByteArray::SixByteArray(const std::vector<uint8_t>& bytes) :
    _bytes{}
{
    if (bytes.size() != _bytes.size())
        throw Poco::RangeException(EXPECTED_SIX);
    std::copy(bytes.begin(), bytes.end(), _bytes.begin());
}

SixByteArray::SixByteArray(const uint8_t* data, std::size_t size) :
    _bytes{}
{
    // Unlike the vector constructor, this accepts a longer input and ignores the bytes after the
    // sixth.
    if (data == nullptr || size < _bytes.size())
        throw Poco::RangeException(EXPECTED_SIX);
    std::copy(data, data + _bytes.size(), _bytes.begin());
}

SixByteArray::~SixByteArray() = default;

std::vector<uint8_t> SixByteArray::toVector() const
{
    return std::vector<uint8_t>(_bytes.begin(), _bytes.end());
}

SixByteArray& SixByteArray::operator++()
{
    for (auto it = _bytes.rbegin(); it != _bytes.rend(); ++it)
    {
        // A byte that wraps to 0 carries into the one before it: 00 00 00 00 01 FF becomes 00 00
        // 00 00 02 00.
        if (++*it != 0)
            break; // no carry
    }
    return *this;
}

bool SixByteArray::operator<(const SixByteArray& other) const
{
    return _bytes < other._bytes;
}

bool SixByteArray::operator==(const SixByteArray& other) const
{
    return _bytes == other._bytes;
}

} // namespace knx
} // namespace lumora
