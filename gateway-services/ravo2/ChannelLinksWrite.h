#ifndef Ravo2_ChannelLinksWrite_INCLUDED
#define Ravo2_ChannelLinksWrite_INCLUDED

#include "ravo2/Ravo2Service.h"

#include <vector>

namespace ravo2 {

/// Writes links 1 to 4 ("input.Link1" to "input.Link4", 4 bytes each; an
/// empty link is skipped) of channel "input.ChannelIndex" (0 to 31) to
/// property 101 + channel, one verified write per link. Each link is checked
/// when its turn comes: a link of another size raises
/// InvalidInputParameterException naming its key after the links before it
/// were written.
class ChannelLinksWrite : public Ravo2Service
{
public:
    static constexpr unsigned LINKS = 4;

    explicit ChannelLinksWrite(ServicePortPtr servicePort);
    ~ChannelLinksWrite() override;

    /// Sets the address, channel and the four links, then execute.
    bool write(uint16_t individualAddress, uint8_t channelIndex, const std::vector<uint8_t>& link1,
        const std::vector<uint8_t>& link2, const std::vector<uint8_t>& link3, const std::vector<uint8_t>& link4);

protected:
    bool run() override;
};

} // namespace ravo2

#endif
