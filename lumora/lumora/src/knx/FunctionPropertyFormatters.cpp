/*
 * Registers the member fields in wire order, because the base class reads and writes its children
 * in the order of registration.
 */
#include "knx/FunctionPropertyFormatters.h"

namespace lumora {
namespace knx {

FunctionPropertyCommand_Formatter::FunctionPropertyCommand_Formatter()
{
    add(&_objectIndex);
    add(&_propertyId);
    add(&_data);
}

FunctionPropertyState_Response_Formatter::FunctionPropertyState_Response_Formatter()
{
    add(&_objectIndex);
    add(&_propertyId);
    add(&_returnCode);
    add(&_data);
}

} // namespace knx
} // namespace lumora
