#ifndef Lumora_Connector_SdkKeys_INCLUDED
#define Lumora_Connector_SdkKeys_INCLUDED

// Property keys and type names of the SDK core and the services, each text
// defined once. Readers and writers use these constants, never a literal of
// their own; a text that two classes both define compares equal by value, so
// compare keys as texts, never by address. The constants are built before
// main and never written afterwards. The port keys that only the ports use
// are in access/core/PortKeys.h.

#include <string>

namespace lumora {
namespace keys {

// Packet properties, written by every packet while packet properties are enabled.
extern const std::string FRAME_TIMESTAMP;
extern const std::string FRAME_PROTOCOL;
extern const std::string FRAME_CONNECTOR_DESCRIPTION;

// Secure frame keys of the KNX security layer.
extern const std::string FRAME_SECURITY;
extern const std::string FRAME_SECURITY_SEQUENCE_NUMBER;

// KNX port keys that the kernel, the stack and the services read from the
// port they run on; the ports write them (the ports' other keys are in
// access/core/PortKeys.h). "knx.ip.tunneling" is also the value of
// "port.type" of a tunnelling port.
extern const std::string KNX_INDIVIDUAL_ADDRESS;
extern const std::string KNX_KEYRING_ID;
extern const std::string KNX_LAZY_CONFIRM;
extern const std::string KNX_MEDIA_TYPES;
extern const std::string KNX_RF_DOMAIN_ADDRESS;
extern const std::string TUNNELING_PORT_TYPE;
extern const std::string KNX_IP_TUNNEL_INDIVIDUAL_ADDRESS;
extern const std::string KNX_USE_DATA_SEC;

// Connector base: the type name of a plain connector and its base properties.
extern const std::string CONNECTOR_TYPE_NAME;
extern const std::string PORT_TYPE;
extern const std::string LAST_ERROR_CODE;
extern const std::string LAST_ERROR_MESSAGE;

// Service framework.
extern const std::string SERVICE_TYPE_NAME;
extern const std::string SERVICE_TYPE;
extern const std::string SERVICE_RUNNING;
extern const std::string SERVICE_CANCEL;
extern const std::string SERVICE_ERROR_CODE;
extern const std::string SERVICE_START_TIMESTAMP;
extern const std::string SERVICE_FINISH_TIMESTAMP;
extern const std::string INPUT_TIMEOUT;
extern const std::string INPUT_HOP_COUNT;

// Service type names (the values of "service.type").
extern const std::string DEVICE_SERVICE_TYPE_NAME;
extern const std::string BROADCAST_SERVICE_TYPE_NAME;
extern const std::string INDIVIDUAL_ADDRESS_PROG_MODE_READ_SINGLE_TYPE_NAME;
extern const std::string INDIVIDUAL_ADDRESS_PROG_MODE_READ_TYPE_NAME;
extern const std::string FUNCTION_PROPERTY_COMMAND_TYPE_NAME;
extern const std::string FUNCTION_PROPERTY_STATE_READ_TYPE_NAME;
extern const std::string PROPERTY_VALUE_READ_TYPE_NAME;
extern const std::string PROPERTY_VALUE_WRITE_TYPE_NAME;
extern const std::string DEVICE_DESCRIPTOR_TYPE0_READ_TYPE_NAME;
extern const std::string MEMORY_READ_TYPE_NAME;
extern const std::string MEMORY_WRITE_TYPE_NAME;
extern const std::string RESTART_DEVICE_TYPE0_TYPE_NAME;
extern const std::string SWITCH_PROG_MODE_TYPE_NAME;

// Service input and output keys; several service classes share a text.
extern const std::string INPUT_INDIVIDUAL_ADDRESS;
extern const std::string INPUT_CONNECTION_ORIENTED;
extern const std::string INPUT_MAX_APDU_LENGTH;
extern const std::string INPUT_SYSTEM_BROADCAST;
extern const std::string INPUT_WAIT_TIME;
extern const std::string OUTPUT_INDIVIDUAL_ADDRESS;
extern const std::string OUTPUT_INDIVIDUAL_ADDRESSES;
extern const std::string INPUT_OBJECT_INDEX;
extern const std::string INPUT_PROPERTY_ID;
extern const std::string INPUT_DATA;
extern const std::string OUTPUT_OBJECT_INDEX;
extern const std::string OUTPUT_PROPERTY_ID;
extern const std::string OUTPUT_RETURN_CODE;
extern const std::string OUTPUT_DATA;
extern const std::string INPUT_START_INDEX;
extern const std::string INPUT_NUMBER_OF_ELEMENTS;
extern const std::string OUTPUT_START_INDEX;
extern const std::string OUTPUT_NUMBER_OF_ELEMENTS;
extern const std::string INPUT_VERIFY_RESPONSE_DATA;
extern const std::string OUTPUT_MASK_VERSION;
extern const std::string INPUT_ADDRESS;
extern const std::string INPUT_NUMBER;
extern const std::string OUTPUT_ADDRESS;
extern const std::string OUTPUT_NUMBER;
extern const std::string INPUT_DEVICE_SUPPORTS_VERIFY_MODE;
extern const std::string INPUT_VERIFY_PRINCIPLE_WRITTING;
extern const std::string INPUT_ENABLE_PROG_MODE;
extern const std::string INPUT_REALISATION_TYPE;

} // namespace keys
} // namespace lumora

#endif
