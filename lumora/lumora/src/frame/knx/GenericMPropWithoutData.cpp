/*
 * Implements the property frames that end with the element fields, using the same management
 * helpers and minimum length constant as the variant with data.
 */
#include "frame/knx/GenericMPropWithoutData.h"

#include "frame/knx/ManagementFields.h"

namespace lumora {
namespace frame {
namespace knx {

GenericMPropWithoutData::GenericMPropWithoutData(const uint8_t* data, uint32_t size, bool attach) :
    AbstractProtocolFrame(data, size, attach)
{
    management::checkMinimum(*this, management::PROPERTY_MINIMUM);
}

void GenericMPropWithoutData::toProperties(utility::PropertyCollection& properties) const
{
    management::describeFrameKeys(properties, *this, "GenericMPropWithoutData");
    management::describeObjectFields(properties, *this);
    // Description stops here: bytes after the element fields are accepted by the constructor but
    // get no property of their own.
    management::describeElementFields(properties, *this);
}

bool GenericMPropWithoutData::isValid() const
{
    return true;
}

void GenericMPropWithoutData::initialize()
{
    // The base step comes first, so the property values are applied on top of whatever it leaves.
    AbstractProtocolFrame::initialize();
    management::initializeProperty(*this);
}

uint8_t GenericMPropWithoutData::getNumberOfElements() const
{
    return management::getNumberOfElements(*this);
}
} // namespace knx
} // namespace frame
} // namespace lumora
