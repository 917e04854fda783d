#ifndef Ravo2_SecurityDeviceDataClear_INCLUDED
#define Ravo2_SecurityDeviceDataClear_INCLUDED

#include "ravo2/Ravo2Service.h"

namespace ravo2 {

/// Deletes every secure device of the gateway: one command on function
/// property 156 whose data is the family's 4-byte clear guard. A refusal:
/// NegativeResponseException.
class SecurityDeviceDataClear : public Ravo2Service
{
public:
    explicit SecurityDeviceDataClear(ServicePortPtr servicePort);
    ~SecurityDeviceDataClear() override;

    /// Sets "input.IndividualAddress", then execute.
    bool clear(uint16_t individualAddress);

protected:
    bool run() override;
};

} // namespace ravo2

#endif
