/*
 * Builds a transport packet from a feature transfer's body and labels it "usb_feature".
 */
#include "access/usb/DeviceFeaturePacket.h"

namespace lumora {
namespace access {

DeviceFeaturePacket::DeviceFeaturePacket(const Bytes& body) :
    TransportPacket(body)
{
    setProtocol("usb_feature");
}

DeviceFeaturePacket::~DeviceFeaturePacket() = default;

} // namespace access
} // namespace lumora
