/*
 * Checks the KNX field catalogue in two parts: the ordered field names of a frame type, and the
 * attributes stored for its fields under keys such as "apci.bit_size". The expected names stand in
 * one table, and the walk through it also collects the names it has seen, so that a frame type
 * without a row is noticed. The attribute tests go through a helper that fills a new map on each
 * call, and then compare single entries, whole sets or sums. A parameterised suite runs one test
 * per listed entry. The cases share no changing state, so their order does not matter.
 */
#include "frame/knx/KnxFieldCatalogue.h"

#include "support/CatalogueFrameTypes.h"
#include "support/PrintedName.h"

#include <gtest/gtest.h>

#include <set>

namespace fk = lumora::frame::knx;
using lumora::frame::FieldAttributeMap;
using Names = std::vector<std::string>;

namespace {

// Pairs one expected field list with the frame types that have it. The table fills the members by
// position, and both are string lists, so swapping them would still compile and make frame names
// pass for field names.
struct ListRow
{
    Names frameTypes;
    // The order counts: the lists are compared element by element, so the same names in another
    // order fail.
    Names fields;
};

/// The field lists, one row per list with every frame type that shares it:
/// written apart from the attribute sets, from which the catalogue reads them.
const std::vector<ListRow>& fieldLists()
{
    // Local statics are set up once, on the first call, in the order written. The shared lists
    // must therefore stand above the table, whose rows copy them.
    static const Names apciData = {"apci", "data"};
    // Base for property messages that begin with message_code instead of apci. The variants
    // without data use it as it stands, others append "data" or "error".
    static const Names mProp = {"message_code", "interface_object_type", "object_instance", "property_id",
        "nr_of_elem", "start_index"};
    // Differs from the list above in its first name only. PropertyExtValueRead uses it unchanged,
    // four types add "data", and PropertyExtValueWriteConRes adds "return_code".
    static const Names extValue = {"apci", "interface_object_type", "object_instance", "property_id", "nr_of_elem",
        "start_index"};
    // Takes the base list by value, so a row can extend it while the shared list stays as it was.
    // For example, extValue with {"return_code"} gives seven names, the new one last.
    static const auto with = [](Names names, std::initializer_list<const char*> more) {
        names.insert(names.end(), more.begin(), more.end());
        return names;
    };
    // Frame types share a row when their lists are equal, and similar names can still need
    // separate rows. MemoryRead has apci, number and address; UserMemoryRead has address_extension
    // before number; MemoryExtReadResponse has return_code where MemoryResponse has number.
    static const std::vector<ListRow> rows = {
        {{"ADCRead"}, {"apci", "channel_nr", "read_count"}},
        {{"ADCResponse"}, {"apci", "channel_nr", "read_count", "sum"}},
        {{"APCILong", "GroupValueResponse", "GroupValueResponseShort", "GroupValueWrite", "GroupValueWriteShort",
             "UserMessageManufacturer0", "UserMessageManufacturer1", "UserMessageManufacturer2",
             "UserMessageManufacturer3", "UserMessageManufacturer4", "UserMessageManufacturer5",
             "UserMessageManufacturer6"},
            apciData},
        {{"APCIShort"}, {"apci", "data_short", "data"}},
        {{"AuthorizeRequest"}, {"apci", "key"}},
        {{"AuthorizeResponse", "KeyResponse"}, {"apci", "level"}},
        {{"ControlField1"}, {"frame_type_flag", "repeat_flag", "system_broadcast_flag", "priority",
                                "acknowledge_request_flag", "confirm_flag"}},
        {{"ControlField2"}, {"destination_address_type", "hop_count", "extended_frame_format"}},
        {{"DeviceDescriptorRead"}, {"apci", "descriptor_type"}},
        {{"DeviceDescriptorResponse"}, {"apci", "descriptor_type", "device_descriptor"}},
        {{"DomainAddressRead", "GroupValueRead", "IndividualAddressRead", "IndividualAddressResponse",
             "RoutingTableOpen"},
            {"apci"}},
        {{"DomainAddressResponsePl", "DomainAddressResponseRf", "DomainAddressWritePl", "DomainAddressWriteRf"},
            {"apci", "domain_address"}},
        {{"DomainAddressSelectiveType0Read"}, {"apci", "type", "domain_address_base", "individual_address_start",
                                                  "individual_address_range"}},
        {{"DomainAddressSelectiveType1Read"}, {"apci", "type", "domain_address_start", "domain_address_end",
                                                  "reserved"}},
        {{"DomainAddressSerialNumberRead", "IndividualAddressSerialNumberRead",
             "IndividualAddressSerialNumberResponse"},
            {"apci", "serial_number"}},
        {{"DomainAddressSerialNumberResponseIp"}, {"apci", "serial_number", "multicast_address",
                                                      "routing_security_version", "backbone_key"}},
        {{"DomainAddressSerialNumberResponsePl", "DomainAddressSerialNumberResponseRf",
             "DomainAddressSerialNumberWritePl", "DomainAddressSerialNumberWriteRf"},
            {"apci", "serial_number", "domain_address"}},
        {{"DomainAddressSerialNumberWriteIp"}, {"apci", "serial_number", "multicast_address"}},
        {{"FileStreamInfoReport"}, {"apci", "file_handle", "file_block_sequence_number", "file_block"}},
        {{"FunctionPropertyCommand", "FunctionPropertyStateRead"}, {"apci", "object_index", "property_id", "data"}},
        {{"FunctionPropertyExtCommand", "FunctionPropertyExtStateRead"},
            {"apci", "interface_object_type", "object_instance", "property_id", "data"}},
        {{"FunctionPropertyExtStateResponse"},
            {"apci", "interface_object_type", "object_instance", "property_id", "return_code", "data"}},
        {{"FunctionPropertyStateResponse"}, {"apci", "object_index", "property_id", "return_code", "data"}},
        {{"FunctionPropertyStateResponse_Negative"}, {"apci", "object_index", "property_id"}},
        {{"GenericMPropNegative"}, with(mProp, {"error"})},
        {{"GenericMPropWithData", "MPropInfoInd", "MPropReadCon", "MPropWriteReq"}, with(mProp, {"data"})},
        {{"GenericMPropWithoutData", "MPropReadReq", "MPropWriteCon"}, mProp},
        {{"GenericMessage"}, {"message_code", "data"}},
        {{"GroupPropValueInfoReport", "GroupPropValueResponse", "GroupPropValueWrite"},
            {"apci", "object_type", "object_instance", "property_id", "data"}},
        {{"GroupPropValueRead"}, {"apci", "object_type", "object_instance", "property_id"}},
        {{"IndividualAddressSerialNumberWrite"}, {"apci", "serial_number", "new_address"}},
        {{"IndividualAddressWrite"}, {"apci", "new_address"}},
        {{"KeyWrite"}, {"apci", "level", "key"}},
        {{"MFuncProp"}, {"message_code", "interface_object_type", "object_instance", "property_id"}},
        {{"MFuncPropCommandReq", "MFuncPropStateReadReq", "MFuncPropReq"},
            {"message_code", "interface_object_type", "object_instance", "property_id", "data"}},
        {{"MFuncPropStateReadCon", "MFuncPropCon"},
            {"message_code", "interface_object_type", "object_instance", "property_id", "return_code", "data"}},
        {{"MResetInd", "MResetReq"}, {"message_code"}},
        {{"MemoryBitWrite", "MemoryExtWrite", "MemoryResponse", "MemoryWrite", "RouterMemoryResponse",
             "RouterMemoryWrite", "RoutingTableResponse", "RoutingTableWrite", "UserMemoryBitWrite"},
            {"apci", "number", "address", "data"}},
        {{"MemoryExtRead", "MemoryRead", "RouterMemoryRead", "RoutingTableRead"}, {"apci", "number", "address"}},
        {{"MemoryExtReadResponse", "MemoryExtWriteResponse"}, {"apci", "return_code", "address", "data"}},
        {{"NPDU"}, {"length"}},
        {{"NetworkParameterRead", "NetworkParameterWrite", "SystemNetworkParameterRead",
             "SystemNetworkParameterWrite"},
            {"apci", "object_type", "pid", "test_info"}},
        {{"NetworkParameterResponse", "SystemNetworkParameterResponse"},
            {"apci", "object_type", "pid", "test_info_response"}},
        {{"PropertyDescriptionRead"}, {"apci", "object_index", "property_id", "property_index"}},
        {{"PropertyDescriptionResponse"}, {"apci", "object_index", "property_id", "property_index", "write_enabled",
                                              "type", "max_nr_of_elem", "read_level_access", "write_level_access"}},
        {{"PropertyExtDescriptionRead"}, {"apci", "interface_object_type", "object_instance", "property_id",
                                             "description_type", "property_index"}},
        {{"PropertyExtDescriptionResponse"},
            {"apci", "interface_object_type", "object_instance", "property_id", "description_type", "property_index",
                "main_dpt", "sub_dpt", "write_enabled", "pdt", "max_nr_of_elem", "read_level_access",
                "write_level_access"}},
        {{"PropertyExtValueInfoReport", "PropertyExtValueResponse", "PropertyExtValueWriteCon",
             "PropertyExtValueWriteUnCon"},
            with(extValue, {"data"})},
        {{"PropertyExtValueRead"}, extValue},
        {{"PropertyExtValueWriteConRes"}, with(extValue, {"return_code"})},
        {{"PropertyValueRead"}, {"apci", "object_index", "property_id", "nr_of_elem", "start_index"}},
        {{"PropertyValueResponse", "PropertyValueWrite"},
            {"apci", "object_index", "property_id", "nr_of_elem", "start_index", "data"}},
        {{"RestartType0"}, {"apci", "response", "restart_type"}},
        {{"RestartType1"}, {"apci", "response", "restart_type", "erase_code", "channel_number"}},
        {{"RestartType1Response"}, {"apci", "response", "restart_type", "error_code", "process_time"}},
        {{"RouterStatusRead", "RouterStatusResponse", "RouterStatusWrite"}, {"apci", "function"}},
        {{"SCF"}, {"tool_access", "security_algorithm_identifier", "system_broadcast_flag",
                      "security_application_layer_service"}},
        {{"SecureApdu"}, {"apci", "scf", "seq_nr", "data", "message_authentication_code"}},
        {{"TPDU"}, {"data_control_flag", "numbered", "seq_no", "control_data"}},
        {{"UserMemoryRead"}, {"apci", "address_extension", "number", "address"}},
        {{"UserMemoryResponse", "UserMemoryWrite"}, {"apci", "address_extension", "number", "address", "data"}},
        {{"AdditionalInfo"}, {"#_info"}},
        {{"GenericAdditionalInfo"}, {"type", "length", "info"}},
    };
    return rows;
}

// Starts from an empty map because getFieldAttributes adds to what the map already holds. Reusing
// one map for two frame types would mix their entries.
FieldAttributeMap attributesOf(const std::string& frame)
{
    FieldAttributeMap attributes;
    fk::getFieldAttributes(frame, attributes);
    return attributes;
}

// For entries stored as text, which includes widths and limits: ten bits are stored as "10". The
// enum.count entries are integers and need extract<int>() instead. at() does not insert a missing
// key, so a wrong key raises an exception and is not compared as an empty text.
std::string text(const FieldAttributeMap& attributes, const std::string& key)
{
    return attributes.at(key).extract<std::string>();
}

} // namespace

