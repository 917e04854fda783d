/*
 * Reads the links of one channel in pairs and stores each under its own numbered key. read() puts
 * the inputs into properties, run() turns them into requests, and linkKey gives run() and the _Out
 * class the same key for a link.
 */
#include "ravo2/ChannelLinksRead.h"

#include "connector/SdkKeys.h"
#include "ravo2/GatewayProperties.h"
#include "ravo2/Ravo2Keys.h"

namespace ravo2 {

ChannelLinksRead::ChannelLinksRead(ServicePortPtr servicePort) : Ravo2Service(std::move(servicePort))
{
    setProperty(lumora::keys::SERVICE_TYPE, std::string("ravo2.ChannelLinksRead"));
    setProperty(keys::INPUT_CHANNEL_INDEX, Poco::UInt8(0));
    setProperty(keys::OUTPUT_CHANNEL_INDEX, Poco::UInt8(0));
}

ChannelLinksRead::~ChannelLinksRead() = default;

bool ChannelLinksRead::read(uint16_t individualAddress, uint8_t channelIndex, uint8_t linkCount)
{
    setIndividualAddress(individualAddress);
    setProperty(keys::INPUT_CHANNEL_INDEX, channelIndex);
    setProperty(keys::INPUT_LINK_COUNT, linkCount);
    return execute();
}

std::string ChannelLinksRead::linkKey(unsigned n)
{
    return keys::OUTPUT_LINK + "." + std::to_string(n);
}

bool ChannelLinksRead::run()
{
    const uint8_t channel = getAs<Poco::UInt8>(keys::INPUT_CHANNEL_INDEX);
    const uint8_t count = getAs<Poco::UInt8>(keys::INPUT_LINK_COUNT);
    if (channel >= property::MAX_CHANNELS)
        invalidInput(keys::INPUT_CHANNEL_INDEX);
    const uint8_t propertyId = static_cast<uint8_t>(property::CHANNEL_LINKS + channel);

    // Five links take three requests: elements 1-2, 3-4, then 5 alone. A count of 0 sends none and
    // still succeeds. The index is wider than the count on purpose: at count 255 a uint8_t would
    // step from 254 back to 0 and never end the loop.
    for (unsigned i = 0; i < count; i += 2)
    {
        const uint16_t start = static_cast<uint16_t>(i + 1);
        if (count - i == 1)
        {
            setProperty(linkKey(i + 1), readProperty(propertyId, 1, start));
            continue;
        }
        const std::vector<uint8_t> answer = readProperty(propertyId, 2, start);
        // Checked before the split, which would otherwise reach past the end of a short answer.
        if (answer.size() != 2 * property::LINK_SIZE)
            deviceError("Datatype size error: Link");
        setProperty(linkKey(i + 1), std::vector<uint8_t>(answer.begin(), answer.begin() + property::LINK_SIZE));
        setProperty(linkKey(i + 2), std::vector<uint8_t>(answer.begin() + property::LINK_SIZE, answer.end()));
    }
    // Set last, so after an exception it still holds its earlier value although some links may
    // already be stored.
    setProperty(keys::OUTPUT_CHANNEL_INDEX, Poco::UInt8(channel));
    return true;
}

ChannelLinksRead_Out::ChannelLinksRead_Out(const ChannelLinksRead& service) : _service(&service)
{
}

std::vector<uint8_t> ChannelLinksRead_Out::getLink(unsigned n) const
{
    return _service->getProperty(ChannelLinksRead::linkKey(n)).extract<std::vector<uint8_t>>();
}

} // namespace ravo2
