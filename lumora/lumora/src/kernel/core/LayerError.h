#ifndef Lumora_Kernel_LayerError_INCLUDED
#define Lumora_Kernel_LayerError_INCLUDED

#include <string>

namespace lumora {
namespace kernel {

/// Error codes that a layer sets on a ProtocolPacket. IGNORED marks a packet
/// that a layer consumed: it ends the packet's travel but is no failure.
enum LayerError
{
    LAYER_PROTOCOL_ERROR = 0x3000,
    LAYER_REPEATED = 0x3001,
    LAYER_SEQUENCE_NUMBER_ERROR = 0x3002,
    LAYER_IGNORED = 0x3003,
    LAYER_DISCONNECTED = 0x3004,
    LAYER_REJECTED = 0x3005,
    LAYER_NO_RESPONSE = 0x3006,
    LAYER_NO_LAYERS_DEFINED = 0x3007,
    LAYER_PACKET_ERROR = 0x3008,
    LAYER_NO_MORE_CONNECTIONS = 0x3009,
    LAYER_CONNECTION_FAILED = 0x300A,
    LAYER_NO_CONFIRM = 0x300B
};

/// The name of a layer error code ("Rejected"); for any other code the
/// fallback when it is not empty, else "Unknown Kernel Error". Any thread.
std::string layerErrorText(int code, const std::string& fallback);

/// Throws a plain Poco::Exception with the message "Layer: <layerName>
/// Error: <layerErrorText(code, errorText)>" and the given code.
[[noreturn]] void throwLayerError(int code, const std::string& errorText, const std::string& layerName);

} // namespace kernel
} // namespace lumora

#endif
