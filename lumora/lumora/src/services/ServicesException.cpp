/*
 * Supplies the out-of-line members of the services exception classes through Poco's macro:
 * constructors, name, className, clone and rethrow. Codes are not given here; they come from the
 * declarations as constructor defaults.
 */
#include "services/ServicesException.h"

#include <typeinfo>

namespace lumora {
namespace services {

// The second argument must be the same base as in the declaration. The text is what name()
// returns, and displayText() puts it before the message: a DeviceErrorException with message "x"
// reads "Device error: x".
POCO_IMPLEMENT_EXCEPTION(ServicesException, Poco::Exception, "lumoraServices exception")
POCO_IMPLEMENT_EXCEPTION(ServicePortNotSetException, ServicesException, "Service port not set")
POCO_IMPLEMENT_EXCEPTION(OperationCancelledException, ServicesException, "Operation canceled")
POCO_IMPLEMENT_EXCEPTION(NoResponseFromDeviceException, ServicesException, "No response from device")
POCO_IMPLEMENT_EXCEPTION(ResponseTimeoutException, NoResponseFromDeviceException, "No response from device")
POCO_IMPLEMENT_EXCEPTION(NegativeConfirmException, NoResponseFromDeviceException,
    "No response from device (received negative L_Data.con)")
POCO_IMPLEMENT_EXCEPTION(InvalidInputParameterException, ServicesException, "Invalid input parameter")
POCO_IMPLEMENT_EXCEPTION(DeviceErrorException, ServicesException, "Device error")
POCO_IMPLEMENT_EXCEPTION(NoDeviceInProgModeException, ServicesException, "No device in programming mode")
POCO_IMPLEMENT_EXCEPTION(MoreDevicesInProgModeException, ServicesException, "More than one device in programming mode")
POCO_IMPLEMENT_EXCEPTION(AccessPortNotSetException, ServicesException, "Access port not set")
POCO_IMPLEMENT_EXCEPTION(NegativeResponseException, ServicesException, "Negative Response")
POCO_IMPLEMENT_EXCEPTION(DisconnectedException, ServicesException, "Connection Disconnected")

} // namespace services
} // namespace lumora
