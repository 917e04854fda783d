/*
 * Defines the texts behind the constants that the header declares. The include is required for
 * linking: a const object at namespace scope is local to its source file unless an extern
 * declaration comes first. The strings are built during dynamic initialization, so initializers of
 * static objects in other source files must not rely on them. Changing a text changes the key for
 * every user of the constant at once.
 */
#include "connector/SdkKeys.h"

namespace lumora {
namespace keys {

const std::string FRAME_TIMESTAMP("frame.timestamp");
const std::string FRAME_PROTOCOL("frame.protocol");
const std::string FRAME_CONNECTOR_DESCRIPTION("frame.connector_description");

// This text is also the beginning of the next one, so a search by prefix finds both; compare whole
// keys.
const std::string FRAME_SECURITY("frame.security");
const std::string FRAME_SECURITY_SEQUENCE_NUMBER("frame.security.sequence_number");

const std::string KNX_INDIVIDUAL_ADDRESS("knx.individual_address");
const std::string KNX_KEYRING_ID("knx.keyring_id");
const std::string KNX_LAZY_CONFIRM("knx.lazy_confirm");
const std::string KNX_MEDIA_TYPES("knx.media_types");
const std::string KNX_RF_DOMAIN_ADDRESS("knx.rf_domain_address");
// The text follows the "knx.ip." pattern of a key, although the constant is named as a port type.
const std::string TUNNELING_PORT_TYPE("knx.ip.tunneling");
// Distinct from "knx.individual_address" above; the two can hold different addresses on one port.
const std::string KNX_IP_TUNNEL_INDIVIDUAL_ADDRESS("knx.ip.tunnel_individual_address");
const std::string KNX_USE_DATA_SEC("knx.use_data_sec");

// Type names are written without a dot, unlike the property keys below.
const std::string CONNECTOR_TYPE_NAME("Connector");
const std::string PORT_TYPE("port.type");
const std::string LAST_ERROR_CODE("last_error_code");
const std::string LAST_ERROR_MESSAGE("last_error_message");

const std::string SERVICE_TYPE_NAME("Service");
const std::string SERVICE_TYPE("service.type");
const std::string SERVICE_RUNNING("service.running");
const std::string SERVICE_CANCEL("service.cancel");
// Separate from the connector's "last_error_code", so setting one leaves the other unchanged.
const std::string SERVICE_ERROR_CODE("service.error_code");
const std::string SERVICE_START_TIMESTAMP("service.start_timestamp");
const std::string SERVICE_FINISH_TIMESTAMP("service.finish_timestamp");
// These two input keys use lower case with underscores, while the later ones use capitals, as in
// "input.WaitTime". String comparison is case-sensitive, so the spelling must match exactly.
const std::string INPUT_TIMEOUT("input.timeout");
const std::string INPUT_HOP_COUNT("input.hop_count");

const std::string DEVICE_SERVICE_TYPE_NAME("DeviceService");
const std::string BROADCAST_SERVICE_TYPE_NAME("BroadcastService");
// The plain read name below is the beginning of this one; only a comparison of the full text tells
// the two services apart.
const std::string INDIVIDUAL_ADDRESS_PROG_MODE_READ_SINGLE_TYPE_NAME("IndividualAddressProgModeReadSingle");
const std::string INDIVIDUAL_ADDRESS_PROG_MODE_READ_TYPE_NAME("IndividualAddressProgModeRead");
const std::string FUNCTION_PROPERTY_COMMAND_TYPE_NAME("FunctionPropertyCommand");
const std::string FUNCTION_PROPERTY_STATE_READ_TYPE_NAME("FunctionPropertyStateRead");
const std::string PROPERTY_VALUE_READ_TYPE_NAME("PropertyValueRead");
const std::string PROPERTY_VALUE_WRITE_TYPE_NAME("PropertyValueWrite");
const std::string DEVICE_DESCRIPTOR_TYPE0_READ_TYPE_NAME("DeviceDescriptorType0Read");
const std::string MEMORY_READ_TYPE_NAME("MemoryRead");
const std::string MEMORY_WRITE_TYPE_NAME("MemoryWrite");
const std::string RESTART_DEVICE_TYPE0_TYPE_NAME("RestartDeviceType0");
const std::string SWITCH_PROG_MODE_TYPE_NAME("SwitchProgMode");

const std::string INPUT_INDIVIDUAL_ADDRESS("input.IndividualAddress");
const std::string INPUT_CONNECTION_ORIENTED("input.ConnectionOriented");
const std::string INPUT_MAX_APDU_LENGTH("input.MaxApduLength");
const std::string INPUT_SYSTEM_BROADCAST("input.SystemBroadcast");
const std::string INPUT_WAIT_TIME("input.WaitTime");
const std::string OUTPUT_INDIVIDUAL_ADDRESS("output.IndividualAddress");
// Differs from the key above only by its plural ending, and is a separate property.
const std::string OUTPUT_INDIVIDUAL_ADDRESSES("output.IndividualAddresses");
const std::string INPUT_OBJECT_INDEX("input.ObjectIndex");
const std::string INPUT_PROPERTY_ID("input.PropertyId");
const std::string INPUT_DATA("input.Data");
// Input and output keys share the part after the dot. The prefix keeps "input.ObjectIndex" and
// "output.ObjectIndex" apart, so a result does not overwrite the request value.
const std::string OUTPUT_OBJECT_INDEX("output.ObjectIndex");
const std::string OUTPUT_PROPERTY_ID("output.PropertyId");
const std::string OUTPUT_RETURN_CODE("output.ReturnCode");
const std::string OUTPUT_DATA("output.Data");
const std::string INPUT_START_INDEX("input.StartIndex");
const std::string INPUT_NUMBER_OF_ELEMENTS("input.NumberOfElements");
const std::string OUTPUT_START_INDEX("output.StartIndex");
const std::string OUTPUT_NUMBER_OF_ELEMENTS("output.NumberOfElements");
const std::string INPUT_VERIFY_RESPONSE_DATA("input.VerifyResponseData");
const std::string OUTPUT_MASK_VERSION("output.MaskVersion");
const std::string INPUT_ADDRESS("input.Address");
// Also the beginning of "input.NumberOfElements", which is a different key.
const std::string INPUT_NUMBER("input.Number");
const std::string OUTPUT_ADDRESS("output.Address");
const std::string OUTPUT_NUMBER("output.Number");
const std::string INPUT_DEVICE_SUPPORTS_VERIFY_MODE("input.DeviceSupportsVerifyMode");
// The double t belongs to the key text; a literal with another spelling would not match it.
const std::string INPUT_VERIFY_PRINCIPLE_WRITTING("input.VerifyPrincipleWritting");
const std::string INPUT_ENABLE_PROG_MODE("input.EnableProgMode");
const std::string INPUT_REALISATION_TYPE("input.RealisationType");

} // namespace keys
} // namespace lumora
