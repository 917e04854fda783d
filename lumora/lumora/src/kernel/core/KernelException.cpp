/*
 * Defines the members of the kernel exception classes through the Poco macros, which generate the
 * constructors, the name, the copy and the rethrow of each class. The macros use typeid for the
 * class name, hence the typeinfo include. Error codes are not given here: they are default
 * arguments in the header's declarations.
 */
#include "kernel/core/KernelException.h"

#include <typeinfo>

namespace lumora {
namespace kernel {

// The second argument must be the same base as in the header, since the generated constructors
// pass their arguments on to it. The text is what name() returns; a message given at the throw is
// appended to it in displayText().
POCO_IMPLEMENT_EXCEPTION(KernelException, Poco::Exception, "lumoraKernel exception")
POCO_IMPLEMENT_EXCEPTION(ConfirmTimeoutException, KernelException, "No confirm from device")
POCO_IMPLEMENT_EXCEPTION(ConnectionFailedException, KernelException,
    "Could not open transport layer connection. No confirm from device or it rejected the connection.")
POCO_IMPLEMENT_EXCEPTION(ConnectionFailedNoResponseException, ConnectionFailedException,
    "Could not open transport layer connection.\nNo confirm from device.")
POCO_IMPLEMENT_EXCEPTION(ConnectionFailedRejectedException, ConnectionFailedException,
    "Could not open transport layer connection.\nDevice rejected the connection.")
POCO_IMPLEMENT_EXCEPTION(DisconnectedException, KernelException, "Connection Disconnected")
POCO_IMPLEMENT_EXCEPTION(NoResponseFromDeviceException, KernelException, "No response from device")
POCO_IMPLEMENT_EXCEPTION(NegativeConfirmException, NoResponseFromDeviceException,
    "No response from device (received negative L_Data.con)")
POCO_IMPLEMENT_EXCEPTION(NoLayersDefinedException, KernelException, "No layers defined")
POCO_IMPLEMENT_EXCEPTION(NoMoreConnectionsException, KernelException, "No more connections allowed")
POCO_IMPLEMENT_EXCEPTION(PacketException, KernelException, "Packet type not supported")

} // namespace kernel
} // namespace lumora
