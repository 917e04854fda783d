/*
 * Implements the negative property confirmation on top of the management helpers it shares with
 * the other property frames; only the error byte is handled here.
 */
#include "frame/knx/GenericMPropNegative.h"

#include "frame/knx/FieldGuard.h"
#include "frame/knx/ManagementFields.h"

namespace lumora {
namespace frame {
namespace knx {

GenericMPropNegative::GenericMPropNegative(const uint8_t* data, uint32_t size, bool attach) :
    AbstractProtocolFrame(data, size, attach)
{
    // Runs in the body because the base class must hold the bytes before their number can be
    // checked.
    management::checkMinimum(*this, management::NEGATIVE_MINIMUM);
}

void GenericMPropNegative::toProperties(utility::PropertyCollection& properties) const
{
    management::describeFrameKeys(properties, *this, "GenericMPropNegative");
    management::describeObjectFields(properties, *this);
    management::describeElementFields(properties, *this);
    // The read is wrapped in a lambda so that it happens inside describeField, where a failure can
    // be turned into the placeholder.
    describeField(properties, "error", [this] { return getByte(7); });
}

bool GenericMPropNegative::isValid() const
{
    return true;
}

void GenericMPropNegative::initialize()
{
    AbstractProtocolFrame::initialize();
    management::initializeProperty(*this);
}

} // namespace knx
} // namespace frame
} // namespace lumora
