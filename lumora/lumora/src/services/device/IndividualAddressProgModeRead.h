#ifndef Lumora_Services_Device_IndividualAddressProgModeRead_INCLUDED
#define Lumora_Services_Device_IndividualAddressProgModeRead_INCLUDED

#include "services/BroadcastService.h"

#include <mutex>
#include <vector>

namespace lumora {
namespace connector {
class Packet;
}
namespace services {

/// Typed view of the output of a finished programming-mode read.
class IndividualAddressProgModeRead_Out
{
public:
    explicit IndividualAddressProgModeRead_Out(const utility::PropertyCollection& service);

    /// "output.IndividualAddresses"; Poco errors "Can not extract empty
    /// value." or "Can not convert %s to %s.".
    std::vector<uint16_t> getIndividualAddresses() const;

private:
    const utility::PropertyCollection& _service;
};

/// Broadcasts A_IndividualAddress_Read and collects, for "input.WaitTime"
/// ms (500), the source addresses of every A_IndividualAddress_Response:
/// the devices whose programming mode is on, in the order of their answers,
/// duplicates kept ("output.IndividualAddresses").
///
/// During the collection the response connector's received-packet signal
/// calls onResponse on the connector's notification thread; the addresses
/// are read by the running thread only after that handler is disconnected.
class IndividualAddressProgModeRead : public BroadcastService
{
public:
    static constexpr unsigned int DEFAULT_WAIT_TIME_MS = 500;

    explicit IndividualAddressProgModeRead(ServicePortPtr servicePort);
    /// Sub-service: the parent's service port and, after the defaults, its inputs.
    explicit IndividualAddressProgModeRead(const Service& parent);
    ~IndividualAddressProgModeRead() override;

    /// Writes "input.WaitTime", then execute.
    bool read(unsigned int waitTimeMs);

protected:
    /// A negative confirmation of the broadcast ends the collection early
    /// and still succeeds; cancellation ends it with OperationCancelledException.
    bool run() override;

private:
    void initProperties();
    void onResponse(std::shared_ptr<connector::Packet> packet);
    void collect();

    std::mutex _mutex;
    std::vector<uint16_t> _addresses;
};

} // namespace services
} // namespace lumora

#endif
