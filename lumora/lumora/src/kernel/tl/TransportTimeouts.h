#ifndef Lumora_Kernel_TransportTimeouts_INCLUDED
#define Lumora_Kernel_TransportTimeouts_INCLUDED

namespace lumora {
namespace kernel {

/// The two timers of a transport connection. The defaults are those of the
/// KNX transport layer; tests inject shorter ones.
struct TransportTimeouts
{
    /// A connection without traffic is aborted after this time.
    long connectionMs = 6000;
    /// An unacknowledged T_Data_Connected is repeated after this time.
    long acknowledgeMs = 3000;
};

} // namespace kernel
} // namespace lumora

#endif
