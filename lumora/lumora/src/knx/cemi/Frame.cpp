/*
 * Assembles the cEMI telegram by registering its fields in wire order and settles the frame type
 * before writing.
 */
#include "knx/cemi/Frame.h"

namespace lumora {
namespace knx {
namespace cemi {

namespace {

const uint8_t STANDARD_FRAME_MAXIMUM = 15;

} // namespace

Frame::Frame()
{
    // During construction this virtual call resolves to Frame's own version.
    registerFormatters();
    reset();
}

Frame::~Frame() = default;

void Frame::registerFormatters()
{
    add(&_additionalInfo);
    add(&_controlField1);
    add(&_controlField2);
    add(&_source);
    add(&_destination);
    add(&_length);
    add(&_tpciApci);
}

void Frame::reset()
{
    AbstractFrame::reset();
    _additionalInfo.reset();
    _controlField1.reset();
    _controlField2.reset();
}

void Frame::beforeWrite()
{
    AbstractFrame::beforeWrite();
    // Length 16 clears the flag, while 15 or less leaves it as set.
    if (_length.value > STANDARD_FRAME_MAXIMUM)
        _controlField1.frameType = 0;
}

} // namespace cemi
} // namespace knx
} // namespace lumora
