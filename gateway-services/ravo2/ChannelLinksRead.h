#ifndef Ravo2_ChannelLinksRead_INCLUDED
#define Ravo2_ChannelLinksRead_INCLUDED

#include "ravo2/Ravo2Service.h"

#include <string>
#include <vector>

namespace ravo2 {

/// Reads the first "input.LinkCount" links of channel "input.ChannelIndex"
/// (property 101 + channel), two per request: link n lands under
/// "output.Link.n". A two-link answer must hold 8 bytes (DeviceErrorException
/// "Datatype size error: Link", 0x2006); a last single link is stored as
/// answered. A channel of 32 or more: InvalidInputParameterException
/// "input.ChannelIndex" before any request; "input.LinkCount" has no default.
class ChannelLinksRead : public Ravo2Service
{
public:
    explicit ChannelLinksRead(ServicePortPtr servicePort);
    ~ChannelLinksRead() override;

    /// Sets the address, channel and link count, then execute.
    bool read(uint16_t individualAddress, uint8_t channelIndex, uint8_t linkCount);

    /// "output.Link.n".
    static std::string linkKey(unsigned n);

protected:
    bool run() override;
};

/// The outputs of a finished ChannelLinksRead.
class ChannelLinksRead_Out
{
public:
    explicit ChannelLinksRead_Out(const ChannelLinksRead& service);

    /// The bytes of link n (counted from 1); Poco::NotFoundException when
    /// the link was not read.
    std::vector<uint8_t> getLink(unsigned n) const;

private:
    const ChannelLinksRead* _service;
};

} // namespace ravo2

#endif