// Checks in both directions: each name in the table is looked up in the catalogue, and each type
// that the test support lists must then be among the names seen. A type added there without a row
// fails.
TEST(KnxFieldCatalogueTest, everyFrameTypeHasItsFieldList)
{
    std::set<std::string> covered;
    for (const ListRow& row : fieldLists())
        for (const std::string& frame : row.frameTypes)
        {
            EXPECT_EQ(row.fields, fk::getFieldNames(frame)) << frame;
            // A set, so a name that stood in two rows would count once.
            covered.insert(frame);
        }
    for (const auto& entry : lumora::test::knxFrameTypes())
        EXPECT_TRUE(covered.count(entry.first)) << entry.first;
    // Pins the number of different names in the table, so a name added or dropped is noticed even
    // if knxFrameTypes() does not list it. A new frame type needs both a row and a higher number
    // here.
    EXPECT_EQ(123u, covered.size());
}

// Both types have field names in the table, yet the map stays empty: having a field list does not
// imply having attributes. Code that walks the names must be ready for keys that are not there.
TEST(KnxFieldCatalogueTest, additionalInfoListsHaveNoAttributes)
{
    EXPECT_TRUE(attributesOf("AdditionalInfo").empty());
    EXPECT_TRUE(attributesOf("GenericAdditionalInfo").empty());
}

