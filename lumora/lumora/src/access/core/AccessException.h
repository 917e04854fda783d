#ifndef Lumora_Access_AccessException_INCLUDED
#define Lumora_Access_AccessException_INCLUDED

#include <Poco/Exception.h>

#include <cstdint>

namespace lumora {
namespace access {

/// The access exception family: ports, local device management and the
/// KNXnet/IP client report every failure with one of these. Each class has
/// a fixed name text (its display text starts with it) and a default code;
/// the code ends up in the connector's "last_error_code".
///
///   AccessPortException                              0x1000 "lumoraAccess exception"
///     PortOpenException                              0x1002
///     UnsupportedPortTypeException                   0x1003
///     UnsupportedProtocolException                   0x1004
///     UnsupportedLayerException                      0x1005
///     ProtocolWriteValidationException               0x1006
///     UnsupportedLocalDeviceMgmtPropertyException    0x1007
///     WriteLocalDeviceMgmtException                  0x1008
///     NoResponseLocalDeviceException                 0x1009
///     LDataConfirmTimeoutException                   0x100A
///     KnxNetIpException                              0x100B "KNXnet/IP exception"
///       AnyErrorException                            0x100B
///       HostProtocolTypeException                    0x100C
///       VersionNotSupportedException                 0x100D
///       SequenceNumberException                      0x100E
///       ConnectionTypeException                      0x100F
///       ConnectionOptionException                    0x1010
///       NoMoreConnectionsException                   0x1011
///         DeviceManagementAlreadyOpenException       0x1011
///       TunnelingLayerException                      0x1012
///       ConnectionIdException                        0x1013
///       DataConnectionException                      0x1014
///       KnxConnectionException                       0x1015
///       NoMoreUniqueConnectionsException             0x1027
///       AuthorisationErrorException                  0x1028
///       TunnellingAddressException                   0x1029
///       ConnectionInUseException                     0x102A
///       DeviceAuthenticationCodeInvalidException     0x102B
///       AuthenticationFailedException                0x102C
///     InvalidTelegramException                       0x1016
///     TelegramTimeoutException                       0x1017
///     NoPreferredProtocolFoundException              0x1023
///     NoPreferredLayerFoundException                 0x1024
///     ProtocolNotSetException                        0x1025
///     LRawConfirmTimeoutException                    0x10F0
POCO_DECLARE_EXCEPTION_CODE(, AccessPortException, Poco::Exception, 0x1000)
POCO_DECLARE_EXCEPTION_CODE(, PortOpenException, AccessPortException, 0x1002)
POCO_DECLARE_EXCEPTION_CODE(, UnsupportedPortTypeException, AccessPortException, 0x1003)
POCO_DECLARE_EXCEPTION_CODE(, UnsupportedProtocolException, AccessPortException, 0x1004)
POCO_DECLARE_EXCEPTION_CODE(, UnsupportedLayerException, AccessPortException, 0x1005)
POCO_DECLARE_EXCEPTION_CODE(, ProtocolWriteValidationException, AccessPortException, 0x1006)
POCO_DECLARE_EXCEPTION_CODE(, UnsupportedLocalDeviceMgmtPropertyException, AccessPortException, 0x1007)
POCO_DECLARE_EXCEPTION_CODE(, WriteLocalDeviceMgmtException, AccessPortException, 0x1008)
POCO_DECLARE_EXCEPTION_CODE(, NoResponseLocalDeviceException, AccessPortException, 0x1009)
POCO_DECLARE_EXCEPTION_CODE(, LDataConfirmTimeoutException, AccessPortException, 0x100A)
POCO_DECLARE_EXCEPTION_CODE(, KnxNetIpException, AccessPortException, 0x100B)
POCO_DECLARE_EXCEPTION_CODE(, AnyErrorException, KnxNetIpException, 0x100B)
POCO_DECLARE_EXCEPTION_CODE(, HostProtocolTypeException, KnxNetIpException, 0x100C)
POCO_DECLARE_EXCEPTION_CODE(, VersionNotSupportedException, KnxNetIpException, 0x100D)
POCO_DECLARE_EXCEPTION_CODE(, SequenceNumberException, KnxNetIpException, 0x100E)
POCO_DECLARE_EXCEPTION_CODE(, ConnectionTypeException, KnxNetIpException, 0x100F)
POCO_DECLARE_EXCEPTION_CODE(, ConnectionOptionException, KnxNetIpException, 0x1010)
POCO_DECLARE_EXCEPTION_CODE(, NoMoreConnectionsException, KnxNetIpException, 0x1011)
POCO_DECLARE_EXCEPTION_CODE(, DeviceManagementAlreadyOpenException, NoMoreConnectionsException, 0x1011)
POCO_DECLARE_EXCEPTION_CODE(, TunnelingLayerException, KnxNetIpException, 0x1012)
POCO_DECLARE_EXCEPTION_CODE(, ConnectionIdException, KnxNetIpException, 0x1013)
POCO_DECLARE_EXCEPTION_CODE(, DataConnectionException, KnxNetIpException, 0x1014)
POCO_DECLARE_EXCEPTION_CODE(, KnxConnectionException, KnxNetIpException, 0x1015)
POCO_DECLARE_EXCEPTION_CODE(, InvalidTelegramException, AccessPortException, 0x1016)
POCO_DECLARE_EXCEPTION_CODE(, TelegramTimeoutException, AccessPortException, 0x1017)
POCO_DECLARE_EXCEPTION_CODE(, NoPreferredProtocolFoundException, AccessPortException, 0x1023)
POCO_DECLARE_EXCEPTION_CODE(, NoPreferredLayerFoundException, AccessPortException, 0x1024)
POCO_DECLARE_EXCEPTION_CODE(, ProtocolNotSetException, AccessPortException, 0x1025)
POCO_DECLARE_EXCEPTION_CODE(, NoMoreUniqueConnectionsException, KnxNetIpException, 0x1027)
POCO_DECLARE_EXCEPTION_CODE(, AuthorisationErrorException, KnxNetIpException, 0x1028)
POCO_DECLARE_EXCEPTION_CODE(, TunnellingAddressException, KnxNetIpException, 0x1029)
POCO_DECLARE_EXCEPTION_CODE(, ConnectionInUseException, KnxNetIpException, 0x102A)
POCO_DECLARE_EXCEPTION_CODE(, DeviceAuthenticationCodeInvalidException, KnxNetIpException, 0x102B)
POCO_DECLARE_EXCEPTION_CODE(, AuthenticationFailedException, KnxNetIpException, 0x102C)
POCO_DECLARE_EXCEPTION_CODE(, LRawConfirmTimeoutException, AccessPortException, 0x10F0)

/// Turns the status byte of a KNXnet/IP response into the family's
/// exception. Returns for status 0; throws for every other value (the
/// mapped classes with an empty message; an unknown status as
/// KnxNetIpException "Unknown KNXnet/IP status code" with the status as
/// code, after a warning on "knx.access.Exception"). Any thread.
void checkKnxNetIpStatus(std::uint8_t status);

} // namespace access
} // namespace lumora

#endif
