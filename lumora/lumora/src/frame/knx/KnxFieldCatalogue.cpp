/*
 * Answers, for a KNX frame name, which fields the frame has and which attributes belong to them.
 * Constant rows describe single fields, arrays of rows describe frames, and LAYOUT_BY_ID maps a
 * registry id to one of these arrays; frames with the same fields share an array. Both functions
 * at the end turn the name into an id through FrameNameRegistry and read that table, so its row
 * order must follow the registry ids. A name outside the registry lands on the empty row 0, after
 * which getFieldNames still tries two extra names. The functions change none of the tables.
 */
#include "frame/knx/KnxFieldCatalogue.h"

#include "frame/knx/FrameNameRegistry.h"

#include <iterator>

namespace lumora {
namespace frame {
namespace knx {

namespace {

// The hints are flag bits that can be combined in one row, as in HEX | INDIVIDUAL for new_address.
const unsigned int HEX = FIELD_HEX;
// A field with this hint still has its row in the table, in frame order.
const unsigned int HIDDEN = FIELD_HIDDEN;
// In these tables this flag is set only together with HEX, on 16-bit address fields.
const unsigned int INDIVIDUAL = FIELD_INDIVIDUAL_ADDRESS;

// Rows: name, bit size, hints, min bytes, max bytes, suffix, enumeration.

const FieldEnumEntry ADC_CHANNEL_ENTRIES[] = {
    {"0", "0"}, {"1 (Bus-Voltage)", "1"}, {"2", "2"}, {"3", "3"},
    {"4 (PEI-Type)", "4"}, {"5", "5"}, {"6", "6"}, {"7", "7"},
};
// Rows point to this object by address, so it must outlive the tables. The channel field is six
// bits wide (0 to 63), but only 0 to 7 have an entry.
const FieldEnumeration ADC_CHANNELS = enumerationOf(ADC_CHANNEL_ENTRIES);

// Each entry is the label first, then the field value as text. A set bit means the standard frame,
// a clear bit the extended one.
const FieldEnumEntry FRAME_TYPE_ENTRIES[] = {
    {"Extended Frame", "0"}, {"Standard Frame", "1"},
};
const FieldEnumeration FRAME_TYPES = enumerationOf(FRAME_TYPE_ENTRIES);

// The labels repeat the code in front of the text. The field is eight bits wide, so 0 and 8 to 255
// can occur in a frame without having an entry here.
const FieldEnumEntry ERASE_CODE_ENTRIES[] = {
    {"(1) Confirmed Restart", "1"},
    {"(2) Factory Reset", "2"},
    {"(3) Reset Individual Address", "3"},
    {"(4) Reset Application Programm", "4"},
    {"(5) Reset Parameter", "5"},
    {"(6) Reset Links", "6"},
    {"(7) Factory Reset without IA", "7"},
};
const FieldEnumeration ERASE_CODES = enumerationOf(ERASE_CODE_ENTRIES);

// Frame parts and cEMI management messages

const FieldSpec CONTROL_FIELD1[] = {
    {"frame_type_flag", "1", 0, nullptr, nullptr, nullptr, &FRAME_TYPES},
    {"repeat_flag", "1"},
    {"system_broadcast_flag", "1"},
    {"priority", "2"},
    {"acknowledge_request_flag", "1"},
    {"confirm_flag", "1"},
};
// 1 + 3 + 4 = 8 bits, exactly one octet; a three-bit hop count ranges from 0 to 7.
const FieldSpec CONTROL_FIELD2[] = {
    {"destination_address_type", "1"}, {"hop_count", "3"}, {"extended_frame_format", "4"},
};
const FieldSpec NPDU_FIELDS[] = {{"length", "8"}};
// 1 + 1 + 4 + 2 = 8 bits, one octet. The last two bits are the place where a group value frame
// carries the upper two bits of its APCI.
const FieldSpec TPDU_FIELDS[] = {
    {"data_control_flag", "1"}, {"numbered", "1"}, {"seq_no", "4"}, {"control_data", "2"},
};
// 1 + 3 + 1 + 3 = 8 bits, so the four fields fill one octet.
const FieldSpec SCF_FIELDS[] = {
    {"tool_access", "1"},
    {"security_algorithm_identifier", "3"},
    {"system_broadcast_flag", "1"},
    {"security_application_layer_service", "3"},
};
// A bit size of "-1" marks a field whose length depends on the frame. Without min and max bytes,
// as here, the row states no bounds.
const FieldSpec GENERIC_MESSAGE[] = {{"message_code", "8"}, {"data", "-1"}};
// Shared by the request and the indication, which have the same single field.
const FieldSpec M_RESET[] = {{"message_code", "8"}};
// The element count and start index share two bytes (4 + 12 bits), so the whole message is 8 + 16
// + 8 + 8 + 4 + 12 = 56 bits, or 7 bytes.
const FieldSpec M_PROP_WITHOUT_DATA[] = {
    {"message_code", "8"}, {"interface_object_type", "16"}, {"object_instance", "8"},
    {"property_id", "8"}, {"nr_of_elem", "4"}, {"start_index", "12"},
};
// Same seven bytes as above, then 0 to 50 bytes of data. Row members are filled by position, so
// the 0 for "no hints" must be written out to reach the min and max columns.
const FieldSpec M_PROP_WITH_DATA[] = {
    {"message_code", "8"}, {"interface_object_type", "16"}, {"object_instance", "8"},
    {"property_id", "8"}, {"nr_of_elem", "4"}, {"start_index", "12"}, {"data", "-1", 0, "0", "50"},
};
// The one-byte error stands where the variant with data has its data.
const FieldSpec M_PROP_NEGATIVE[] = {
    {"message_code", "8"}, {"interface_object_type", "16"}, {"object_instance", "8"},
    {"property_id", "8"}, {"nr_of_elem", "4"}, {"start_index", "12"}, {"error", "8"},
};
// Function properties have no element count or start index, so the fixed part is 8 + 16 + 8 + 8 =
// 40 bits, or 5 bytes.
const FieldSpec M_FUNC_PROP[] = {
    {"message_code", "8"}, {"interface_object_type", "16"}, {"object_instance", "8"}, {"property_id", "8"},
};
// Used by the command, state read and generic request rows alike; a change here reaches all three.
const FieldSpec M_FUNC_PROP_REQ[] = {
    {"message_code", "8"}, {"interface_object_type", "16"}, {"object_instance", "8"},
    {"property_id", "8"}, {"data", "-1", 0, "0", "50"},
};
// The return code comes before the data, which is why confirmations cannot use the request table.
const FieldSpec M_FUNC_PROP_CON[] = {
    {"message_code", "8"}, {"interface_object_type", "16"}, {"object_instance", "8"},
    {"property_id", "8"}, {"return_code", "8"}, {"data", "-1", 0, "0", "50"},
};

// Group value, ADC, device descriptor, memory and restart services (4-bit APCI)

const FieldSpec GROUP_VALUE_READ[] = {{"apci", "4"}};
// The data starts at the next whole byte; the six bits left over after the 4-bit APCI have no row.
const FieldSpec GROUP_VALUE_LONG[] = {{"apci", "4"}, {"data", "-1", 0, "0", "14"}};
// The value takes the six bits that the 4-bit APCI leaves free: 6 transport bits + 4 + 6 = 16, so
// the frame ends after two bytes.
const FieldSpec GROUP_VALUE_SHORT[] = {{"apci", "4"}, {"data", "6", HEX}};
// Lists both places a value can have after a 4-bit APCI: the six bits beside it and the bytes that
// follow.
const FieldSpec APCI_SHORT[] = {{"apci", "4"}, {"data_short", "6"}, {"data", "-1"}};
// The two null bounds and the null suffix only hold their positions, so that the enumeration
// pointer lands in the last column.
const FieldSpec ADC_READ[] = {
    {"apci", "4"}, {"channel_nr", "6", 0, nullptr, nullptr, nullptr, &ADC_CHANNELS}, {"read_count", "8"},
};
// The request fields come back first, then a 16-bit sum, which makes 8 + 16 = 24 bits, or 3 bytes,
// after the two APCI bytes.
const FieldSpec ADC_RESPONSE[] = {
    {"apci", "4"}, {"channel_nr", "6", 0, nullptr, nullptr, nullptr, &ADC_CHANNELS},
    {"read_count", "8"}, {"sum", "16"},
};
// The descriptor type sits in the six bits beside the APCI, so the request needs no further byte.
const FieldSpec DEVICE_DESCRIPTOR_READ[] = {{"apci", "4"}, {"descriptor_type", "6", HEX}};
const FieldSpec DEVICE_DESCRIPTOR_RESPONSE[] = {
    {"apci", "4"}, {"descriptor_type", "6", HEX}, {"device_descriptor", "-1", 0, "0", "14"},
};
// The byte count sits beside the APCI and has six bits, so one request covers at most 63 bytes.
const FieldSpec MEMORY_READ[] = {{"apci", "4"}, {"number", "6"}, {"address", "16", HEX}};
// The limit of 63 data bytes is the largest value of the 6-bit number field (2^6 - 1); the two
// belong together. Responses and writes share this table.
const FieldSpec MEMORY_WRITE[] = {
    {"apci", "4"}, {"number", "6"}, {"address", "16", HEX}, {"data", "-1", 0, "0", "63"},
};
// The rows cover 4 + 1 + 1 = 6 of the 10 bits after the transport bits; the other four have no
// row. Row sizes therefore cannot simply be added up to find a field's offset.
const FieldSpec RESTART_TYPE0[] = {{"apci", "4"}, {"response", "1", HIDDEN}, {"restart_type", "1", HIDDEN}};
// Keeps the two hidden bits of type 0 and adds two full bytes, the erase code with its labels and
// the channel.
const FieldSpec RESTART_TYPE1[] = {
    {"apci", "4"}, {"response", "1", HIDDEN}, {"restart_type", "1", HIDDEN},
    {"erase_code", "8", 0, nullptr, nullptr, nullptr, &ERASE_CODES}, {"channel_number", "8", HEX},
};
// The suffix column gives the unit of process_time, seconds; the nulls before it leave the bounds
// unset.
const FieldSpec RESTART_TYPE1_RESPONSE[] = {
    {"apci", "4"}, {"response", "1", HIDDEN}, {"restart_type", "1", HIDDEN},
    {"error_code", "8"}, {"process_time", "16", 0, nullptr, nullptr, "s"},
};

// Services with a 10-bit APCI

const FieldSpec APCI_ONLY[] = {{"apci", "10"}};
// A 10-bit APCI uses up the first two bytes, so unlike APCI_SHORT there is no six-bit value and
// data begins at byte 2.
const FieldSpec APCI_LONG[] = {{"apci", "10"}, {"data", "-1"}};
// Serves both AuthorizeResponse and KeyResponse, whose answers consist of the level alone.
const FieldSpec LEVEL[] = {{"apci", "10"}, {"level", "8"}};
const FieldSpec AUTHORIZE_REQUEST[] = {{"apci", "10"}, {"key", "32", HEX}};
// Level and key take 8 + 32 = 40 bits, or 5 bytes; with the two APCI bytes that is the 7-byte
// minimum of the KeyWrite frame.
const FieldSpec KEY_WRITE[] = {{"apci", "10"}, {"level", "8"}, {"key", "32", HEX}};
// Three services share this table. The individual address response is longer, but its bytes 8-11
// have no key in the frame class and so no row here.
const FieldSpec SERIAL_NUMBER[] = {{"apci", "10"}, {"serial_number", "48"}};
const FieldSpec INDIVIDUAL_ADDRESS_WRITE[] = {{"apci", "10"}, {"new_address", "16", HEX | INDIVIDUAL}};
// The rows end with the address at byte 9, although the frame has at least 14 bytes; the remaining
// bytes are not described.
const FieldSpec INDIVIDUAL_ADDRESS_SERIAL_NUMBER_WRITE[] = {
    {"apci", "10"}, {"serial_number", "48"}, {"new_address", "16", HEX | INDIVIDUAL},
};
// The domain address has 16 bits here and 48 in the RF table, so the Pl or Rf in the frame name
// decides which width is reported. Response and write share each table.
const FieldSpec DOMAIN_ADDRESS_PL[] = {{"apci", "10"}, {"domain_address", "16", HEX}};
const FieldSpec DOMAIN_ADDRESS_RF[] = {{"apci", "10"}, {"domain_address", "48"}};
// 8 + 8 + 16 + 8 = 40 bits, so five bytes follow the APCI. Type 1 has the same leading type byte
// but quite different fields after it.
const FieldSpec DOMAIN_ADDRESS_SELECTIVE_TYPE0[] = {
    {"apci", "10"}, {"type", "8", HIDDEN}, {"domain_address_base", "8", HEX},
    {"individual_address_start", "16", HEX | INDIVIDUAL}, {"individual_address_range", "8"},
};
// 8 + 48 + 48 + 8 = 112 bits, or 14 bytes after the APCI. The reserved byte has a row of its own
// here, hidden like the type.
const FieldSpec DOMAIN_ADDRESS_SELECTIVE_TYPE1[] = {
    {"apci", "10"}, {"type", "8", HIDDEN}, {"domain_address_start", "48", HEX},
    {"domain_address_end", "48", HEX}, {"reserved", "8", HIDDEN},
};
// Six bytes of serial number and two of address; used for the response and the write.
const FieldSpec DOMAIN_ADDRESS_SERIAL_NUMBER_PL[] = {
    {"apci", "10"}, {"serial_number", "48"}, {"domain_address", "16", HEX},
};
// Here the address is as long as the serial number, which gives 6 + 6 = 12 bytes after the APCI.
const FieldSpec DOMAIN_ADDRESS_SERIAL_NUMBER_RF[] = {
    {"apci", "10"}, {"serial_number", "48"}, {"domain_address", "48"},
};
// 48 + 32 + 8 + 128 = 216 bits, so 27 bytes follow the APCI, the last 16 of them the key.
const FieldSpec DOMAIN_ADDRESS_SERIAL_NUMBER_RESPONSE_IP[] = {
    {"apci", "10"}, {"serial_number", "48"}, {"multicast_address", "32", HEX},
    {"routing_security_version", "8", HEX}, {"backbone_key", "128"},
};
const FieldSpec DOMAIN_ADDRESS_SERIAL_NUMBER_WRITE_IP[] = {
    {"apci", "10"}, {"serial_number", "48"}, {"multicast_address", "32", HEX},
};
// Handle and sequence number share one byte (4 + 4 bits), so each ranges from 0 to 15.
const FieldSpec FILE_STREAM_INFO_REPORT[] = {
    {"apci", "10"}, {"file_handle", "4"}, {"file_block_sequence_number", "4"}, {"file_block", "-1"},
};
// Two id bytes and up to 12 data bytes make at most 14 bytes after the APCI. The command and the
// state read share this table.
const FieldSpec FUNCTION_PROPERTY_COMMAND[] = {
    {"apci", "10"}, {"object_index", "8"}, {"property_id", "8"}, {"data", "-1", 0, "0", "12"},
};
// The return code costs one byte of data, so the limit drops from 12 to 11 and the total stays at
// 1 + 1 + 1 + 11 = 14.
const FieldSpec FUNCTION_PROPERTY_STATE_RESPONSE[] = {
    {"apci", "10"}, {"object_index", "8"}, {"property_id", "8"}, {"return_code", "8"},
    {"data", "-1", 0, "0", "11"},
};
// Ends after the property id, with neither return code nor data, and so needs a table apart from
// the normal response.
const FieldSpec FUNCTION_PROPERTY_STATE_RESPONSE_NEGATIVE[] = {
    {"apci", "10"}, {"object_index", "8"}, {"property_id", "8"},
};
// Instance and property id have 12 bits each and together fill three bytes; with the 16-bit type
// the fixed part is 5 bytes.
const FieldSpec FUNCTION_PROPERTY_EXT_COMMAND[] = {
    {"apci", "10"}, {"interface_object_type", "16"}, {"object_instance", "12"}, {"property_id", "12"},
    {"data", "-1", 0, "0", "247"},
};
// At its longest this is 5 + 1 + 247 = 253 bytes after the APCI.
const FieldSpec FUNCTION_PROPERTY_EXT_STATE_RESPONSE[] = {
    {"apci", "10"}, {"interface_object_type", "16"}, {"object_instance", "12"}, {"property_id", "12"},
    {"return_code", "8"}, {"data", "-1", 0, "0", "247"},
};
// The type is called object_type here but interface_object_type in the Ext tables. These names are
// what getFieldNames returns, so making them uniform would change its results.
const FieldSpec GROUP_PROP_VALUE_READ[] = {
    {"apci", "10"}, {"object_type", "16"}, {"object_instance", "8"}, {"property_id", "8"},
};
// Info report, response and write share this table; only the read goes without data.
const FieldSpec GROUP_PROP_VALUE[] = {
    {"apci", "10"}, {"object_type", "16"}, {"object_instance", "8"}, {"property_id", "8"},
    {"data", "-1", 0, "0", "11"},
};
const FieldSpec MEMORY_BIT_WRITE[] = {{"apci", "10"}, {"number", "6"}, {"address", "16"}, {"data", "-1"}};
// The address has 24 bits instead of the 16 in MEMORY_READ, and the count has a whole byte, so
// four bytes follow the APCI.
const FieldSpec MEMORY_EXT_READ[] = {{"apci", "10"}, {"number", "8"}, {"address", "24", HEX}};
// 1 + 3 + 249 = 253 bytes at most after the APCI, so the data limit lies below the 255 that the
// 8-bit number could express.
const FieldSpec MEMORY_EXT_WRITE[] = {
    {"apci", "10"}, {"number", "8"}, {"address", "24", HEX}, {"data", "-1", 0, "0", "249"},
};
// The return code takes the one byte that number has in the write, so the data limit stays at 249.
// Both the read and the write response use this table.
const FieldSpec MEMORY_EXT_RESPONSE[] = {
    {"apci", "10"}, {"return_code", "8"}, {"address", "24", HEX}, {"data", "-1", 0, "0", "249"},
};
const FieldSpec ROUTER_MEMORY_READ[] = {{"apci", "10"}, {"number", "8"}, {"address", "16"}};
// 1 + 2 + 11 = 14 bytes at most after the APCI. Four services depend on this table: response and
// write for router memory and for the routing table.
const FieldSpec ROUTER_MEMORY_WRITE[] = {
    {"apci", "10"}, {"number", "8"}, {"address", "16"}, {"data", "-1", 0, "0", "11"},
};
const FieldSpec USER_MEMORY_BIT_WRITE[] = {{"apci", "10"}, {"number", "8"}, {"address", "16"}, {"data", "-1"}};
// The address extension and the count share one byte, so a single request covers at most 15 bytes.
const FieldSpec USER_MEMORY_READ[] = {
    {"apci", "10"}, {"address_extension", "4"}, {"number", "4"}, {"address", "16", HEX},
};
// The limit of 15 data bytes matches the 4-bit number field (2^4 - 1); change one only with the
// other.
const FieldSpec USER_MEMORY_WRITE[] = {
    {"apci", "10"}, {"address_extension", "4"}, {"number", "4"}, {"address", "16", HEX},
    {"data", "-1", 0, "0", "15"},
};
// 2 + 1 + 11 = 14 bytes at most after the APCI. Read and write share this table.
const FieldSpec NETWORK_PARAMETER[] = {
    {"apci", "10"}, {"object_type", "16"}, {"pid", "8"}, {"test_info", "-1", 0, "0", "11"},
};
// Differs from the table above only in the name of the last field, which is why it cannot be
// shared.
const FieldSpec NETWORK_PARAMETER_RESPONSE[] = {
    {"apci", "10"}, {"object_type", "16"}, {"pid", "8"}, {"test_info_response", "-1", 0, "0", "11"},
};
// The 12-bit pid ends in the middle of a byte, and the four bits that complete it have no row.
// Type and pid thus occupy 4 bytes, and 4 + 10 = 14 explains the lower data limit.
const FieldSpec SYSTEM_NETWORK_PARAMETER[] = {
    {"apci", "10"}, {"object_type", "16"}, {"pid", "12"}, {"test_info", "-1", 0, "0", "10"},
};
const FieldSpec SYSTEM_NETWORK_PARAMETER_RESPONSE[] = {
    {"apci", "10"}, {"object_type", "16"}, {"pid", "12"}, {"test_info_response", "-1", 0, "0", "10"},
};
const FieldSpec PROPERTY_DESCRIPTION_READ[] = {
    {"apci", "10"}, {"object_index", "8"}, {"property_id", "8"}, {"property_index", "8"},
};
// The 1 + 6 + 12 = 19 bits in the middle do not fill whole bytes, since bits without a name have
// no row. The two access levels share the last byte.
const FieldSpec PROPERTY_DESCRIPTION_RESPONSE[] = {
    {"apci", "10"}, {"object_index", "8"}, {"property_id", "8"}, {"property_index", "8"},
    {"write_enabled", "1"}, {"type", "6"}, {"max_nr_of_elem", "12"},
    {"read_level_access", "4"}, {"write_level_access", "4"},
};
// The description type and the property index share two bytes (4 + 12 bits) after the 5-byte
// property address.
const FieldSpec PROPERTY_EXT_DESCRIPTION_READ[] = {
    {"apci", "10"}, {"interface_object_type", "16"}, {"object_instance", "12"}, {"property_id", "12"},
    {"description_type", "4"}, {"property_index", "12"},
};
// Repeats the fields of the request before the description itself. Compared with the plain
// response, the element maximum has 16 bits instead of 12 and the type is called pdt.
const FieldSpec PROPERTY_EXT_DESCRIPTION_RESPONSE[] = {
    {"apci", "10"}, {"interface_object_type", "16"}, {"object_instance", "12"}, {"property_id", "12"},
    {"description_type", "4"}, {"property_index", "12"}, {"main_dpt", "16"}, {"sub_dpt", "16"},
    {"write_enabled", "1"}, {"pdt", "6"}, {"max_nr_of_elem", "16"},
    {"read_level_access", "4"}, {"write_level_access", "4"},
};
// The count and start index have 8 and 16 bits here, against 4 and 12 in PROPERTY_VALUE_READ, so
// they take three bytes instead of two.
const FieldSpec PROPERTY_EXT_VALUE_READ[] = {
    {"apci", "10"}, {"interface_object_type", "16"}, {"object_instance", "12"}, {"property_id", "12"},
    {"nr_of_elem", "8"}, {"start_index", "16"},
};
// 5 + 1 + 2 + 245 = 253 bytes at most after the APCI. Four services share this table, among them
// both the confirmed and the unconfirmed write.
const FieldSpec PROPERTY_EXT_VALUE[] = {
    {"apci", "10"}, {"interface_object_type", "16"}, {"object_instance", "12"}, {"property_id", "12"},
    {"nr_of_elem", "8"}, {"start_index", "16"}, {"data", "-1", 0, "0", "245"},
};
// The answer to a confirmed write has a return code where the write has its data.
const FieldSpec PROPERTY_EXT_VALUE_WRITE_CON_RES[] = {
    {"apci", "10"}, {"interface_object_type", "16"}, {"object_instance", "12"}, {"property_id", "12"},
    {"nr_of_elem", "8"}, {"start_index", "16"}, {"return_code", "8"},
};
// With 4 bits for the count and 12 for the index, a request names at most 15 elements and a start
// index up to 4095.
const FieldSpec PROPERTY_VALUE_READ[] = {
    {"apci", "10"}, {"object_index", "8"}, {"property_id", "8"}, {"nr_of_elem", "4"}, {"start_index", "12"},
};
// 1 + 1 + 2 + 10 = 14 bytes at most after the APCI; used by the response and the write.
const FieldSpec PROPERTY_VALUE[] = {
    {"apci", "10"}, {"object_index", "8"}, {"property_id", "8"}, {"nr_of_elem", "4"}, {"start_index", "12"},
    {"data", "-1", 0, "0", "10"},
};
// Read, response and write all have just this one byte after the APCI.
const FieldSpec ROUTER_STATUS[] = {{"apci", "10"}, {"function", "8"}};
// The authentication code comes after data of open length, so its position depends on the length
// of the frame.
const FieldSpec SECURE_APDU[] = {
    {"apci", "10"}, {"scf", "3"}, {"seq_nr", "48"}, {"data", "-1"}, {"message_authentication_code", "32"},
};
// All seven manufacturer message rows, ids 115 to 121, use this table.
const FieldSpec USER_MESSAGE[] = {{"apci", "10"}, {"data", "-1", 0, "0", "63"}};

// Index: knx registry id. Row 0 stands for names outside the registry.
const FieldLayout LAYOUT_BY_ID[] = {
    {nullptr, 0},
    layoutOf(ADC_READ),                                  // 1 ADCRead
    layoutOf(ADC_RESPONSE),                              // 2 ADCResponse
    layoutOf(APCI_LONG),                                 // 3 APCILong
    layoutOf(APCI_SHORT),                                // 4 APCIShort
    layoutOf(AUTHORIZE_REQUEST),                         // 5 AuthorizeRequest
    layoutOf(LEVEL),                                     // 6 AuthorizeResponse
    layoutOf(CONTROL_FIELD1),                            // 7 ControlField1
    layoutOf(CONTROL_FIELD2),                            // 8 ControlField2
    layoutOf(DEVICE_DESCRIPTOR_READ),                    // 9 DeviceDescriptorRead
    layoutOf(DEVICE_DESCRIPTOR_RESPONSE),                // 10 DeviceDescriptorResponse
    layoutOf(APCI_ONLY),                                 // 11 DomainAddressRead
    layoutOf(DOMAIN_ADDRESS_PL),                         // 12 DomainAddressResponsePl
    layoutOf(DOMAIN_ADDRESS_RF),                         // 13 DomainAddressResponseRf
    layoutOf(DOMAIN_ADDRESS_SELECTIVE_TYPE0),            // 14 DomainAddressSelectiveType0Read
    layoutOf(DOMAIN_ADDRESS_SELECTIVE_TYPE1),            // 15 DomainAddressSelectiveType1Read
    layoutOf(SERIAL_NUMBER),                             // 16 DomainAddressSerialNumberRead
    layoutOf(DOMAIN_ADDRESS_SERIAL_NUMBER_RESPONSE_IP),  // 17 DomainAddressSerialNumberResponseIp
    layoutOf(DOMAIN_ADDRESS_SERIAL_NUMBER_PL),           // 18 DomainAddressSerialNumberResponsePl
    layoutOf(DOMAIN_ADDRESS_SERIAL_NUMBER_RF),           // 19 DomainAddressSerialNumberResponseRf
    layoutOf(DOMAIN_ADDRESS_SERIAL_NUMBER_WRITE_IP),     // 20 DomainAddressSerialNumberWriteIp
    layoutOf(DOMAIN_ADDRESS_SERIAL_NUMBER_PL),           // 21 DomainAddressSerialNumberWritePl
    layoutOf(DOMAIN_ADDRESS_SERIAL_NUMBER_RF),           // 22 DomainAddressSerialNumberWriteRf
    layoutOf(DOMAIN_ADDRESS_PL),                         // 23 DomainAddressWritePl
    layoutOf(DOMAIN_ADDRESS_RF),                         // 24 DomainAddressWriteRf
    layoutOf(FILE_STREAM_INFO_REPORT),                   // 25 FileStreamInfoReport
    layoutOf(FUNCTION_PROPERTY_COMMAND),                 // 26 FunctionPropertyCommand
    layoutOf(FUNCTION_PROPERTY_EXT_COMMAND),             // 27 FunctionPropertyExtCommand
    layoutOf(FUNCTION_PROPERTY_EXT_COMMAND),             // 28 FunctionPropertyExtStateRead
    layoutOf(FUNCTION_PROPERTY_EXT_STATE_RESPONSE),      // 29 FunctionPropertyExtStateResponse
    layoutOf(FUNCTION_PROPERTY_COMMAND),                 // 30 FunctionPropertyStateRead
    layoutOf(FUNCTION_PROPERTY_STATE_RESPONSE),          // 31 FunctionPropertyStateResponse
    layoutOf(FUNCTION_PROPERTY_STATE_RESPONSE_NEGATIVE), // 32 FunctionPropertyStateResponse_Negative
    layoutOf(M_PROP_NEGATIVE),                           // 33 GenericMPropNegative
    layoutOf(M_PROP_WITH_DATA),                          // 34 GenericMPropWithData
    layoutOf(M_PROP_WITHOUT_DATA),                       // 35 GenericMPropWithoutData
    layoutOf(GENERIC_MESSAGE),                           // 36 GenericMessage
    layoutOf(GROUP_PROP_VALUE),                          // 37 GroupPropValueInfoReport
    layoutOf(GROUP_PROP_VALUE_READ),                     // 38 GroupPropValueRead
    layoutOf(GROUP_PROP_VALUE),                          // 39 GroupPropValueResponse
    layoutOf(GROUP_PROP_VALUE),                          // 40 GroupPropValueWrite
    layoutOf(GROUP_VALUE_READ),                          // 41 GroupValueRead
    layoutOf(GROUP_VALUE_LONG),                          // 42 GroupValueResponse
    layoutOf(GROUP_VALUE_SHORT),                         // 43 GroupValueResponseShort
    layoutOf(GROUP_VALUE_LONG),                          // 44 GroupValueWrite
    layoutOf(GROUP_VALUE_SHORT),                         // 45 GroupValueWriteShort
    layoutOf(APCI_ONLY),                                 // 46 IndividualAddressRead
    layoutOf(APCI_ONLY),                                 // 47 IndividualAddressResponse
    layoutOf(SERIAL_NUMBER),                             // 48 IndividualAddressSerialNumberRead
    layoutOf(SERIAL_NUMBER),                             // 49 IndividualAddressSerialNumberResponse
    layoutOf(INDIVIDUAL_ADDRESS_SERIAL_NUMBER_WRITE),    // 50 IndividualAddressSerialNumberWrite
    layoutOf(INDIVIDUAL_ADDRESS_WRITE),                  // 51 IndividualAddressWrite
    layoutOf(LEVEL),                                     // 52 KeyResponse
    layoutOf(KEY_WRITE),                                 // 53 KeyWrite
    layoutOf(M_FUNC_PROP),                               // 54 MFuncProp
    layoutOf(M_FUNC_PROP_REQ),                           // 55 MFuncPropCommandReq
    layoutOf(M_FUNC_PROP_CON),                           // 56 MFuncPropStateReadCon
    layoutOf(M_FUNC_PROP_REQ),                           // 57 MFuncPropStateReadReq
    layoutOf(M_FUNC_PROP_CON),                           // 58 MFuncPropCon
    layoutOf(M_FUNC_PROP_REQ),                           // 59 MFuncPropReq
    layoutOf(M_PROP_WITH_DATA),                          // 60 MPropInfoInd
    layoutOf(M_PROP_WITH_DATA),                          // 61 MPropReadCon
    layoutOf(M_PROP_WITHOUT_DATA),                       // 62 MPropReadReq
    layoutOf(M_PROP_WITHOUT_DATA),                       // 63 MPropWriteCon
    layoutOf(M_PROP_WITH_DATA),                          // 64 MPropWriteReq
    layoutOf(M_RESET),                                   // 65 MResetInd
    layoutOf(M_RESET),                                   // 66 MResetReq
    layoutOf(MEMORY_BIT_WRITE),                          // 67 MemoryBitWrite
    layoutOf(MEMORY_EXT_READ),                           // 68 MemoryExtRead
    layoutOf(MEMORY_EXT_RESPONSE),                       // 69 MemoryExtReadResponse
    layoutOf(MEMORY_EXT_WRITE),                          // 70 MemoryExtWrite
    layoutOf(MEMORY_EXT_RESPONSE),                       // 71 MemoryExtWriteResponse
    layoutOf(MEMORY_READ),                               // 72 MemoryRead
    layoutOf(MEMORY_WRITE),                              // 73 MemoryResponse
    layoutOf(MEMORY_WRITE),                              // 74 MemoryWrite
    layoutOf(NPDU_FIELDS),                               // 75 NPDU
    layoutOf(NETWORK_PARAMETER),                         // 76 NetworkParameterRead
    layoutOf(NETWORK_PARAMETER_RESPONSE),                // 77 NetworkParameterResponse
    layoutOf(NETWORK_PARAMETER),                         // 78 NetworkParameterWrite
    layoutOf(PROPERTY_DESCRIPTION_READ),                 // 79 PropertyDescriptionRead
    layoutOf(PROPERTY_DESCRIPTION_RESPONSE),             // 80 PropertyDescriptionResponse
    layoutOf(PROPERTY_EXT_DESCRIPTION_READ),             // 81 PropertyExtDescriptionRead
    layoutOf(PROPERTY_EXT_DESCRIPTION_RESPONSE),         // 82 PropertyExtDescriptionResponse
    layoutOf(PROPERTY_EXT_VALUE),                        // 83 PropertyExtValueInfoReport
    layoutOf(PROPERTY_EXT_VALUE_READ),                   // 84 PropertyExtValueRead
    layoutOf(PROPERTY_EXT_VALUE),                        // 85 PropertyExtValueResponse
    layoutOf(PROPERTY_EXT_VALUE),                        // 86 PropertyExtValueWriteCon
    layoutOf(PROPERTY_EXT_VALUE_WRITE_CON_RES),          // 87 PropertyExtValueWriteConRes
    layoutOf(PROPERTY_EXT_VALUE),                        // 88 PropertyExtValueWriteUnCon
    layoutOf(PROPERTY_VALUE_READ),                       // 89 PropertyValueRead
    layoutOf(PROPERTY_VALUE),                            // 90 PropertyValueResponse
    layoutOf(PROPERTY_VALUE),                            // 91 PropertyValueWrite
    layoutOf(RESTART_TYPE0),                             // 92 RestartType0
    layoutOf(RESTART_TYPE1),                             // 93 RestartType1
    layoutOf(RESTART_TYPE1_RESPONSE),                    // 94 RestartType1Response
    layoutOf(ROUTER_MEMORY_READ),                        // 95 RouterMemoryRead
    layoutOf(ROUTER_MEMORY_WRITE),                       // 96 RouterMemoryResponse
    layoutOf(ROUTER_MEMORY_WRITE),                       // 97 RouterMemoryWrite
    layoutOf(ROUTER_STATUS),                             // 98 RouterStatusRead
    layoutOf(ROUTER_STATUS),                             // 99 RouterStatusResponse
    layoutOf(ROUTER_STATUS),                             // 100 RouterStatusWrite
    layoutOf(APCI_ONLY),                                 // 101 RoutingTableOpen
    layoutOf(ROUTER_MEMORY_READ),                        // 102 RoutingTableRead
    layoutOf(ROUTER_MEMORY_WRITE),                       // 103 RoutingTableResponse
    layoutOf(ROUTER_MEMORY_WRITE),                       // 104 RoutingTableWrite
    layoutOf(SCF_FIELDS),                                // 105 SCF
    layoutOf(SECURE_APDU),                               // 106 SecureApdu
    layoutOf(SYSTEM_NETWORK_PARAMETER),                  // 107 SystemNetworkParameterRead
    layoutOf(SYSTEM_NETWORK_PARAMETER_RESPONSE),         // 108 SystemNetworkParameterResponse
    layoutOf(SYSTEM_NETWORK_PARAMETER),                  // 109 SystemNetworkParameterWrite
    layoutOf(TPDU_FIELDS),                               // 110 TPDU
    layoutOf(USER_MEMORY_BIT_WRITE),                     // 111 UserMemoryBitWrite
    layoutOf(USER_MEMORY_READ),                          // 112 UserMemoryRead
    layoutOf(USER_MEMORY_WRITE),                         // 113 UserMemoryResponse
    layoutOf(USER_MEMORY_WRITE),                         // 114 UserMemoryWrite
    layoutOf(USER_MESSAGE),                              // 115 UserMessageManufacturer0
    layoutOf(USER_MESSAGE),                              // 116 UserMessageManufacturer1
    layoutOf(USER_MESSAGE),                              // 117 UserMessageManufacturer2
    layoutOf(USER_MESSAGE),                              // 118 UserMessageManufacturer3
    layoutOf(USER_MESSAGE),                              // 119 UserMessageManufacturer4
    layoutOf(USER_MESSAGE),                              // 120 UserMessageManufacturer5
    layoutOf(USER_MESSAGE),                              // 121 UserMessageManufacturer6
};
// 121 registry ids plus row 0 make 122. The check only counts: two swapped rows still compile and
// would report the wrong fields, so a new id needs its row at the matching position, with the
// later rows moving along.
static_assert(std::size(LAYOUT_BY_ID) == 122, "one layout per knx registry id");

// Frame parts outside the registry: they have a field list but no attributes.
// "#_info" is a repeated group: the count, then the items under "0_info" ...
const char* const ADDITIONAL_INFO_FIELDS[] = {"#_info"};
// Plain names without sizes or hints, which is why only getFieldNames uses them.
const char* const GENERIC_ADDITIONAL_INFO_FIELDS[] = {"type", "length", "info"};

} // namespace

// Looks in the registry table first and then tries the two frame parts outside it. The result is a
// new vector, so callers can change it freely.
std::vector<std::string> getFieldNames(const std::string& frameName)
{
    const FieldLayout& layout = layoutByRegistryId<FrameNameRegistry>(LAYOUT_BY_ID, frameName);
    // An array of rows has at least one element, so a count of 0 can only mean row 0, a name the
    // registry does not know.
    if (layout.count > 0)
        return fieldNames(layout);
    // These comparisons are exact and case-sensitive, and are reached only when the registry
    // lookup found no fields.
    if (frameName == "AdditionalInfo")
        return {std::begin(ADDITIONAL_INFO_FIELDS), std::end(ADDITIONAL_INFO_FIELDS)};
    if (frameName == "GenericAdditionalInfo")
        return {std::begin(GENERIC_ADDITIONAL_INFO_FIELDS), std::end(GENERIC_ADDITIONAL_INFO_FIELDS)};
    // An unknown frame name is no error here; it gives an empty list.
    return {};
}

// Has no special case for AdditionalInfo and GenericAdditionalInfo: like an unknown name, they
// pass on the empty row 0, a null pointer with count 0.
void getFieldAttributes(const std::string& frameName, FieldAttributeMap& attributes)
{
    storeFieldAttributes(layoutByRegistryId<FrameNameRegistry>(LAYOUT_BY_ID, frameName), attributes);
}

} // namespace knx
} // namespace frame
} // namespace lumora