// Enum entries are numbered by position, each with a key for the label and a value. A label is the
// plain number, as for channel 0, or the number with a name, as in "1 (Bus-Voltage)".
TEST(KnxFieldCatalogueTest, adcReadEnumeratesItsChannels)
{
    const FieldAttributeMap attributes = attributesOf("ADCRead");
    // The first two widths add up to ten bits, the size of a full APCI: the channel number uses
    // the six low bits that a 10-bit apci would cover.
    EXPECT_EQ("4", text(attributes, "apci.bit_size"));
    EXPECT_EQ("6", text(attributes, "channel_nr.bit_size"));
    EXPECT_EQ("8", text(attributes, "read_count.bit_size"));
    EXPECT_EQ(8, attributes.at("channel_nr.enum.count").extract<int>());
    EXPECT_EQ("0", text(attributes, "channel_nr.enum.0.key"));
    EXPECT_EQ("1 (Bus-Voltage)", text(attributes, "channel_nr.enum.1.key"));
    EXPECT_EQ("4 (PEI-Type)", text(attributes, "channel_nr.enum.4.key"));
    EXPECT_EQ("7", text(attributes, "channel_nr.enum.7.value"));
    // Three bit_size entries, one enum.count, and a key and a value for each of the eight
    // channels: 3 + 1 + 16 = 20. The exact total shows that nothing else is stored, such as a
    // limit for read_count.
    EXPECT_EQ(3u + 1u + 16u, attributes.size());
}

