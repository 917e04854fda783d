#ifndef Ravo2_ChannelConfigurationRead_INCLUDED
#define Ravo2_ChannelConfigurationRead_INCLUDED

#include "ravo2/Ravo2Service.h"

#include <string>
#include <vector>

namespace ravo2 {

/// Reads channel attributes of "input.Count" channels (1 to 32, default 32)
/// from "input.ChannelIndex" (default 0): for each bit n of
/// "input.Attributes" (default 0x1FF) property 80 + n. One-byte attributes
/// are read in blocks of at most 10 channels and appended, as the gateway
/// sends them, to "output.Modes", "output.Rorgs", "output.Functions",
/// "output.Types", "output.MaxLinks", "output.Icons" and "output.Flags";
/// the two title parts (bits 1 and 7) are read one channel per request and
/// appended to "output.Titles" (all first parts, then all second parts),
/// each cut at its first zero byte. "output.ChannelIndex", "output.Count"
/// and "output.Attributes" echo the run's inputs.
///
/// A count of 0 or one that passes channel 32: InvalidInputParameterException
/// "input.Count" (0x2005) before any request.
class ChannelConfigurationRead : public Ravo2Service
{
public:
    static constexpr uint8_t BLOCK_SIZE = 10;

    explicit ChannelConfigurationRead(ServicePortPtr servicePort);
    ~ChannelConfigurationRead() override;

    /// Sets the address and the three inputs, then execute.
    bool read(uint16_t individualAddress, uint8_t channelIndex, uint8_t count, uint32_t attributes);

    /// The block sizes for count channels: 10, 10, ..., then the rest.
    static std::vector<uint8_t> blocks(uint8_t count);

protected:
    bool run() override;

private:
    void appendTitles(uint8_t propertyId, uint8_t first, uint8_t count, std::vector<std::string>& titles);
};

/// The outputs of a finished ChannelConfigurationRead.
class ChannelConfigurationRead_Out
{
public:
    explicit ChannelConfigurationRead_Out(const ChannelConfigurationRead& service);

    std::vector<uint8_t> getModes() const;
    std::vector<uint8_t> getRorgs() const;
    std::vector<uint8_t> getFunctions() const;
    std::vector<uint8_t> getTypes() const;
    std::vector<uint8_t> getMaxLinks() const;
    std::vector<uint8_t> getIcons() const;
    std::vector<uint8_t> getFlags() const;
    std::vector<std::string> getTitles() const;

private:
    std::vector<uint8_t> bytes(const std::string& key) const;

    const ChannelConfigurationRead* _service;
};

} // namespace ravo2

#endif
