#ifndef Lumora_Services_ServicesException_INCLUDED
#define Lumora_Services_ServicesException_INCLUDED

#include <Poco/Exception.h>

namespace lumora {
namespace services {

/// The services exception family. Every class has a fixed name text with
/// which its display text begins; throwers always give the code.
///
///   ServicesException                         0x2000 "lumoraServices exception"
///   ServicePortNotSetException                0x2002 "Service port not set"
///   OperationCancelledException               0x2003 "Operation canceled"
///   NoResponseFromDeviceException             0x2004 "No response from device"
///     ResponseTimeoutException                0x2004 "No response from device"
///     NegativeConfirmException                0x2004 "No response from device (received negative L_Data.con)"
///   InvalidInputParameterException            0x2005 "Invalid input parameter"
///   DeviceErrorException                      0x2006 "Device error"
///   NoDeviceInProgModeException               0x2009 "No device in programming mode"
///   MoreDevicesInProgModeException            0x200A "More than one device in programming mode"
///   AccessPortNotSetException                 0x200D "Access port not set"
///   NegativeResponseException                 0x200E "Negative Response"
///   DisconnectedException                     0x2010 "Connection Disconnected"
POCO_DECLARE_EXCEPTION_CODE(, ServicesException, Poco::Exception, 0x2000)
POCO_DECLARE_EXCEPTION_CODE(, ServicePortNotSetException, ServicesException, 0x2002)
POCO_DECLARE_EXCEPTION_CODE(, OperationCancelledException, ServicesException, 0x2003)
POCO_DECLARE_EXCEPTION_CODE(, NoResponseFromDeviceException, ServicesException, 0x2004)
POCO_DECLARE_EXCEPTION_CODE(, ResponseTimeoutException, NoResponseFromDeviceException, 0x2004)
POCO_DECLARE_EXCEPTION_CODE(, NegativeConfirmException, NoResponseFromDeviceException, 0x2004)
POCO_DECLARE_EXCEPTION_CODE(, InvalidInputParameterException, ServicesException, 0x2005)
POCO_DECLARE_EXCEPTION_CODE(, DeviceErrorException, ServicesException, 0x2006)
POCO_DECLARE_EXCEPTION_CODE(, NoDeviceInProgModeException, ServicesException, 0x2009)
POCO_DECLARE_EXCEPTION_CODE(, MoreDevicesInProgModeException, ServicesException, 0x200A)
POCO_DECLARE_EXCEPTION_CODE(, AccessPortNotSetException, ServicesException, 0x200D)
POCO_DECLARE_EXCEPTION_CODE(, NegativeResponseException, ServicesException, 0x200E)
POCO_DECLARE_EXCEPTION_CODE(, DisconnectedException, ServicesException, 0x2010)

} // namespace services
} // namespace lumora

#endif
