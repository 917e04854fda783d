#ifndef Ravo2_SecurityChannelDataWrite_INCLUDED
#define Ravo2_SecurityChannelDataWrite_INCLUDED

#include "ravo2/Ravo2Service.h"

#include <vector>

namespace ravo2 {

/// Writes the security record of channel "input.ChannelIndex": "input.Key"
/// (16 bytes) then "input.Rlc" (4 bytes), as two commands on function
/// property 157 ([c + 1, 0] + bytes 0-9, [c + 1, 1] + bytes 10-19).
/// Wrong lengths: InvalidInputParameterException naming the key, before any
/// request. A refusal empties both inputs and raises
/// NegativeResponseException; a part written before stays written.
class SecurityChannelDataWrite : public Ravo2Service
{
public:
    explicit SecurityChannelDataWrite(ServicePortPtr servicePort);
    ~SecurityChannelDataWrite() override;

    /// Sets the address, channel, key and rolling code, then execute.
    bool write(uint16_t individualAddress, uint8_t channelIndex, const std::vector<uint8_t>& key,
        const std::vector<uint8_t>& rlc);

    /// The device-service checks, then "input.Key" (16) and "input.Rlc" (4).
    void validateInputs() override;

protected:
    bool run() override;
};

} // namespace ravo2

#endif
