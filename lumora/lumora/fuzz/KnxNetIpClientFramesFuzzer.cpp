// The KNXnet/IP client's own frames (search, connect, connection state,
// disconnect, device configuration and tunnelling, with their HPAIs, CRIs,
// CRDs and DIBs): one received datagram read as each of them, checked, and
// written back out when it was valid.

#include "FuzzSupport.h"

#include "knx/AbstractFormatter.h"
#include "knxnetip-formats/KnxNetIpFrames.h"

LUMORA_FUZZ_QUIET_LOGGING

namespace {

template <class Frame>
void readAs(const lumora::fuzz::Bytes& datagram)
{
    lumora::fuzz::tolerate([&] {
        Frame frame;
        lumora::knx::readFrom(frame, datagram);
        if (!frame.isValid())
            return;
        lumora::fuzz::Bytes written;
        lumora::knx::writeTo(frame, written);
    });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    using namespace lumora::knx;
    const lumora::fuzz::Bytes datagram(data, data + size);
    readAs<SearchRequestFrame>(datagram);
    readAs<SearchResponseFrame>(datagram);
    readAs<TunnelingConnectRequestFrame>(datagram);
    readAs<ExtendedTunnelingConnectRequestFrame>(datagram);
    readAs<ManagementConnectRequestFrame>(datagram);
    readAs<GenericPositiveConnectResponseFrame>(datagram);
    readAs<NegativeConnectResponseFrame>(datagram);
    readAs<ConnectionStateRequestFrame>(datagram);
    readAs<ConnectionStateResponseFrame>(datagram);
    readAs<DisconnectRequestFrame>(datagram);
    readAs<DisconnectResponseFrame>(datagram);
    readAs<DeviceConfigurationRequestFrame>(datagram);
    readAs<DeviceConfigurationAckFrame>(datagram);
    readAs<TunnelingRequestFrame>(datagram);
    readAs<TunnelingAckFrame>(datagram);
    readAs<GenericDataAckFrame>(datagram);
    return 0;
}