// The labels follow the value of the bit, so the order of the two entries carries meaning. A first
// control byte of 0xBC, for example, has its top bit set and is a standard frame.
TEST(KnxFieldCatalogueTest, controlField1EnumeratesTheFrameType)
{
    const FieldAttributeMap attributes = attributesOf("ControlField1");
    EXPECT_EQ(2, attributes.at("frame_type_flag.enum.count").extract<int>());
    EXPECT_EQ("Extended Frame", text(attributes, "frame_type_flag.enum.0.key"));
    EXPECT_EQ("0", text(attributes, "frame_type_flag.enum.0.value"));
    EXPECT_EQ("Standard Frame", text(attributes, "frame_type_flag.enum.1.key"));
    EXPECT_EQ("2", text(attributes, "priority.bit_size"));
}

// Fills one map twice to show that the sets are merged. Both have apci.bit_size, so it goes from
// "4" to "10"; channel_nr and read_count exist in the first set alone and survive the second call.
TEST(KnxFieldCatalogueTest, secondSetReplacesEqualKeysAndKeepsTheOthers)
{
    FieldAttributeMap attributes;
    fk::getFieldAttributes("ADCRead", attributes);
    fk::getFieldAttributes("APCILong", attributes);
    EXPECT_EQ("10", text(attributes, "apci.bit_size"));
    EXPECT_EQ("-1", text(attributes, "data.bit_size"));
    EXPECT_EQ("6", text(attributes, "channel_nr.bit_size"));
    EXPECT_EQ("8", text(attributes, "read_count.bit_size"));
    EXPECT_EQ(8, attributes.at("channel_nr.enum.count").extract<int>());
    // ADCRead has no data field and APCILong stores no limits for its own, so neither call leaves
    // a minimum.
    EXPECT_EQ(0u, attributes.count("data.min"));
}

