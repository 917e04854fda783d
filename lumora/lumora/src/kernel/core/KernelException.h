#ifndef Lumora_Kernel_KernelException_INCLUDED
#define Lumora_Kernel_KernelException_INCLUDED

#include <Poco/Exception.h>

namespace lumora {
namespace kernel {

/// The kernel's exception family. Each class has a fixed name text with
/// which its display text begins; the kernel throws them with a code only,
/// so the display text is the name alone. The service port catches
/// NegativeConfirmException, NoResponseFromDeviceException and
/// DisconnectedException by type, so the hierarchy matters.
///
///   KernelException                         0x3000 (link-layer adapter)
///   ConfirmTimeoutException                 0x300B
///   ConnectionFailedException               (base only)
///     ConnectionFailedNoResponseException   0x300A
///     ConnectionFailedRejectedException     0x300A
///   DisconnectedException                   0x3004
///   NoResponseFromDeviceException           (base only)
///     NegativeConfirmException              0x3006
///   NoLayersDefinedException                0x3007
///   NoMoreConnectionsException              0x3009
///   PacketException                         0x3008
POCO_DECLARE_EXCEPTION_CODE(, KernelException, Poco::Exception, 0x3000)
POCO_DECLARE_EXCEPTION_CODE(, ConfirmTimeoutException, KernelException, 0x300B)
POCO_DECLARE_EXCEPTION_CODE(, ConnectionFailedException, KernelException, 0x300A)
POCO_DECLARE_EXCEPTION_CODE(, ConnectionFailedNoResponseException, ConnectionFailedException, 0x300A)
POCO_DECLARE_EXCEPTION_CODE(, ConnectionFailedRejectedException, ConnectionFailedException, 0x300A)
POCO_DECLARE_EXCEPTION_CODE(, DisconnectedException, KernelException, 0x3004)
POCO_DECLARE_EXCEPTION_CODE(, NoResponseFromDeviceException, KernelException, 0x3006)
POCO_DECLARE_EXCEPTION_CODE(, NegativeConfirmException, NoResponseFromDeviceException, 0x3006)
POCO_DECLARE_EXCEPTION_CODE(, NoLayersDefinedException, KernelException, 0x3007)
POCO_DECLARE_EXCEPTION_CODE(, NoMoreConnectionsException, KernelException, 0x3009)
POCO_DECLARE_EXCEPTION_CODE(, PacketException, KernelException, 0x3008)

} // namespace kernel
} // namespace lumora

#endif
