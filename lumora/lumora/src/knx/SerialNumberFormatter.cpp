/*
 * Copies six bytes unchanged between a buffer and the value, always reporting a length of six.
 */
#include "knx/SerialNumberFormatter.h"

namespace lumora {
namespace knx {

namespace {

const uint32_t SIX = 6;

} // namespace

int SerialNumberFormatter::size() const
{
    return SIX;
}

bool SerialNumberFormatter::isValid() const
{
    return true;
}

void SerialNumberFormatter::reset()
{
    value = SixByteArray();
}

int SerialNumberFormatter::read(const Buffer& buffer)
{
    value = SixByteArray(buffer.getRange(0, SIX), SIX);
    return SIX;
}

int SerialNumberFormatter::write(Buffer& buffer)
{
    // Index 5 is the last one the copy needs, so the check precedes any write.
    buffer.check(SIX - 1);
    buffer.setRange(0, value.data(), SIX);
    return SIX;
}

} // namespace knx
} // namespace lumora
