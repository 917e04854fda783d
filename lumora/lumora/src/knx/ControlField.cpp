/*
 * Converts between the control byte and separate fields; construction, reset and read all go
 * through setFromByte.
 */
#include "knx/ControlField.h"

namespace lumora {
namespace knx {

namespace {

// 0xBC is 1011 1100: frameType 1, repeat 1, broadcast 1, priority 3, ackRequest 0, confirm 0.
const uint8_t DEFAULT_BYTE = 0xBC;

} // namespace

ControlField::ControlField()
{
    reset();
}

void ControlField::reset()
{
    setFromByte(DEFAULT_BYTE);
}

int ControlField::read(const Buffer& buffer)
{
    setFromByte(buffer.getAt(0));
    return 1;
}

int ControlField::write(Buffer& buffer)
{
    buffer.setAt(0, toByte());
    return 1;
}

void ControlField::setFromByte(uint8_t byte)
{
    frameType = (byte >> 7) & 1;
    repeat = (byte >> 5) & 1;
    broadcast = (byte >> 4) & 1;
    priority = (byte >> 2) & 3;
    ackRequest = (byte >> 1) & 1;
    confirm = byte & 1;
}

uint8_t ControlField::toByte() const
{
    // The masks stop an oversized field from spilling into its neighbours: priority 5 is written
    // as 1.
    return static_cast<uint8_t>(((frameType & 1) << 7) | ((repeat & 1) << 5) | ((broadcast & 1) << 4)
        | ((priority & 3) << 2) | ((ackRequest & 1) << 1) | (confirm & 1));
}

} // namespace knx
} // namespace lumora