// Compares the content, so the result is the same whether two frame types use one stored set or
// two equal ones.
TEST(KnxFieldCatalogueTest, sharedSetsStoreTheSameEntries)
{
    // Equal sizes, plus every key of the first map found with the same value in the second, prove
    // the maps equal without a loop the other way. On failure ASSERT_EQ leaves just this lambda,
    // so the remaining pairs are still compared. It also requires that the lambda returns void.
    const auto same = [](const char* a, const char* b) {
        const FieldAttributeMap first = attributesOf(a);
        const FieldAttributeMap second = attributesOf(b);
        ASSERT_EQ(first.size(), second.size()) << a << " " << b;
        for (const auto& [key, value] : first)
            EXPECT_TRUE(second.at(key) == value) << a << " " << b << " " << key;
    };
    same("KeyResponse", "AuthorizeResponse");
    same("IndividualAddressSerialNumberRead", "DomainAddressSerialNumberRead");
    same("IndividualAddressSerialNumberResponse", "DomainAddressSerialNumberRead");
    same("MPropReadCon", "GenericMPropWithData");
    same("MPropReadReq", "GenericMPropWithoutData");
    // Actual numbers are pinned as well, because two empty sets would also count as equal above.
    const FieldAttributeMap keyResponse = attributesOf("KeyResponse");
    EXPECT_EQ(2u, keyResponse.size());
    EXPECT_EQ("10", text(keyResponse, "apci.bit_size"));
    EXPECT_EQ("8", text(keyResponse, "level.bit_size"));
    EXPECT_EQ("50", text(attributesOf("MPropReadCon"), "data.max"));
}

// The domain address takes 16 bits for Pl and 48 for Rf, two bytes against six. Equal field names
// therefore do not allow one common attribute set: merging them would give one type the wrong
// width and change its display mode.
TEST(KnxFieldCatalogueTest, mediumVariantsShareTheListButNotTheSet)
{
    EXPECT_EQ(fk::getFieldNames("DomainAddressResponsePl"), fk::getFieldNames("DomainAddressResponseRf"));
    const FieldAttributeMap pl = attributesOf("DomainAddressResponsePl");
    const FieldAttributeMap rf = attributesOf("DomainAddressResponseRf");
    EXPECT_EQ("16", text(pl, "domain_address.bit_size"));
    EXPECT_EQ("hex", text(pl, "domain_address.prefered_display_mode"));
    EXPECT_EQ("48", text(rf, "domain_address.bit_size"));
    EXPECT_EQ(0u, rf.count("domain_address.prefered_display_mode"));
}

// A hidden field stores visible as the text "False". A field that is not marked has no visible key
// at all, as domain_address_start shows, so its absence must not be read as an error.
TEST(KnxFieldCatalogueTest, selectiveDomainReadsHideAndMarkTheirFields)
{
    const FieldAttributeMap type0 = attributesOf("DomainAddressSelectiveType0Read");
    EXPECT_EQ("False", text(type0, "type.visible"));
    EXPECT_EQ("hex", text(type0, "individual_address_start.prefered_display_mode"));
    EXPECT_EQ("True", text(type0, "individual_address_start.knx_address.is_individual"));
    const FieldAttributeMap type1 = attributesOf("DomainAddressSelectiveType1Read");
    EXPECT_EQ("False", text(type1, "type.visible"));
    EXPECT_EQ("False", text(type1, "reserved.visible"));
    EXPECT_EQ(0u, type1.count("domain_address_start.visible"));
}

// Two widths occur. With 4, six bits of the ten-bit APCI are left for another field: MemoryRead
// has an apci of 4 and a number of 6 bits. With 10, the apci takes them all, as in MemoryExtWrite.
TEST(KnxFieldCatalogueTest, apciWidthByFrameType)
{
    for (const char* frame : {"ADCRead", "ADCResponse", "APCIShort", "DeviceDescriptorRead",
             "DeviceDescriptorResponse", "GroupValueRead", "GroupValueWrite", "GroupValueResponseShort",
             "MemoryRead", "MemoryResponse", "MemoryWrite", "RestartType0", "RestartType1", "RestartType1Response"})
        EXPECT_EQ("4", text(attributesOf(frame), "apci.bit_size")) << frame;
    for (const auto& entry : lumora::test::knxFrameTypes())
    {
        const FieldAttributeMap attributes = attributesOf(entry.first);
        // The count check comes first because frames without an apci field, such as NPDU, lack the
        // key and text() would throw for them. A type of width 4 passes here whether or not the
        // list above names it.
        if (attributes.count("apci.bit_size") && text(attributes, "apci.bit_size") != "4")
        {
            EXPECT_EQ("10", text(attributes, "apci.bit_size")) << entry.first;
        }
    }
}

