/*
 * Reads the selected attributes of a range of channels and collects them in one output list per
 * attribute. Inputs and outputs are properties of the service: read() stores the inputs, run()
 * takes them back, checks the range and sends the requests. One-byte attributes go block by block
 * through a table, titles channel by channel through appendTitles. The _Out class is a view that
 * fetches the lists from the service when asked.
 */
#include "ravo2/ChannelConfigurationRead.h"

#include "connector/SdkKeys.h"
#include "ravo2/GatewayProperties.h"
#include "ravo2/Ravo2Keys.h"

#include <algorithm>
#include <array>

namespace ravo2 {

namespace {

// The one-byte attributes: mask bit (property 80 + bit) and output list, in
// the order in which they are read.
struct ByteAttribute
{
    uint8_t bit;
    const std::string& key;
};

// Bits 1 and 7 are absent because they select the title parts, which are longer than a byte per
// channel and take their own path in run().
const std::array<ByteAttribute, 7> BYTE_ATTRIBUTES = {{{0, keys::OUTPUT_MODES}, {2, keys::OUTPUT_RORGS},
    {3, keys::OUTPUT_FUNCTIONS}, {4, keys::OUTPUT_TYPES}, {5, keys::OUTPUT_MAX_LINKS}, {6, keys::OUTPUT_ICONS},
    {8, keys::OUTPUT_FLAGS}}};

constexpr uint8_t TITLE_1_BIT = 1;
constexpr uint8_t TITLE_2_BIT = 7;

bool selected(uint32_t mask, uint8_t bit)
{
    // The shift binds tighter than the &: mask 0x102 with bit 8 gives 1, with bit 7 gives 2 & 1,
    // that is 0.
    return (mask >> bit & 1) != 0;
}

} // namespace

ChannelConfigurationRead::ChannelConfigurationRead(ServicePortPtr servicePort) : Ravo2Service(std::move(servicePort))
{
    setProperty(lumora::keys::SERVICE_TYPE, std::string("ravo2.ChannelConfigurationRead"));
    setProperty(keys::INPUT_CHANNEL_INDEX, Poco::UInt8(0));
    // This default fits only a start at channel 0; with a later start the count must be lowered,
    // or run() rejects the range.
    setProperty(keys::INPUT_COUNT, Poco::UInt8(property::MAX_CHANNELS));
    setProperty(keys::INPUT_ATTRIBUTES, Poco::UInt32(property::ALL_CHANNEL_ATTRIBUTES));
    setProperty(keys::OUTPUT_CHANNEL_INDEX, Poco::UInt8(0));
    setProperty(keys::OUTPUT_COUNT, Poco::UInt8(0));
    setProperty(keys::OUTPUT_ATTRIBUTES, Poco::UInt32(0));
    // Empty lists from the start let the _Out getters return an empty result before the first run.
    for (const ByteAttribute& attribute : BYTE_ATTRIBUTES)
        setProperty(attribute.key, std::vector<uint8_t>());
    setProperty(keys::OUTPUT_TITLES, std::vector<std::string>());
}

ChannelConfigurationRead::~ChannelConfigurationRead() = default;

bool ChannelConfigurationRead::read(uint16_t individualAddress, uint8_t channelIndex, uint8_t count, uint32_t attributes)
{
    setIndividualAddress(individualAddress);
    setProperty(keys::INPUT_CHANNEL_INDEX, channelIndex);
    setProperty(keys::INPUT_COUNT, count);
    setProperty(keys::INPUT_ATTRIBUTES, attributes);
    return execute();
}

std::vector<uint8_t> ChannelConfigurationRead::blocks(uint8_t count)
{
    std::vector<uint8_t> sizes;
    // The comparison is strict so that a full last block is left to the line after the loop: 32
    // gives 10, 10, 10, 2, while 20 gives 10, 10 with no block of 0. A count of 0 gives no blocks.
    while (count > BLOCK_SIZE)
    {
        sizes.push_back(BLOCK_SIZE);
        count = static_cast<uint8_t>(count - BLOCK_SIZE);
    }
    if (count > 0)
        sizes.push_back(count);
    return sizes;
}

bool ChannelConfigurationRead::run()
{
    const uint8_t first = getAs<Poco::UInt8>(keys::INPUT_CHANNEL_INDEX);
    const uint8_t count = getAs<Poco::UInt8>(keys::INPUT_COUNT);
    // The sum is computed as int and cannot wrap at 256: channel 30 with count 2 passes, with
    // count 3 it makes 33 and is rejected.
    if (count == 0 || first + count > property::MAX_CHANNELS)
        invalidInput(keys::INPUT_COUNT);

    // The loop below appends to what the properties hold, so without this reset a second run would
    // add its values to those of the first.
    for (const ByteAttribute& attribute : BYTE_ATTRIBUTES)
        setProperty(attribute.key, std::vector<uint8_t>());
    setProperty(keys::OUTPUT_TITLES, std::vector<std::string>());

    const uint32_t mask = getAs<Poco::UInt32>(keys::INPUT_ATTRIBUTES);
    uint8_t start = first;
    for (uint8_t size : blocks(count))
    {
        for (const ByteAttribute& attribute : BYTE_ATTRIBUTES)
        {
            if (!selected(mask, attribute.bit))
                continue;
            // Channels count from 0 but property elements from 1. Channel 5 with count 25 is read
            // as 10, 10 and 5 elements starting at 6, 16 and 26.
            const std::vector<uint8_t> answer = readProperty(
                static_cast<uint8_t>(property::CHANNEL_MODE + attribute.bit), size, static_cast<uint16_t>(start + 1));
            std::vector<uint8_t> values = getBytes(attribute.key);
            values.insert(values.end(), answer.begin(), answer.end());
            setProperty(attribute.key, values);
        }
        start = static_cast<uint8_t>(start + size);
    }

    // Collected locally and stored once both parts are read, so an exception from a request leaves
    // the title output empty, while the byte lists keep the blocks read so far.
    std::vector<std::string> titles;
    if (selected(mask, TITLE_1_BIT))
        appendTitles(property::CHANNEL_TITLE_1, first, count, titles);
    // With both parts selected, the second part of the channel at position i stands at count + i;
    // with this bit alone it stands at i.
    if (selected(mask, TITLE_2_BIT))
        appendTitles(property::CHANNEL_TITLE_2, first, count, titles);
    setProperty(keys::OUTPUT_TITLES, titles);

    setProperty(keys::OUTPUT_CHANNEL_INDEX, Poco::UInt8(first));
    setProperty(keys::OUTPUT_COUNT, Poco::UInt8(count));
    setProperty(keys::OUTPUT_ATTRIBUTES, Poco::UInt32(mask));
    return true;
}

void ChannelConfigurationRead::appendTitles(
    uint8_t propertyId, uint8_t first, uint8_t count, std::vector<std::string>& titles)
{
    for (unsigned channel = first; channel < unsigned(first) + count; ++channel)
    {
        const std::vector<uint8_t> answer = readProperty(propertyId, 1, static_cast<uint16_t>(channel + 1));
        // Without a zero byte the whole answer becomes the title. An empty answer adds an empty
        // string, so positions still match the channels.
        const auto end = std::find(answer.begin(), answer.end(), 0);
        titles.emplace_back(answer.begin(), end);
    }
}

// Keeps a pointer, so the service must outlive this object, and a later run changes what the
// getters return.
ChannelConfigurationRead_Out::ChannelConfigurationRead_Out(const ChannelConfigurationRead& service)
    : _service(&service)
{
}

std::vector<uint8_t> ChannelConfigurationRead_Out::bytes(const std::string& key) const
{
    return _service->getProperty(key).extract<std::vector<uint8_t>>();
}

std::vector<uint8_t> ChannelConfigurationRead_Out::getModes() const
{
    return bytes(keys::OUTPUT_MODES);
}

std::vector<uint8_t> ChannelConfigurationRead_Out::getRorgs() const
{
    return bytes(keys::OUTPUT_RORGS);
}

std::vector<uint8_t> ChannelConfigurationRead_Out::getFunctions() const
{
    return bytes(keys::OUTPUT_FUNCTIONS);
}

std::vector<uint8_t> ChannelConfigurationRead_Out::getTypes() const
{
    return bytes(keys::OUTPUT_TYPES);
}

std::vector<uint8_t> ChannelConfigurationRead_Out::getMaxLinks() const
{
    return bytes(keys::OUTPUT_MAX_LINKS);
}

std::vector<uint8_t> ChannelConfigurationRead_Out::getIcons() const
{
    return bytes(keys::OUTPUT_ICONS);
}

std::vector<uint8_t> ChannelConfigurationRead_Out::getFlags() const
{
    return bytes(keys::OUTPUT_FLAGS);
}

std::vector<std::string> ChannelConfigurationRead_Out::getTitles() const
{
    return _service->getProperty(keys::OUTPUT_TITLES).extract<std::vector<std::string>>();
}

} // namespace ravo2
