/*
 * Implements the access exception family and turns the status byte of a KNXnet/IP response into
 * one of its classes. The macro lines supply the members that the header's declarations promise.
 * checkKnxNetIpStatus then searches a constant table that pairs a status with a function throwing
 * the matching class, and falls back to a logged, generic KnxNetIpException when no row fits. The
 * only shared state is a logger reference set on first use, so calls need no particular order.
 */
#include "access/core/AccessException.h"

#include <Poco/Format.h>
#include <Poco/Logger.h>

#include <typeinfo>

namespace lumora {
namespace access {

// Each line defines the constructors, name(), className(), clone() and rethrow() of one class. The
// base named here must be the one in the header's declaration, because the constructors initialise
// it directly. The default code is not repeated here; it comes from the header.
POCO_IMPLEMENT_EXCEPTION(AccessPortException, Poco::Exception, "lumoraAccess exception")
POCO_IMPLEMENT_EXCEPTION(PortOpenException, AccessPortException, "The port is not open")
POCO_IMPLEMENT_EXCEPTION(UnsupportedPortTypeException, AccessPortException, "The port type is not supported")
POCO_IMPLEMENT_EXCEPTION(UnsupportedProtocolException, AccessPortException, "The protocol is not supported")
POCO_IMPLEMENT_EXCEPTION(UnsupportedLayerException, AccessPortException, "The layer is not supported")
POCO_IMPLEMENT_EXCEPTION(ProtocolWriteValidationException, AccessPortException, "Protocol write validation failed")
POCO_IMPLEMENT_EXCEPTION(UnsupportedLocalDeviceMgmtPropertyException, AccessPortException,
    "The local device management property is not supported")
POCO_IMPLEMENT_EXCEPTION(WriteLocalDeviceMgmtException, AccessPortException, "Write local device management failed")
POCO_IMPLEMENT_EXCEPTION(NoResponseLocalDeviceException, AccessPortException, "No response from local device")
POCO_IMPLEMENT_EXCEPTION(LDataConfirmTimeoutException, AccessPortException, "L_Data.con timeout")
POCO_IMPLEMENT_EXCEPTION(KnxNetIpException, AccessPortException, "KNXnet/IP exception")
POCO_IMPLEMENT_EXCEPTION(AnyErrorException, KnxNetIpException,
    "Any further undefined, possibly implementation specific error has occurred")
POCO_IMPLEMENT_EXCEPTION(HostProtocolTypeException, KnxNetIpException, "The requested host protocol is not supported")
POCO_IMPLEMENT_EXCEPTION(VersionNotSupportedException, KnxNetIpException,
    "The requested protocol version is not supported")
POCO_IMPLEMENT_EXCEPTION(SequenceNumberException, KnxNetIpException, "The received sequence number is out of order")
POCO_IMPLEMENT_EXCEPTION(ConnectionTypeException, KnxNetIpException,
    "The device does not support the requested connection type")
POCO_IMPLEMENT_EXCEPTION(ConnectionOptionException, KnxNetIpException,
    "The device does not support one or more requested connection options")
POCO_IMPLEMENT_EXCEPTION(NoMoreConnectionsException, KnxNetIpException, "Device can not open any more connections")
POCO_IMPLEMENT_EXCEPTION(DeviceManagementAlreadyOpenException, NoMoreConnectionsException,
    "Device management connection already used by other client")
POCO_IMPLEMENT_EXCEPTION(TunnelingLayerException, KnxNetIpException,
    "The device does not support the requested tunneling layer")
POCO_IMPLEMENT_EXCEPTION(ConnectionIdException, KnxNetIpException,
    "The device cannot find an active data connection with the specified ID")
POCO_IMPLEMENT_EXCEPTION(DataConnectionException, KnxNetIpException,
    "The device detects an error concerning the data connection with the specified ID")
POCO_IMPLEMENT_EXCEPTION(KnxConnectionException, KnxNetIpException, "No connection to the KNX bus")
POCO_IMPLEMENT_EXCEPTION(InvalidTelegramException, AccessPortException, "Invalid Telegram")
POCO_IMPLEMENT_EXCEPTION(TelegramTimeoutException, AccessPortException, "Telegram timeout")
POCO_IMPLEMENT_EXCEPTION(NoPreferredProtocolFoundException, AccessPortException, "No preferred protocol found")
POCO_IMPLEMENT_EXCEPTION(NoPreferredLayerFoundException, AccessPortException, "No preferred layer found")
POCO_IMPLEMENT_EXCEPTION(ProtocolNotSetException, AccessPortException, "The protocol is not set")
POCO_IMPLEMENT_EXCEPTION(NoMoreUniqueConnectionsException, KnxNetIpException,
    "Device has no more now unique additional addresses")
POCO_IMPLEMENT_EXCEPTION(AuthorisationErrorException, KnxNetIpException,
    "The client is not authorized to use the requested individual address")
POCO_IMPLEMENT_EXCEPTION(TunnellingAddressException, KnxNetIpException,
    "The requested individual address is not a tunneling individual address")
POCO_IMPLEMENT_EXCEPTION(ConnectionInUseException, KnxNetIpException, "The requested individual address is in use")
POCO_IMPLEMENT_EXCEPTION(DeviceAuthenticationCodeInvalidException, KnxNetIpException,
    "The device authentication code is invalid")
POCO_IMPLEMENT_EXCEPTION(AuthenticationFailedException, KnxNetIpException, "The authentication failed")
POCO_IMPLEMENT_EXCEPTION(LRawConfirmTimeoutException, AccessPortException, "L_Raw.con timeout")

namespace {

Poco::Logger& logger()
{
    // Looked up on the first call and kept, which avoids a search of Poco's logger registry each
    // time and any dependence on static initialisation order. C++ makes this initialisation
    // thread-safe.
    static Poco::Logger& instance = Poco::Logger::get("knx.access.Exception");
    return instance;
}

// Gives every exception class a plain function with the same signature, since a constructor's
// address cannot be stored in a table.
template <typename E>
[[noreturn]] void throwMapped()
{
    // Without arguments the message is empty and the code is the class default, so status 0x21
    // surfaces as code 0x1013, not 0x21.
    throw E();
}

using Thrower = void (*)();

// KNXnet/IP status values of the standard and the class each one raises.
struct StatusRow
{
    std::uint8_t status;
    // The pointer type does not carry the noreturn attribute, yet each function stored here leaves
    // by throwing.
    Thrower raise;
};

// Status values are distinct, so row order has no effect on the result. A new status needs a row
// here, otherwise it ends as the generic exception.
const StatusRow STATUS_TABLE[] = {
    {0x01, &throwMapped<HostProtocolTypeException>},
    {0x02, &throwMapped<VersionNotSupportedException>},
    {0x04, &throwMapped<SequenceNumberException>},
    {0x0F, &throwMapped<AnyErrorException>},
    {0x21, &throwMapped<ConnectionIdException>},
    {0x22, &throwMapped<ConnectionTypeException>},
    {0x23, &throwMapped<ConnectionOptionException>},
    {0x24, &throwMapped<NoMoreConnectionsException>},
    {0x25, &throwMapped<NoMoreUniqueConnectionsException>},
    {0x26, &throwMapped<DataConnectionException>},
    {0x27, &throwMapped<KnxConnectionException>},
    {0x28, &throwMapped<AuthorisationErrorException>},
    {0x29, &throwMapped<TunnelingLayerException>},
    {0x2D, &throwMapped<TunnellingAddressException>},
    {0x2E, &throwMapped<ConnectionInUseException>},
};

} // namespace

void checkKnxNetIpStatus(std::uint8_t status)
{
    if (status == 0)
        return;
    // A match leaves the function through the exception, so the code after the loop runs only for
    // a status without a row.
    for (const StatusRow& row : STATUS_TABLE)
    {
        if (row.status == status)
            row.raise();
    }
    // The level test skips the formatting when warnings are off. The cast matters because Poco's
    // %d expects an int argument and does not accept a std::uint8_t.
    if (logger().warning())
        logger().warning(Poco::format("Unknown KNXnet/IP status code %d", static_cast<int>(status)));
    // Here the code is the raw status instead of a class default: 0x2A, which has no row, gives
    // code 42, not 0x100B.
    throw KnxNetIpException("Unknown KNXnet/IP status code", static_cast<int>(status));
}

} // namespace access
} // namespace lumora
