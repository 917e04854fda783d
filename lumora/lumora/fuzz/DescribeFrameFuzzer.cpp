// Describing a frame of every protocol: the bus monitor describes whatever a
// port receives, and a telegram list file holds bytes of every protocol.
// The first byte chooses the protocol (0 detects it from the bytes), the rest
// is the frame; the whole input is also described with protocol detection.

#include "FuzzSupport.h"

#include "frame/FrameDescriber.h"
#include "frame/ProtocolDetection.h"
#include "utility/PropertyCollection.h"

LUMORA_FUZZ_QUIET_LOGGING

namespace {

// 0 asks for detection; 1..7 are the protocols the describer knows, 8 one it does not.
const char* const PROTOCOL_NAMES[] = {"", "knx", "KNXnet/IP", "usb", "stack_rpc", "zebo.tcp", "zebo", "ft12", "other"};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    using lumora::fuzz::tolerate;
    tolerate([&] {
        lumora::utility::PropertyCollection properties;
        lumora::frame::describeFrame(properties, data, size, "detect");
    });
    if (size == 0)
        return 0;
    const unsigned selector = data[0] % 9;
    tolerate([&] {
        lumora::utility::PropertyCollection properties;
        lumora::frame::describeFrame(properties, data + 1, size - 1, static_cast<int>(selector));
    });
    tolerate([&] {
        lumora::utility::PropertyCollection properties;
        lumora::frame::describeFrame(properties, data + 1, size - 1, PROTOCOL_NAMES[selector]);
    });
    tolerate([&] { lumora::frame::detectProtocol(data + 1, size - 1); });
    return 0;
}
