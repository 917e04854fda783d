/*
 * Routes one complete cEMI message by its message code. kindOf sorts byte 0 into a family, and
 * both the validity check and the description switch on that family, so a new code has to be added
 * there first. Frame classes are laid over the caller's bytes for the length of one call. Property
 * services go through a second choice that can also depend on the number of elements.
 */
#include "frame/knx/CemiFrame.h"

#include "frame/knx/Busmonitor.h"
#include "frame/knx/GenericMPropNegative.h"
#include "frame/knx/GenericMPropWithData.h"
#include "frame/knx/GenericMPropWithoutData.h"
#include "frame/knx/LPDU.h"
#include "frame/knx/ManagementFields.h"
#include "frame/knx/MFuncPropCon.h"
#include "frame/knx/MFuncPropReq.h"
#include "frame/knx/MessageCode.h"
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
    // One code, 0xF0, with two uses; cemiToProperties tells them apart by the frame length.
    RESET_OR_OBJECT_SERVER,
    NONE
};

using mc::M_RESET_IND;

Kind kindOf(uint8_t code)
{
    switch (code)
    {
    case mc::L_RAW_REQ: case mc::L_BUSMON_IND: case mc::L_RAW_IND: case mc::L_RAW_CON:
        return Kind::BUSMONITOR;
    case mc::L_DATA_REQ: case mc::L_DATA_IND: case mc::L_DATA_CON:
        return Kind::L_DATA;
    case mc::T_DATA_CONNECTED_REQ: case mc::T_DATA_INDIVIDUAL_REQ: case mc::T_DATA_CONNECTED_IND: case mc::T_DATA_INDIVIDUAL_IND:
        return Kind::TRANSPORT;
    case mc::M_PROP_WRITE_CON: case mc::M_PROP_WRITE_REQ: case mc::M_PROP_INFO_IND: case mc::M_PROP_READ_CON: case mc::M_PROP_READ_REQ:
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
        // Length is the sole test for the management kinds; element count and data are not
        // checked.
        return frame.size() >= management::PROPERTY_MINIMUM;
    case Kind::FUNCTION_REQUEST:
        return frame.size() >= management::FUNCTION_REQUEST_MINIMUM;
    case Kind::FUNCTION_CONFIRM:
        return frame.size() >= management::FUNCTION_CONFIRM_MINIMUM;
    // 0xF0 frames end here too, so they count as not valid although cemiToProperties accepts them.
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
        // A lone 0xF0 byte keeps protocol knx and has its code described; a longer frame gets just
        // the protocol name, without a message_code from here.
        if (frame.size() == 1)
            properties.setProperty("message_code", code);
        else
            protocol = "zebo"; // an object-server frame; described elsewhere
        break;
    case Kind::NONE:
        properties.setProperty("message_code", code);
        break;
    }
    // Written after the frame classes so that it overrides their value, and so that codes without
    // a frame class get it too. A throw above skips it.
    properties.setProperty("frame.protocol", protocol);
}

// The caller must pass a property-service code: the default branch takes whatever is not listed,
// which for Kind::PROPERTY is 0xF5 alone.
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
        // A read confirmation with elements carries data; a count of 0 selects the negative
        // layout. The count is read through a temporary view, so a frame below that class's
        // minimum throws before anything is described.
        if (GenericMPropWithData(frame.getData(), frame.size(), true).getNumberOfElements() != 0)
            describeAs<GenericMPropWithData>(properties, frame);
        else
            describeAs<GenericMPropNegative>(properties, frame);
        break;
    default:
        // A write confirmation returns no data, so its count is read through the layout without
        // data.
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
