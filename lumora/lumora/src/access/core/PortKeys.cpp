/*
 * Defines the key texts and default values that the KNX ports share, grouped as general KNX,
 * tunnelling, transport, routing and USB. They are namespace-scope objects constructed during
 * start-up, so a static initialiser in another translation unit must not read their contents.
 * Apart from the type keys, a constant's name does not always mirror its text, so search for the
 * text itself when tracing a stored value.
 */
#include "access/core/PortKeys.h"

namespace lumora {
namespace keys {

// A plain name without the "knx." prefix that the keys below carry.
const std::string KNX_PORT_TYPE_NAME("KnxPort");
const std::string KNX_AUTO_REINITIALIZE_AFTER_RESET("knx.auto_reinitialize_after_reset");
const std::string KNX_FILTER_RF_DOMAIN_ADDRESS("knx.filter_rf_domain_address");
const std::string KNX_IS_TLL_SUPPORTED("knx.is_tll_supported");
const std::string KNX_KNX_BUS_STATE("knx.knx_bus_state");
const std::string KNX_L_DATA_CONFIRM_TIMEOUT("knx.l_data_confirm_timeout");
const std::string KNX_LAYER("knx.layer");
const std::string KNX_MANUFACTURER_ID("knx.manufacturer_id");
const std::string KNX_MASK_VERSION("knx.mask_version");
const std::string KNX_MAX_APDU_LENGTH("knx.max_apdu_length");
const std::string KNX_PL_DOMAIN_ADDRESS("knx.pl_domain_address");
const std::string KNX_PROGRAMMING_MODE("knx.programming_mode");
const std::string KNX_PROTOCOL("knx.protocol");
const std::string KNX_ROUTE_TRANSPORT_PACKET("knx.route_transport_packet");
const std::string KNX_SERIAL_NUMBER("knx.serial_number");
const std::string KNX_SUPPORTED_LAYERS("knx.supported_layers");
const std::string KNX_SUPPORTED_PROTOCOLS("knx.supported_protocols");

// These three sit directly under "knx.ip.", so a search by the prefix "knx.ip.tunneling." does not
// find them.
const std::string KNX_IP_ADDITIONAL_INDIVIDUAL_ADDRESSES("knx.ip.additional_individual_addresses");
const std::string KNX_IP_NETWORK_INTERFACE("knx.ip.network_interface");
const std::string KNX_IP_TUNNEL_REQUESTED_INDIVIDUAL_ADDRESS("knx.ip.tunnel_requested_individual_address");
const std::string TUNNELING_CORE_VERSION("knx.ip.tunneling.core_version");
const std::string TUNNELING_DEVICE_NAME("knx.ip.tunneling.device_name");
const std::string TUNNELING_IP_ADDRESS("knx.ip.tunneling.ip_address");
const std::string TUNNELING_IS_ROUTING_SERVICE_SUPPORTED("knx.ip.tunneling.is_routing_service_supported");
const std::string TUNNELING_MAC_ADDRESS("knx.ip.tunneling.mac_address");
const std::string TUNNELING_SERVER_PORT("knx.ip.tunneling.server_port");
const std::string TUNNELING_SUPPORTED_TRANSPORT_PROTOCOLS("knx.ip.tunneling.supported_transport_protocols");
const std::string TUNNELING_TRANSPORT_PROTOCOL("knx.ip.tunneling.transport_protocol");
const std::string TUNNELING_TUNNELING_VERSION("knx.ip.tunneling.tunneling_version");
const std::string TUNNELING_USE_NAT_MODE("knx.ip.tunneling.use_nat_mode");
// The digits 01_ and 02_ belong to the text although the constants' names leave them out. Sorted
// by text, digits come before letters: 01_ first, then the two 02_ keys, then authenticationCode,
// password and user_id.
const std::string TUNNELING_SECURITY_IS_SECURITY_SUPPORTED("knx.ip.tunneling.security.01_is_security_supported");
const std::string TUNNELING_SECURITY_IS_MANAGEMENT_SECURE("knx.ip.tunneling.security.02_is_management_secure");
const std::string TUNNELING_SECURITY_IS_TUNNELING_SECURE("knx.ip.tunneling.security.02_is_tunneling_secure");
// Written in camel case, unlike its neighbours. Changing the spelling would make it a different
// key, and values stored under the old one would no longer be found.
const std::string TUNNELING_SECURITY_AUTHENTICATION_CODE("knx.ip.tunneling.security.authenticationCode");
const std::string TUNNELING_SECURITY_PASSWORD("knx.ip.tunneling.security.password");
const std::string TUNNELING_SECURITY_USER_ID("knx.ip.tunneling.security.user_id");
// A value, not a key: the IPv4 unspecified address, which names no particular interface.
const std::string DEFAULT_NETWORK_INTERFACE("0.0.0.0");

// The "ip.transport." and "transport." keys are separate properties, so setting one leaves the
// other unchanged. The texts spell acktimeout as one word, while the constants split it.
const std::string IP_TRANSPORT_ACK_TIMEOUT("ip.transport.acktimeout");
const std::string IP_TRANSPORT_REPETITIONS("ip.transport.repetitions");
const std::string IP_TRANSPORT_TUNNELING_SLOTS("ip.transport.tunneling_slots");
const std::string TRANSPORT_ACK_TIMEOUT("transport.acktimeout");
const std::string TRANSPORT_REPETITIONS("transport.repetitions");

// Both a complete type key and the beginning of the routing property keys below, so a type has to
// be compared as a whole, as createKnxPort does; a prefix test would also accept
// "knx.ip.routing.auto_adapt".
const std::string ROUTING_PORT_TYPE("knx.ip.routing");
const std::string ROUTING_AUTO_ADAPT("knx.ip.routing.auto_adapt");
const std::string ROUTING_DELAY_TIME("knx.ip.routing.delay_time");
const std::string ROUTING_FILTER_DESTINATION("knx.ip.routing.filter_destination");
const std::string ROUTING_MULTICAST_ADDRESS("knx.ip.routing.multicast_address");
const std::string ROUTING_NETWORK_INTERFACE("knx.ip.routing.network_interface");
const std::string ROUTING_NUMBER_OF_ROUTING_DEVICES("knx.ip.routing.number_of_routing_devices");
const std::string ROUTING_TIME_TO_LIVE("knx.ip.routing.time_to_live");
const std::string ROUTING_SECURITY_IS_SECURE("knx.ip.routing.security.01_is_secure");
const std::string ROUTING_SECURITY_BACKBONE_KEY("knx.ip.routing.security.backbone_key");
const std::string DEFAULT_ROUTING_MULTICAST_ADDRESS("224.0.23.12");
const std::string DEFAULT_ROUTING_NETWORK_INTERFACE("0.0.0.0");
// The same text as the routing default but a constant of its own, so that changing the default
// does not move the system address.
const std::string SYSTEM_MULTICAST_ADDRESS("224.0.23.12");

const std::string USB_PORT_TYPE("knx.usb");
// The text has a dot between index and internal where the constant has an underscore.
const std::string USB_INDEX_INTERNAL("knx.usb.index.internal");
const std::string USB_MANUFACTURER_STRING("knx.usb.manufacturer_string");
const std::string USB_PRODUCT_ID("knx.usb.product_id");
const std::string USB_PRODUCT_STRING("knx.usb.product_string");
const std::string USB_SERIAL_NUMBER_STRING("knx.usb.serial_number_string");
const std::string USB_VENDOR_ID("knx.usb.vendor_id");

const std::vector<unsigned char> DEFAULT_ROUTING_SERIAL_NUMBER{0x00, 0xFA, 0x52, 0x37, 0x00, 0x01};

} // namespace keys
} // namespace lumora
