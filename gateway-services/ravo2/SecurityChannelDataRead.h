#ifndef Ravo2_SecurityChannelDataRead_INCLUDED
#define Ravo2_SecurityChannelDataRead_INCLUDED

#include "ravo2/Ravo2Service.h"

#include <vector>

namespace ravo2 {

/// Reads the security record of channel "input.ChannelIndex" (function
/// property 157, parts 0 and 1): "output.Key" gets its first 16 bytes,
/// "output.Rlc" the rest. Both outputs are emptied at the start and again
/// when the gateway refuses (NegativeResponseException, 0x200E). Joined data
/// shorter than a key: DeviceErrorException "Datatype size error" (0x2006).
class SecurityChannelDataRead : public Ravo2Service
{
public:
    explicit SecurityChannelDataRead(ServicePortPtr servicePort);
    ~SecurityChannelDataRead() override;

    /// Sets the address and channel, then execute.
    bool read(uint16_t individualAddress, uint8_t channelIndex);

protected:
    bool run() override;

private:
    void clearOutputs();
};

/// The outputs of a finished SecurityChannelDataRead.
class SecurityChannelDataRead_Out
{
public:
    explicit SecurityChannelDataRead_Out(const SecurityChannelDataRead& service);

    std::vector<uint8_t> getKey() const;
    std::vector<uint8_t> getRlc() const;

private:
    const SecurityChannelDataRead* _service;
};

} // namespace ravo2

#endif
