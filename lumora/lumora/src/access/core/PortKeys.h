#ifndef Lumora_Access_PortKeys_INCLUDED
#define Lumora_Access_PortKeys_INCLUDED

// Property keys, port type keys and defaults of the KNX ports, each text
// defined once (see connector/SdkKeys.h for the rules). The port keys that
// the kernel, the stack and the services read live in connector/SdkKeys.h,
// below those layers, and come with this header. The port type keys
// "knx.ip.tunneling", "knx.ip.routing" and "knx.usb" are also the values of
// "port.type" of those ports and the keys by which the port factory creates
// them; stored user ports and property editors find values by these texts.

#include "connector/SdkKeys.h"

#include <string>
#include <vector>

namespace lumora {
namespace keys {

// KNX port keys.
extern const std::string KNX_PORT_TYPE_NAME;
extern const std::string KNX_AUTO_REINITIALIZE_AFTER_RESET;
extern const std::string KNX_FILTER_RF_DOMAIN_ADDRESS;
extern const std::string KNX_IS_TLL_SUPPORTED;
extern const std::string KNX_KNX_BUS_STATE;
extern const std::string KNX_L_DATA_CONFIRM_TIMEOUT;
extern const std::string KNX_LAYER;
extern const std::string KNX_MANUFACTURER_ID;
extern const std::string KNX_MASK_VERSION;
extern const std::string KNX_MAX_APDU_LENGTH;
extern const std::string KNX_PL_DOMAIN_ADDRESS;
extern const std::string KNX_PROGRAMMING_MODE;
extern const std::string KNX_PROTOCOL;
extern const std::string KNX_ROUTE_TRANSPORT_PACKET;
extern const std::string KNX_SERIAL_NUMBER;
extern const std::string KNX_SUPPORTED_LAYERS;
extern const std::string KNX_SUPPORTED_PROTOCOLS;

// KNXnet/IP tunnelling port keys.
extern const std::string KNX_IP_ADDITIONAL_INDIVIDUAL_ADDRESSES;
extern const std::string KNX_IP_NETWORK_INTERFACE;
extern const std::string KNX_IP_TUNNEL_REQUESTED_INDIVIDUAL_ADDRESS;
extern const std::string TUNNELING_CORE_VERSION;
extern const std::string TUNNELING_DEVICE_NAME;
extern const std::string TUNNELING_IP_ADDRESS;
extern const std::string TUNNELING_IS_ROUTING_SERVICE_SUPPORTED;
extern const std::string TUNNELING_MAC_ADDRESS;
extern const std::string TUNNELING_SERVER_PORT;
extern const std::string TUNNELING_SUPPORTED_TRANSPORT_PROTOCOLS;
extern const std::string TUNNELING_TRANSPORT_PROTOCOL;
extern const std::string TUNNELING_TUNNELING_VERSION;
extern const std::string TUNNELING_USE_NAT_MODE;
extern const std::string TUNNELING_SECURITY_IS_SECURITY_SUPPORTED;
extern const std::string TUNNELING_SECURITY_IS_MANAGEMENT_SECURE;
extern const std::string TUNNELING_SECURITY_IS_TUNNELING_SECURE;
extern const std::string TUNNELING_SECURITY_AUTHENTICATION_CODE;
extern const std::string TUNNELING_SECURITY_PASSWORD;
extern const std::string TUNNELING_SECURITY_USER_ID;
extern const std::string DEFAULT_NETWORK_INTERFACE;

// KNXnet/IP transport keys of the tunnelling connection and of the KNXnet/IP connector underneath.
extern const std::string IP_TRANSPORT_ACK_TIMEOUT;
extern const std::string IP_TRANSPORT_REPETITIONS;
extern const std::string IP_TRANSPORT_TUNNELING_SLOTS;
extern const std::string TRANSPORT_ACK_TIMEOUT;
extern const std::string TRANSPORT_REPETITIONS;

// KNXnet/IP routing port keys.
extern const std::string ROUTING_PORT_TYPE;
extern const std::string ROUTING_AUTO_ADAPT;
extern const std::string ROUTING_DELAY_TIME;
extern const std::string ROUTING_FILTER_DESTINATION;
extern const std::string ROUTING_MULTICAST_ADDRESS;
extern const std::string ROUTING_NETWORK_INTERFACE;
extern const std::string ROUTING_NUMBER_OF_ROUTING_DEVICES;
extern const std::string ROUTING_TIME_TO_LIVE;
extern const std::string ROUTING_SECURITY_IS_SECURE;
extern const std::string ROUTING_SECURITY_BACKBONE_KEY;
extern const std::string DEFAULT_ROUTING_MULTICAST_ADDRESS;
extern const std::string DEFAULT_ROUTING_NETWORK_INTERFACE;
extern const std::string SYSTEM_MULTICAST_ADDRESS;

// KNX USB port keys.
extern const std::string USB_PORT_TYPE;
extern const std::string USB_INDEX_INTERNAL;
extern const std::string USB_MANUFACTURER_STRING;
extern const std::string USB_PRODUCT_ID;
extern const std::string USB_PRODUCT_STRING;
extern const std::string USB_SERIAL_NUMBER_STRING;
extern const std::string USB_VENDOR_ID;

/// Default KNX serial number of the KNXnet/IP routing port: manufacturer code
/// (2 bytes, big-endian), then a fixed device number (4 bytes).
extern const std::vector<unsigned char> DEFAULT_ROUTING_SERIAL_NUMBER;

} // namespace keys
} // namespace lumora

#endif