// These fields store "-1" as their size and have neither limit, while the data of GroupValueWrite,
// for instance, has a max of "14". Code that reads a limit has to check first that the key exists.
TEST(KnxFieldCatalogueTest, variableFieldsWithoutBounds)
{
    for (const auto& [frame, field] : std::vector<std::pair<const char*, const char*>>{{"APCILong", "data"},
             {"APCIShort", "data"}, {"GenericMessage", "data"}, {"FileStreamInfoReport", "file_block"},
             {"MemoryBitWrite", "data"}, {"UserMemoryBitWrite", "data"}, {"SecureApdu", "data"}})
    {
        const FieldAttributeMap attributes = attributesOf(frame);
        // The field is a plain character pointer, so it must become a std::string before a suffix
        // can be appended.
        EXPECT_EQ("-1", text(attributes, std::string(field) + ".bit_size")) << frame;
        EXPECT_EQ(0u, attributes.count(std::string(field) + ".min")) << frame;
        EXPECT_EQ(0u, attributes.count(std::string(field) + ".max")) << frame;
    }
}

// One expected text entry of one frame type; the value can be a width, a limit, a flag or a label.
// The pointers refer to string literals, which live for the whole run, so the copies googletest
// keeps stay valid. Pointers into temporary strings would not.
struct SizeCase
{
    const char* frame;
    const char* key;
    const char* value;
};

// googletest finds this function through the type of its argument, so it has to stay in the same
// namespace as SizeCase. It prints an entry as, for example, GroupValueWrite.data.max; without it,
// a failing parameter would appear as raw bytes.
void PrintTo(const SizeCase& row, std::ostream* out)
{
    *out << row.frame << "." << row.key;
}

class KnxFieldAttributeTest : public testing::TestWithParam<SizeCase>
{
};

TEST_P(KnxFieldAttributeTest, storesTheText)
{
    const FieldAttributeMap attributes = attributesOf(GetParam().frame);
    // Ends the test when the key is missing, so the report names the frame and key instead of
    // showing an exception from at().
    ASSERT_TRUE(attributes.count(GetParam().key)) << GetParam().frame << " " << GetParam().key;
    // One side is a std::string, so the texts are compared by content and not by address.
    EXPECT_EQ(GetParam().value, text(attributes, GetParam().key));
}

