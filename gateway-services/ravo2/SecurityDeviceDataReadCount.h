#ifndef Ravo2_SecurityDeviceDataReadCount_INCLUDED
#define Ravo2_SecurityDeviceDataReadCount_INCLUDED

#include "ravo2/Ravo2Service.h"

namespace ravo2 {

/// Reads the number of secure devices of the gateway (state read [0] of
/// function property 156) into "output.Count" (absent until read). A
/// refusal: NegativeResponseException; an answer without data: Poco's
/// index error (Poco::RangeException "Datatype size error").
class SecurityDeviceDataReadCount : public Ravo2Service
{
public:
    explicit SecurityDeviceDataReadCount(ServicePortPtr servicePort);
    ~SecurityDeviceDataReadCount() override;

    /// Sets "input.IndividualAddress", then execute.
    bool read(uint16_t individualAddress);

protected:
    bool run() override;
};

/// The output of a finished SecurityDeviceDataReadCount.
class SecurityDeviceDataReadCount_Out
{
public:
    explicit SecurityDeviceDataReadCount_Out(const SecurityDeviceDataReadCount& service);

    uint8_t getCount() const;

private:
    const SecurityDeviceDataReadCount* _service;
};

} // namespace ravo2

#endif
