#ifndef Ravo2_IDBaseWrite_INCLUDED
#define Ravo2_IDBaseWrite_INCLUDED

#include "ravo2/Ravo2Service.h"

namespace ravo2 {

/// Changes the third byte of the gateway's EnOcean ID base to
/// "input.SubID": reads ID base and remaining write cycles (IDBaseRead as a
/// sub-service), then writes the changed 4 bytes to property 53 (verified).
/// The gateway is not restarted here.
///
/// The ID base can be written only a limited number of times: with no
/// remaining write cycles the run stops before the write with
/// DeviceErrorException "No write cycles left for the ID base" (0x2006).
class IDBaseWrite : public Ravo2Service
{
public:
    static constexpr std::size_t SUB_ID_INDEX = 2;

    explicit IDBaseWrite(ServicePortPtr servicePort);
    ~IDBaseWrite() override;

    /// Sets the address and "input.SubID", then execute.
    bool write(uint16_t individualAddress, uint8_t subId);

protected:
    bool run() override;
};

} // namespace ravo2

#endif
