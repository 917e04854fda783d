// KNXnet/IP datagrams as the access code receives them: the frame over the
// datagram, its check, the typed body of its service type (discovery,
// description with its DIBs, extended search, sessions, IP Secure, tunnelling
// features), the body's check and description. Then the bytes after the
// first two as a body of the service type those two bytes name.

#include "FuzzSupport.h"

#include "frame/knxnetip/BodyFactory.h"
#include "frame/knxnetip/KnxNetIpFrame.h"
#include "utility/PropertyCollection.h"

LUMORA_FUZZ_QUIET_LOGGING

namespace {

void describeBody(const std::shared_ptr<lumora::frame::AbstractProtocolFrame>& body)
{
    if (!body)
        return;
    lumora::fuzz::tolerate([&] { body->isValid(); });
    lumora::fuzz::tolerate([&] {
        lumora::utility::PropertyCollection properties;
        body->toProperties(properties);
    });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    using lumora::fuzz::tolerate;
    const lumora::fuzz::Bytes datagram(data, data + size);
    tolerate([&] {
        const lumora::frame::knxnetip::KnxNetIpFrame frame(datagram);
        if (!frame.isValid())
            return;
        frame.getServiceType();
        describeBody(frame.createBody());
        lumora::utility::PropertyCollection properties;
        frame.toProperties(properties);
    });
    if (size < 2)
        return 0;
    const auto serviceType = static_cast<uint16_t>(data[0] << 8 | data[1]);
    tolerate([&] {
        describeBody(lumora::frame::knxnetip::createKnxNetIpBody(serviceType, data + 2, static_cast<uint32_t>(size - 2)));
    });
    return 0;
}
