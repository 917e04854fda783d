/*
 * Checks the static description of the frame types: getFieldNames lists the fields of a type in
 * order, and getFieldAttributes adds details about them to a map owned by the caller. Attribute
 * keys are built as field name, dot, attribute, for example "id.bit_size". A type name the
 * catalogue does not know gives an empty list and leaves the map as it was.
 */
#include "frame/zebo/ZeboFieldCatalogue.h"

#include <gtest/gtest.h>

namespace fz = lumora::frame::zebo;
using lumora::frame::FieldAttributeMap;
using Names = std::vector<std::string>;

namespace {

FieldAttributeMap attributesOf(const std::string& frame)
{
    FieldAttributeMap attributes;
    fz::getFieldAttributes(frame, attributes);
    return attributes;
}

// Sizes and display modes are stored as strings, and extract does not convert. An entry of another
// type, such as the int under enum.count, makes this throw.
std::string text(const FieldAttributeMap& attributes, const std::string& key)
{
    return attributes.at(key).extract<std::string>();
}

} // namespace

TEST(ZeboFieldCatalogueTest, fieldListsOfEveryFrameType)
{
    EXPECT_EQ((Names{"main_service", "sub_service", "start_item", "number_of_items", "data"}),
        fz::getFieldNames("ZeboService"));
    EXPECT_EQ((Names{"header_size", "version", "service_type", "frame_size", "structure_length", "reserved", "data"}),
        fz::getFieldNames("ZeboServiceTCP"));
    EXPECT_EQ((Names{"transmit_priority", "datapoint_communication", "read_from_bus", "write_from_bus",
                  "read_on_init", "transmit_to_bus", "update_on_response"}),
        fz::getFieldNames("ConfigFlags"));
    EXPECT_EQ((Names{"id", "value_type", "config_flags", "dpt"}), fz::getFieldNames("DatapointDescriptionItem"));
    EXPECT_EQ((Names{"id", "state", "length", "value"}), fz::getFieldNames("DatapointValueItem"));
    EXPECT_EQ((Names{"string_length", "description"}), fz::getFieldNames("DescriptionStringItem"));
    EXPECT_EQ((Names{"id", "data_length", "data"}), fz::getFieldNames("ServerItem"));
    EXPECT_EQ((Names{"id", "command", "length", "value"}), fz::getFieldNames("SetDatapointValueItem"));
}

TEST(ZeboFieldCatalogueTest, serviceFramesSizes)
{
    const FieldAttributeMap tcp = attributesOf("ZeboServiceTCP");
    // Seven fields with one bit_size each and nothing else. A size of "-1" marks a field without a
    // fixed length, and "24" is the three-byte reserved field.
    EXPECT_EQ(7u, tcp.size());
    EXPECT_EQ("24", text(tcp, "reserved.bit_size"));
    EXPECT_EQ("-1", text(tcp, "data.bit_size"));
    EXPECT_EQ("16", text(attributesOf("ZeboService"), "number_of_items.bit_size"));
}

TEST(ZeboFieldCatalogueTest, datapointValueItemShowsOnlyTheStateInHex)
{
    const FieldAttributeMap attributes = attributesOf("DatapointValueItem");
    // Four bit sizes plus one display mode make 5, so no other field of the item can have a
    // display mode.
    EXPECT_EQ(5u, attributes.size());
    EXPECT_EQ("16", text(attributes, "id.bit_size"));
    EXPECT_EQ("8", text(attributes, "state.bit_size"));
    EXPECT_EQ("8", text(attributes, "length.bit_size"));
    EXPECT_EQ("-1", text(attributes, "value.bit_size"));
    EXPECT_EQ("hex", text(attributes, "state.prefered_display_mode"));
    EXPECT_EQ("hex", text(attributesOf("DatapointDescriptionItem"), "config_flags.prefered_display_mode"));
}

TEST(ZeboFieldCatalogueTest, configFlagsFillOneByteAndNameThePriorities)
{
    const FieldAttributeMap attributes = attributesOf("ConfigFlags");
    int bits = 0;
    // The sizes of the seven fields have to add up to 8, because the item stores the flags in a
    // single byte.
    for (const std::string& field : fz::getFieldNames("ConfigFlags"))
        bits += std::stoi(text(attributes, field + ".bit_size"));
    EXPECT_EQ(8, bits);
    // The count is held as an int, unlike the neighbouring string entries, so its type is checked
    // before it is extracted.
    EXPECT_EQ(typeid(int), attributes.at("transmit_priority.enum.count").type());
    EXPECT_EQ(4, attributes.at("transmit_priority.enum.count").extract<int>());
    const char* const keys[] = {"System Priority", "Alarm Priority", "High Priority", "Low Priority"};
    for (int i = 0; i < 4; ++i)
    {
        const std::string prefix = "transmit_priority.enum." + std::to_string(i) + ".";
        EXPECT_EQ(keys[i], text(attributes, prefix + "key"));
        EXPECT_EQ(std::to_string(i), text(attributes, prefix + "value"));
    }
}

TEST(ZeboFieldCatalogueTest, assignmentReplacesTheCallersEntries)
{
    // The stale "99" has to give way to "16"; an insert that keeps existing keys would leave it.
    // The second call shows that repeating the fill adds nothing to the three entries.
    FieldAttributeMap attributes{{"id.bit_size", std::string("99")}};
    fz::getFieldAttributes("ServerItem", attributes);
    fz::getFieldAttributes("ServerItem", attributes);
    EXPECT_EQ(3u, attributes.size());
    EXPECT_EQ("16", text(attributes, "id.bit_size"));
}

TEST(ZeboFieldCatalogueTest, serviceNamesAreNoFrameTypes)
{
    // Names such as "GetServerItem.req" end up in frame.name too, so a lookup with one has to be
    // harmless.
    EXPECT_TRUE(fz::getFieldNames("GetServerItem.req").empty());
    FieldAttributeMap attributes{{"kept", 1}};
    fz::getFieldAttributes("GetServerItem.req", attributes);
    EXPECT_EQ(1u, attributes.size());
}
