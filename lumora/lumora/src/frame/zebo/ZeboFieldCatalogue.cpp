#include "frame/zebo/ZeboFieldCatalogue.h"

#include "frame/zebo/FrameNameRegistry.h"

#include <iterator>

namespace lumora {
namespace frame {
namespace zebo {

namespace {

const unsigned int HEX = FIELD_HEX;

// Separate from the priority names of the configuration-flags text on purpose:
// the field shows the object server's own priority words.
const FieldEnumEntry TRANSMIT_PRIORITY_ENTRIES[] = {
    {"System Priority", "0"}, {"Alarm Priority", "1"}, {"High Priority", "2"}, {"Low Priority", "3"},
};
const FieldEnumeration TRANSMIT_PRIORITIES = enumerationOf(TRANSMIT_PRIORITY_ENTRIES);

const FieldSpec SERVICE[] = {
    {"main_service", "8"}, {"sub_service", "8"}, {"start_item", "16"}, {"number_of_items", "16"},
    {"data", "-1"},
};
const FieldSpec SERVICE_TCP[] = {
    {"header_size", "8"}, {"version", "8"}, {"service_type", "16"}, {"frame_size", "16"},
    {"structure_length", "8"}, {"reserved", "24"}, {"data", "-1"},
};
// The configuration-flags byte from bit 0 upward, with the bits that the
// configuration-flags text gives them: priority in bits 1-0, datapoint
// communication in bit 2 ... update on response in bit 7.
const FieldSpec CONFIG_FLAGS[] = {
    {"transmit_priority", "2", 0, nullptr, nullptr, nullptr, &TRANSMIT_PRIORITIES},
    {"datapoint_communication", "1"}, {"read_from_bus", "1"}, {"write_from_bus", "1"},
    {"read_on_init", "1"}, {"transmit_to_bus", "1"}, {"update_on_response", "1"},
};
const FieldSpec DATAPOINT_DESCRIPTION_ITEM[] = {
    {"id", "16"}, {"value_type", "8"}, {"config_flags", "8", HEX}, {"dpt", "8"},
};
const FieldSpec DATAPOINT_VALUE_ITEM[] = {{"id", "16"}, {"state", "8", HEX}, {"length", "8"}, {"value", "-1"}};
const FieldSpec DESCRIPTION_STRING_ITEM[] = {{"string_length", "16"}, {"description", "-1"}};
const FieldSpec SERVER_ITEM[] = {{"id", "16"}, {"data_length", "8"}, {"data", "-1"}};
const FieldSpec SET_DATAPOINT_VALUE_ITEM[] = {{"id", "16"}, {"command", "8"}, {"length", "8"}, {"value", "-1"}};

// Index: zebo registry id; row 0 stands for names outside the registry.
const FieldLayout LAYOUT_BY_ID[] = {
    {nullptr, 0},
    layoutOf(SERVICE),                    // 1 ZeboService
    layoutOf(SERVICE_TCP),                // 2 ZeboServiceTCP
    layoutOf(CONFIG_FLAGS),               // 3 ConfigFlags
    layoutOf(DATAPOINT_DESCRIPTION_ITEM), // 4 DatapointDescriptionItem
    layoutOf(DATAPOINT_VALUE_ITEM),       // 5 DatapointValueItem
    layoutOf(DESCRIPTION_STRING_ITEM),    // 6 DescriptionStringItem
    layoutOf(SERVER_ITEM),                // 7 ServerItem
    layoutOf(SET_DATAPOINT_VALUE_ITEM),   // 8 SetDatapointValueItem
};
static_assert(std::size(LAYOUT_BY_ID) == 9, "one layout per zebo registry id");

} // namespace

std::vector<std::string> getFieldNames(const std::string& frameName)
{
    return fieldNames(layoutByRegistryId<FrameNameRegistry>(LAYOUT_BY_ID, frameName));
}

void getFieldAttributes(const std::string& frameName, FieldAttributeMap& attributes)
{
    storeFieldAttributes(layoutByRegistryId<FrameNameRegistry>(LAYOUT_BY_ID, frameName), attributes);
}

} // namespace zebo
} // namespace frame
} // namespace lumora
