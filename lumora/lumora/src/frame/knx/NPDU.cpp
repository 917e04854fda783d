/*
 * Wraps one KNX length octet as a frame, either an owned zero byte or given bytes, and describes
 * it as a property.
 */
#include "frame/knx/NPDU.h"

#include "frame/knx/FieldGuard.h"
#include "utility/DescriptionWriter.h"
#include "utility/PropertyCollection.h"

namespace lumora {
namespace frame {
namespace knx {

NPDU::NPDU() :
    AbstractProtocolFrame(1, 1)
{
}

NPDU::NPDU(const uint8_t* data, uint32_t size, bool attach) :
    AbstractProtocolFrame(data, size, attach)
{
    // getLength reads byte 0, so an empty input is refused at construction.
    if (size == 0)
        throw BufferTooSmallException();
}

void NPDU::toProperties(utility::PropertyCollection& properties) const
{
    Buffer::toProperties(properties);
    utility::DescriptionWriter::setText(properties, "frame.protocol", "knx");
    utility::DescriptionWriter::setText(properties, "frame.name", "NPDU");
    // Passed as a lambda so the read runs inside describeField, where a failing getByte becomes
    // "---" instead of an exception.
    describeField(properties, "length", [this] { return getLength(); });
}

uint8_t NPDU::getLength() const
{
    return getByte(0);
}

} // namespace knx
} // namespace frame
} // namespace lumora
