#include "frame/knx/CemiFrame.h"

#include "frame/knx/Busmonitor.h"
#include "frame/knx/GenericMPropNegative.h"
#include "frame/knx/GenericMPropWithData.h"
#include "frame/knx/GenericMPropWithoutData.h"
#include "frame/knx/LPDU.h"
#include "frame/knx/ManagementFields.h"
#include "frame/knx/MFuncPropCon.h"
#include "frame/knx/MFuncPropReq.h"
#include "frame/knx/Transport.h"
#include "utility/PropertyCollection.h"

namespace lumora {
namespace frame {
namespace knx {

namespace {

enum class Kind
{
    BUSMONITOR,
    L_DATA,
    TRANSPORT,
    PROPERTY,
    FUNCTION_REQUEST,
    FUNCTION_CONFIRM,
    RESET_OR_OBJECT_SERVER,
    NONE
};

const uint8_t M_RESET_IND = 0xF0;

Kind kindOf(uint8_t code)
{
    switch (code)
    {
    case 0x10: case 0x2B: case 0x2D: case 0x2F:
        return Kind::BUSMONITOR;
    case 0x11: case 0x29: case 0x2E:
        return Kind::L_DATA;
    case 0x41: case 0x4A: case 0x89: case 0x94:
        return Kind::TRANSPORT;
    case 0xF5: case 0xF6: case 0xF7: case 0xFB: case 0xFC:
        return Kind::PROPERTY;
    case 0xF8: case 0xF9:
        return Kind::FUNCTION_REQUEST;
    case 0xFA:
        return Kind::FUNCTION_CONFIRM;
    case M_RESET_IND:
        return Kind::RESET_OR_OBJECT_SERVER;
    default:
        return Kind::NONE;
    }
}

// A view of the caller's bytes: nothing is copied.
template <typename FrameClass>
void describeAs(utility::PropertyCollection& properties, const Buffer& frame)
{
    const FrameClass view(frame.getData(), frame.size(), true);
    view.toProperties(properties);
}

} // namespace

bool isValidCemiFrame(const Buffer& frame)
{
    const uint8_t code = frame.getByte(0);
    switch (kindOf(code))
    {
    case Kind::BUSMONITOR:
        return Busmonitor(frame.getData(), frame.size(), true).isValid();
    case Kind::L_DATA:
        return LPDU(frame.getData(), frame.size(), true).isValid();
    case Kind::TRANSPORT:
        return Transport(frame.getData(), frame.size(), true).isValid();
    case Kind::PROPERTY:
        return frame.size() >= management::PROPERTY_MINIMUM;
    case Kind::FUNCTION_REQUEST:
        return frame.size() >= management::FUNCTION_REQUEST_MINIMUM;
    case Kind::FUNCTION_CONFIRM:
        return frame.size() >= management::FUNCTION_CONFIRM_MINIMUM;
    default:
        return false;
    }
}

void cemiToProperties(utility::PropertyCollection& properties, const Buffer& frame)
{
    const uint8_t code = frame.getByte(0);
    std::string protocol = "knx";
    switch (kindOf(code))
    {
    case Kind::BUSMONITOR:
        describeAs<Busmonitor>(properties, frame);
        break;
    case Kind::L_DATA:
        describeAs<LPDU>(properties, frame);
        break;
    case Kind::TRANSPORT:
        describeAs<Transport>(properties, frame);
        break;
    case Kind::PROPERTY:
        mPropToProperties(properties, frame, code);
        break;
    case Kind::FUNCTION_REQUEST:
        describeAs<MFuncPropReq>(properties, frame);
        break;
    case Kind::FUNCTION_CONFIRM:
        describeAs<MFuncPropCon>(properties, frame);
        break;
    case Kind::RESET_OR_OBJECT_SERVER:
        if (frame.size() == 1)
            properties.setProperty("message_code", code);
        else
            protocol = "zebo"; // an object-server frame; described elsewhere
        break;
    case Kind::NONE:
        properties.setProperty("message_code", code);
        break;
    }
    properties.setProperty("frame.protocol", protocol);
}

void mPropToProperties(utility::PropertyCollection& properties, const Buffer& frame, uint8_t messageCode)
{
    switch (messageCode)
    {
    case 0xFC:
        describeAs<GenericMPropWithoutData>(properties, frame);
        break;
    case 0xF6:
    case 0xF7:
        describeAs<GenericMPropWithData>(properties, frame);
        break;
    case 0xFB:
        if (GenericMPropWithData(frame.getData(), frame.size(), true).getNumberOfElements() != 0)
            describeAs<GenericMPropWithData>(properties, frame);
        else
            describeAs<GenericMPropNegative>(properties, frame);
        break;
    default:
        if (GenericMPropWithoutData(frame.getData(), frame.size(), true).getNumberOfElements() != 0)
            describeAs<GenericMPropWithoutData>(properties, frame);
        else
            describeAs<GenericMPropNegative>(properties, frame);
        break;
    }
}

} // namespace knx
} // namespace frame
} // namespace lumora
