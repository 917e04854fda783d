/*
 * Lays out the property value services as child formatters in wire order and masks the two bit
 * fields they share.
 */
#include "knx/PropertyValueFormatters.h"

namespace lumora {
namespace knx {

PropertyValue_Read_Formatter::PropertyValue_Read_Formatter() :
    _tuple(new PropertyValue_Read_Tuple_Formatter)
{
    add(&_objectIndex);
    add(&_propertyId);
    add(_tuple.get());
}

// Members are destroyed before the base class, so the tuple is taken off the child list while it
// still exists.
PropertyValue_Read_Formatter::~PropertyValue_Read_Formatter()
{
    remove(_tuple.get());
}

uint8_t PropertyValue_Read_Formatter::getNumberOfElements() const
{
    return static_cast<uint8_t>(_tuple->fields[0]);
}

void PropertyValue_Read_Formatter::setNumberOfElements(uint8_t count)
{
    // Keeps four bits: 17 is stored as 1.
    _tuple->fields[0] = count & 0x0F;
}

uint16_t PropertyValue_Read_Formatter::getStartIndex() const
{
    return static_cast<uint16_t>(_tuple->fields[1]);
}

void PropertyValue_Read_Formatter::setStartIndex(uint16_t index)
{
    _tuple->fields[1] = index & 0x0FFF;
}

PropertyValue_Data_Formatter::PropertyValue_Data_Formatter()
{
    add(&_data);
}

} // namespace knx
} // namespace lumora
