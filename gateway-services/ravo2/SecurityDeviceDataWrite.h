#ifndef Ravo2_SecurityDeviceDataWrite_INCLUDED
#define Ravo2_SecurityDeviceDataWrite_INCLUDED

#include "ravo2/Ravo2Service.h"

#include <vector>

namespace ravo2 {

/// Writes the record of secure device "input.DeviceIndex": "input.EnoId"
/// (4 bytes), "input.Slf", "input.Rlc" (4 bytes), "input.Key" (16 bytes),
/// as three commands on function property 156 (12, 12 and 7 data bytes).
/// Wrong lengths: InvalidInputParameterException naming the first wrong key
/// (EnoId, Rlc, Key), before any request. A refusal empties the three byte
/// inputs and raises NegativeResponseException; parts sent before stay
/// written.
class SecurityDeviceDataWrite : public Ravo2Service
{
public:
    explicit SecurityDeviceDataWrite(ServicePortPtr servicePort);
    ~SecurityDeviceDataWrite() override;

    /// Sets the address, index and record fields, then execute.
    bool write(uint16_t individualAddress, uint8_t deviceIndex, const std::vector<uint8_t>& enoId, uint8_t slf,
        const std::vector<uint8_t>& rlc, const std::vector<uint8_t>& key);

    /// The device-service checks, then the three lengths in record order.
    void validateInputs() override;

protected:
    bool run() override;
};

} // namespace ravo2

#endif
