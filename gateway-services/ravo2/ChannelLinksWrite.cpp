/*
 * Writes up to four links of one channel, each with a request of its own. write() stores the links
 * as properties and run() reads them back in order, both through linkInput so that the keys agree.
 */
#include "ravo2/ChannelLinksWrite.h"

#include "connector/SdkKeys.h"
#include "ravo2/GatewayProperties.h"
#include "ravo2/Ravo2Keys.h"

namespace ravo2 {

namespace {

// No dot before the number, unlike the output keys of ChannelLinksRead.
std::string linkInput(unsigned n)
{
    return keys::INPUT_LINK + std::to_string(n);
}

} // namespace

ChannelLinksWrite::ChannelLinksWrite(ServicePortPtr servicePort) : Ravo2Service(std::move(servicePort))
{
    setProperty(lumora::keys::SERVICE_TYPE, std::string("ravo2.ChannelLinksWrite"));
    setProperty(keys::INPUT_CHANNEL_INDEX, Poco::UInt8(0));
    // Gives run() an empty value for a link that nobody sets, which it then skips.
    for (unsigned n = 1; n <= LINKS; ++n)
        setProperty(linkInput(n), std::vector<uint8_t>());
}

ChannelLinksWrite::~ChannelLinksWrite() = default;

bool ChannelLinksWrite::write(uint16_t individualAddress, uint8_t channelIndex, const std::vector<uint8_t>& link1,
    const std::vector<uint8_t>& link2, const std::vector<uint8_t>& link3, const std::vector<uint8_t>& link4)
{
    setIndividualAddress(individualAddress);
    setProperty(keys::INPUT_CHANNEL_INDEX, channelIndex);
    setProperty(linkInput(1), link1);
    setProperty(linkInput(2), link2);
    setProperty(linkInput(3), link3);
    setProperty(linkInput(4), link4);
    return execute();
}

bool ChannelLinksWrite::run()
{
    const uint8_t channel = getAs<Poco::UInt8>(keys::INPUT_CHANNEL_INDEX);
    if (channel >= property::MAX_CHANNELS)
        invalidInput(keys::INPUT_CHANNEL_INDEX);
    const uint8_t propertyId = static_cast<uint8_t>(property::CHANNEL_LINKS + channel);
    for (unsigned n = 1; n <= LINKS; ++n)
    {
        const std::vector<uint8_t> link = getBytes(linkInput(n));
        if (link.empty())
            continue;
        if (link.size() != property::LINK_SIZE)
            invalidInput(linkInput(n));
        // The element is the link's own number, so skipped links do not shift the others: with
        // only links 1 and 3 given, elements 1 and 3 are written and element 2 is left alone.
        writeProperty(propertyId, 1, static_cast<uint16_t>(n), link);
    }
    return true;
}

} // namespace ravo2
