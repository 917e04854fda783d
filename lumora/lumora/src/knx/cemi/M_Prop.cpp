/*
 * Stores the property fields in one bit-packed child formatter, which the accessors index by
 * field. Zero elements mark an error response, whose code is then taken from the payload.
 */
#include "knx/cemi/M_Prop.h"

#include "knx/KnxTexts.h"

#include <Poco/Exception.h>

namespace lumora {
namespace knx {
namespace cemi {

M_Prop::M_Prop() :
    _property(new PropertyFormatter)
{
    add(_property.get());
}

M_Prop::~M_Prop()
{
    // Detached while the formatter still exists: _property is freed before the base class that
    // lists it as a child is destroyed.
    remove(_property.get());
}

uint16_t M_Prop::getInterfaceObjectType() const { return static_cast<uint16_t>(_property->fields[OBJECT_TYPE]); }
void M_Prop::setInterfaceObjectType(uint16_t type) { _property->fields[OBJECT_TYPE] = type; }
uint8_t M_Prop::getObjectInstance() const { return static_cast<uint8_t>(_property->fields[OBJECT_INSTANCE]); }
void M_Prop::setObjectInstance(uint8_t instance) { _property->fields[OBJECT_INSTANCE] = instance; }
uint8_t M_Prop::getPropertyId() const { return static_cast<uint8_t>(_property->fields[PROPERTY_ID]); }
void M_Prop::setPropertyId(uint8_t propertyId) { _property->fields[PROPERTY_ID] = propertyId; }
uint8_t M_Prop::getNumberOfElements() const { return static_cast<uint8_t>(_property->fields[ELEMENT_COUNT]); }
// Only four bits are kept, so 15 is the largest count; 16 would become 0 and read as a negative
// response.
void M_Prop::setNumberOfElements(uint8_t count) { _property->fields[ELEMENT_COUNT] = count & 0x0F; }
uint16_t M_Prop::getStartIndex() const { return static_cast<uint16_t>(_property->fields[START_INDEX]); }
void M_Prop::setStartIndex(uint16_t index) { _property->fields[START_INDEX] = index & 0x0FFF; }

bool M_Prop::isNegativeResponse() const
{
    return getNumberOfElements() == 0;
}

std::string M_Prop::getErrorText() const
{
    // Checked first because in a positive response the first payload byte is property data, not an
    // error code.
    if (!isNegativeResponse())
        throw Poco::Exception("Frame is not a negative response");
    if (_payload.data.empty())
        throw Poco::Exception("Invalid Data Buffer");
    return getPropertyErrorText(_payload.data[0]);
}

} // namespace cemi
} // namespace knx
} // namespace lumora
