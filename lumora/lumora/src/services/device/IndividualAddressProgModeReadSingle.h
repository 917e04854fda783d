#ifndef Lumora_Services_Device_IndividualAddressProgModeReadSingle_INCLUDED
#define Lumora_Services_Device_IndividualAddressProgModeReadSingle_INCLUDED

#include "services/BroadcastService.h"

namespace lumora {
namespace services {

/// Typed view of the output of a finished single programming-mode read.
class IndividualAddressProgModeReadSingle_Out
{
public:
    explicit IndividualAddressProgModeReadSingle_Out(const utility::PropertyCollection& service);

    /// "output.IndividualAddress" (16-bit).
    uint16_t getIndividualAddress() const;

private:
    const utility::PropertyCollection& _service;
};

/// Finds the one device in programming mode: runs an
/// IndividualAddressProgModeRead as sub-service ("input.WaitTime",
/// "input.SystemBroadcast" passed on) and stores its single address in
/// "output.IndividualAddress".
class IndividualAddressProgModeReadSingle : public BroadcastService
{
public:
    explicit IndividualAddressProgModeReadSingle(ServicePortPtr servicePort);
    ~IndividualAddressProgModeReadSingle() override;

    /// Writes "input.WaitTime", then execute.
    bool read(unsigned int waitTimeMs);

protected:
    /// NoDeviceInProgModeException (0x2009) without answer,
    /// MoreDevicesInProgModeException (0x200A) for more than one answer
    /// (one device answering twice included).
    bool run() override;
};

} // namespace services
} // namespace lumora

#endif