// Many entries set related types against each other: pid has 8 bits for NetworkParameterRead and
// 12 for SystemNetworkParameterRead, and number has 6, 8 and 4 bits for MemoryRead, MemoryExtRead
// and UserMemoryRead. The erase_code entries show that an enum index is a position, not the value:
// index 0 holds "1" and index 6 holds "7". Keys and labels are matched letter for letter, so they
// must be written here exactly as the catalogue stores them.
INSTANTIATE_TEST_SUITE_P(Entries, KnxFieldAttributeTest,
    testing::Values(SizeCase{"GroupValueWriteShort", "data.bit_size", "6"},
        SizeCase{"GroupValueResponseShort", "data.prefered_display_mode", "hex"},
        SizeCase{"GroupValueWrite", "data.max", "14"}, SizeCase{"GroupValueResponse", "data.min", "0"},
        SizeCase{"MemoryBitWrite", "number.bit_size", "6"}, SizeCase{"MemoryRead", "number.bit_size", "6"},
        SizeCase{"MemoryExtRead", "number.bit_size", "8"}, SizeCase{"RoutingTableRead", "number.bit_size", "8"},
        SizeCase{"UserMemoryBitWrite", "number.bit_size", "8"}, SizeCase{"UserMemoryRead", "number.bit_size", "4"},
        SizeCase{"NetworkParameterRead", "pid.bit_size", "8"},
        SizeCase{"SystemNetworkParameterRead", "pid.bit_size", "12"},
        SizeCase{"SystemNetworkParameterResponse", "test_info_response.max", "10"},
        SizeCase{"NetworkParameterResponse", "test_info_response.max", "11"},
        SizeCase{"PropertyDescriptionResponse", "max_nr_of_elem.bit_size", "12"},
        SizeCase{"PropertyExtDescriptionResponse", "max_nr_of_elem.bit_size", "16"},
        SizeCase{"GroupPropValueWrite", "object_instance.bit_size", "8"},
        SizeCase{"MFuncPropCon", "property_id.bit_size", "8"},
        SizeCase{"PropertyExtValueRead", "object_instance.bit_size", "12"},
        SizeCase{"PropertyExtValueWriteCon", "property_id.bit_size", "12"},
        SizeCase{"MemoryExtWrite", "apci.bit_size", "10"}, SizeCase{"MemoryExtWrite", "address.bit_size", "24"},
        SizeCase{"MemoryExtWrite", "address.prefered_display_mode", "hex"},
        SizeCase{"MemoryExtWrite", "data.max", "249"}, SizeCase{"RestartType1", "erase_code.enum.0.key",
                                                          "(1) Confirmed Restart"},
        SizeCase{"RestartType1", "erase_code.enum.0.value", "1"},
        SizeCase{"RestartType1", "erase_code.enum.3.key", "(4) Reset Application Programm"},
        SizeCase{"RestartType1", "erase_code.enum.6.key", "(7) Factory Reset without IA"},
        SizeCase{"RestartType1", "erase_code.enum.6.value", "7"},
        SizeCase{"RestartType1", "channel_number.prefered_display_mode", "hex"},
        SizeCase{"RestartType0", "response.visible", "False"},
        SizeCase{"RestartType1", "restart_type.visible", "False"},
        SizeCase{"RestartType1Response", "response.visible", "False"},
        SizeCase{"RestartType1Response", "process_time.suffix", "s"},
        SizeCase{"IndividualAddressWrite", "new_address.knx_address.is_individual", "True"},
        SizeCase{"IndividualAddressSerialNumberWrite", "new_address.knx_address.is_individual", "True"},
        SizeCase{"IndividualAddressSerialNumberWrite", "new_address.prefered_display_mode", "hex"},
        SizeCase{"SecureApdu", "scf.bit_size", "3"}, SizeCase{"SecureApdu", "seq_nr.bit_size", "48"},
        SizeCase{"SecureApdu", "message_authentication_code.bit_size", "32"},
        SizeCase{"SCF", "security_algorithm_identifier.bit_size", "3"},
        SizeCase{"DomainAddressSerialNumberResponseIp", "backbone_key.bit_size", "128"},
        SizeCase{"DeviceDescriptorResponse", "device_descriptor.max", "14"},
        SizeCase{"FunctionPropertyExtStateResponse", "data.max", "247"},
        SizeCase{"FunctionPropertyStateResponse", "data.max", "11"},
        SizeCase{"FunctionPropertyCommand", "data.max", "12"},
        SizeCase{"PropertyExtValueResponse", "data.max", "245"}, SizeCase{"PropertyValueWrite", "data.max", "10"},
        SizeCase{"UserMemoryWrite", "data.max", "15"}, SizeCase{"RouterMemoryWrite", "data.max", "11"},
        SizeCase{"UserMessageManufacturer3", "data.max", "63"}, SizeCase{"MFuncPropReq", "data.max", "50"},
        SizeCase{"AuthorizeRequest", "key.prefered_display_mode", "hex"}),
    lumora::test::PrintedName());

// Checks the stored type as well as the number, because the count is read with extract<int>()
// while the widths are text. Seven entries mean indexes 0 to 6, which a loop over the enum relies
// on.
TEST(KnxFieldCatalogueTest, restartEraseCodeCountIsAnInteger)
{
    const FieldAttributeMap attributes = attributesOf("RestartType1");
    EXPECT_EQ(typeid(int), attributes.at("erase_code.enum.count").type());
    EXPECT_EQ(7, attributes.at("erase_code.enum.count").extract<int>());
}

// Ties names and attributes together: a listed field without a bit_size would throw in text(), and
// changing one width alone would break the total. The algorithm identifier takes three of the
// eight bits, which leaves five for the other three fields.
TEST(KnxFieldCatalogueTest, scfFieldsFillOneByte)
{
    const FieldAttributeMap attributes = attributesOf("SCF");
    int bits = 0;
    for (const std::string& field : fk::getFieldNames("SCF"))
        bits += std::stoi(text(attributes, field + ".bit_size"));
    EXPECT_EQ(8, bits);
}
