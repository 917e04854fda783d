/*
 * Wraps a function property request: the constructor enforces the minimum length, and the shared
 * management helpers do the describing and initializing.
 */
#include "frame/knx/MFuncPropReq.h"

#include "frame/knx/ManagementFields.h"

namespace lumora {
namespace frame {
namespace knx {

MFuncPropReq::MFuncPropReq(const uint8_t* data, uint32_t size, bool attach) :
    AbstractProtocolFrame(data, size, attach)
{
    management::checkMinimum(*this, management::FUNCTION_REQUEST_MINIMUM);
}

void MFuncPropReq::toProperties(utility::PropertyCollection& properties) const
{
    management::describeFrameKeys(properties, *this, "MFuncPropReq");
    management::describeObjectFields(properties, *this);
    // There is no return code, so data follows the property id directly; a 5-byte request has
    // empty data.
    management::describeData(properties, *this, 5);
}

bool MFuncPropReq::isValid() const
{
    return true;
}

void MFuncPropReq::initialize()
{
    AbstractProtocolFrame::initialize();
    // Leaves message code 0, so the caller must still choose between the two request codes this
    // class serves.
    management::initializeFunction(*this);
}

} // namespace knx
} // namespace frame
} // namespace lumora
