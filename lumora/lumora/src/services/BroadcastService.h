#ifndef Lumora_Services_BroadcastService_INCLUDED
#define Lumora_Services_BroadcastService_INCLUDED

#include "services/Service.h"

namespace lumora {
namespace services {

/// A service sent to all devices: group destination 0, normal or system
/// broadcast by "input.SystemBroadcast" (default false).
class BroadcastService : public Service
{
public:
    /// Service defaults, then "service.type" "BroadcastService" and
    /// "input.SystemBroadcast" false.
    explicit BroadcastService(ServicePortPtr servicePort);
    ~BroadcastService() override;

protected:
    /// The Service step, then group addressing, destination 0, broadcast
    /// flag 1 (0 for a system broadcast), system priority.
    void prepareTelegram(knx::AbstractFrame& telegram) override;
};

} // namespace services
} // namespace lumora

#endif
