/*
 * Implements the property frames that carry data, leaving the length check, field descriptions and
 * initial values to the shared management helpers.
 */
#include "frame/knx/GenericMPropWithData.h"

#include "frame/knx/ManagementFields.h"

namespace lumora {
namespace frame {
namespace knx {

GenericMPropWithData::GenericMPropWithData(const uint8_t* data, uint32_t size, bool attach) :
    AbstractProtocolFrame(data, size, attach)
{
    management::checkMinimum(*this, management::PROPERTY_MINIMUM);
}

void GenericMPropWithData::toProperties(utility::PropertyCollection& properties) const
{
    management::describeFrameKeys(properties, *this, "GenericMPropWithData");
    management::describeObjectFields(properties, *this);
    management::describeElementFields(properties, *this);
    // Starts right after the object and element fields, so a frame that ends there has no data to
    // show.
    management::describeData(properties, *this, 7);
}

bool GenericMPropWithData::isValid() const
{
    return true;
}

void GenericMPropWithData::initialize()
{
    AbstractProtocolFrame::initialize();
    management::initializeProperty(*this);
}

// The count is a 4-bit field, so the result lies between 0 and 15; a byte 5 of 0x10 gives 1.
uint8_t GenericMPropWithData::getNumberOfElements() const
{
    return management::getNumberOfElements(*this);
}
} // namespace knx
} // namespace frame
} // namespace lumora
