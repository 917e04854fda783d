/*
 * Lays accessors over a feature body whose field offsets depend on its own first byte. That byte
 * is the connection header's length and is read afresh on each access, so a change to it moves the
 * identifier, return code and value together.
 */
#include "frame/knxnetip/body/TunnelingFeatureBody.h"

namespace lumora {
namespace frame {
namespace knxnetip {

TunnelingFeatureBody::TunnelingFeatureBody(const uint8_t* data, uint32_t size, bool attach) :
    AbstractProtocolFrame(data, size, attach)
{
}

TunnelingFeatureBody::TunnelingFeatureBody() :
    TunnelingFeatureBody(ConnectionHeader::MINIMUM_SIZE + 2)
{
}

TunnelingFeatureBody::TunnelingFeatureBody(uint32_t size) :
    AbstractProtocolFrame(size)
{
    setByte(0, ConnectionHeader::MINIMUM_SIZE);
}

ConnectionHeader TunnelingFeatureBody::getConnectionHeader() const
{
    const uint8_t length = getByte(0);
    return ConnectionHeader(getPointer(0, length), length, true);
}

uint8_t TunnelingFeatureBody::getFeatureId() const
{
    return getByte(getByte(0));
}

uint8_t TunnelingFeatureBody::getReturnCode() const
{
    return getByte(getByte(0) + 1u);
}

std::vector<uint8_t> TunnelingFeatureBody::getFeatureValue() const
{
    return getVector(valueOffset());
}

void TunnelingFeatureBody::setFeatureId(uint8_t featureId)
{
    setByte(getByte(0), featureId);
}

void TunnelingFeatureBody::setFeatureValue(const std::vector<uint8_t>& value)
{
    // Growing is for the value's own bytes; a gap before it would be left undefined.
    if (valueOffset() > size())
        throwOutOfBounds();
    setBuffer(valueOffset(), static_cast<uint32_t>(value.size()), value);
}

uint32_t TunnelingFeatureBody::valueOffset() const
{
    // The sum is wider than a byte and cannot wrap: a length of 4 puts the value at 6, a length of
    // 255 at 257, which is out of bounds in a shorter body.
    return getByte(0) + 2u;
}

} // namespace knxnetip
} // namespace frame
} // namespace lumora
