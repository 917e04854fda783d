/*
 * Gives the layer error codes their names and raises them as exceptions. The text comes from a
 * table searched by code, with the caller's own text as second choice and a general text as the
 * last.
 */
#include "kernel/core/LayerError.h"

#include <Poco/Exception.h>
#include <Poco/Format.h>

namespace lumora {
namespace kernel {

namespace {

struct ErrorName
{
    int code;
    const char* name;
};

// Searched from the front, so the order is free, but each code needs its own entry to be named.
const ErrorName ERROR_NAMES[] = {
    {LAYER_PROTOCOL_ERROR, "Protocol Error"},
    {LAYER_REPEATED, "Repeated"},
    {LAYER_SEQUENCE_NUMBER_ERROR, "Sequence Number Error"},
    {LAYER_IGNORED, "Ignored"},
    {LAYER_DISCONNECTED, "Disconnected"},
    {LAYER_REJECTED, "Rejected"},
    {LAYER_NO_RESPONSE, "No response from device"},
    {LAYER_NO_LAYERS_DEFINED, "No Layers Defined"},
    {LAYER_PACKET_ERROR, "Packet Error"},
    {LAYER_NO_MORE_CONNECTIONS, "No More Connections"},
    {LAYER_CONNECTION_FAILED, "Could not open transport layer connection"},
    {LAYER_NO_CONFIRM, "No confirm from device (T-Ack missing)"},
};

} // namespace

// A listed code wins over the fallback: 0x3004 with the text "Protocol stack stopped" still gives
// "Disconnected".
std::string layerErrorText(int code, const std::string& fallback)
{
    for (const ErrorName& entry : ERROR_NAMES)
    {
        if (entry.code == code)
            return entry.name;
    }
    return fallback.empty() ? std::string("Unknown Kernel Error") : fallback;
}

// The type thrown is Poco::Exception itself, so handlers for KernelException and its subclasses do
// not catch it; the code tells the failures apart.
void throwLayerError(int code, const std::string& errorText, const std::string& layerName)
{
    throw Poco::Exception(Poco::format("Layer: %s Error: %s", layerName, layerErrorText(code, errorText)), code);
}

} // namespace kernel
} // namespace lumora
