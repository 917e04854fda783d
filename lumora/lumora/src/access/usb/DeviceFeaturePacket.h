#ifndef Lumora_Access_Usb_DeviceFeaturePacket_INCLUDED
#define Lumora_Access_Usb_DeviceFeaturePacket_INCLUDED

#include "access/core/TransportPacket.h"

#include <cstdint>

namespace lumora {
namespace access {

/// The joined body of one KNX USB device feature transfer (protocol
/// "usb_feature"): the feature identifier, then the feature value. The
/// service identifier (Get 1, Response 2, Set 3, Info 4) comes from the EMI
/// id byte of the transfer's start report. Made by the USB transport on its
/// receive worker and read by the USB port.
class DeviceFeaturePacket : public TransportPacket
{
public:
    using Ptr = std::shared_ptr<DeviceFeaturePacket>;

    /// A copy of body; service identifier 0.
    explicit DeviceFeaturePacket(const Bytes& body);
    ~DeviceFeaturePacket() override;

    int getServiceIdentifier() const { return _serviceIdentifier; }
    void setServiceIdentifier(int serviceIdentifier) { _serviceIdentifier = serviceIdentifier; }

private:
    int _serviceIdentifier{0};
};

} // namespace access
} // namespace lumora

#endif
