/*
 * Assembles the EMI1 data telegram from its field formatters and checks message codes against the
 * EMI1 set.
 */
#include "knx/emi1/Frame.h"

#include <Poco/Exception.h>

namespace lumora {
namespace knx {
namespace emi1 {

Frame::Frame()
{
    // During construction this virtual call runs Frame's own version, never that of a subclass.
    registerFormatters();
    reset();
}

Frame::~Frame() = default;

void Frame::registerFormatters()
{
    // The order of these calls is the field order on the wire.
    add(&_controlField);
    add(&_source);
    add(&_destination);
    add(&_atNpciLength);
    add(&_tpciApci);
}

void Frame::reset()
{
    AbstractFrame::reset();
    _controlField.reset();
    _atNpciLength.reset();
}

void checkMessageCode(uint8_t code)
{
    const bool known = code == 0x11 || code == 0x15 || (code >= 0x21 && code <= 0x24) || code == 0x2A
        || code == 0x2B || code == 0x31 || (code >= 0x35 && code <= 0x37) || (code >= 0x42 && code <= 0x4F)
        || code == 0xA0;
    if (!known)
        throw Poco::InvalidArgumentException("Invalid EMI1 code");
}

} // namespace emi1
} // namespace knx
} // namespace lumora
