/*
 * Checks the length of a function property confirmation once on construction, then describes and
 * initializes it through the shared management helpers. Only the return code is handled here.
 */
#include "frame/knx/MFuncPropCon.h"

#include "frame/knx/FieldGuard.h"
#include "frame/knx/ManagementFields.h"

namespace lumora {
namespace frame {
namespace knx {

MFuncPropCon::MFuncPropCon(const uint8_t* data, uint32_t size, bool attach) :
    AbstractProtocolFrame(data, size, attach)
{
    management::checkMinimum(*this, management::FUNCTION_CONFIRM_MINIMUM);
}

void MFuncPropCon::toProperties(utility::PropertyCollection& properties) const
{
    management::describeFrameKeys(properties, *this, "MFuncPropCon");
    management::describeObjectFields(properties, *this);
    // The return code takes the byte where the request's data begins, so the data here starts one
    // byte later, at 6.
    describeField(properties, "return_code", [this] { return getByte(5); });
    management::describeData(properties, *this, 6);
}

bool MFuncPropCon::isValid() const
{
    return true;
}

void MFuncPropCon::initialize()
{
    AbstractProtocolFrame::initialize();
    // This helper sets only bytes 0 and 3; it does not write a return code.
    management::initializeFunction(*this);
}

} // namespace knx
} // namespace frame
} // namespace lumora
