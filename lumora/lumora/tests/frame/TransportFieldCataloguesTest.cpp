// Field catalogues of the KNXnet/IP structures, stack RPC packets, USB HID
// reports and FT1.2 frames: one row per frame type with its fields and sizes.

#include "frame/ft12/Ft12FieldCatalogue.h"
#include "frame/ip/IpFieldCatalogue.h"
#include "frame/stack_rpc/StackRpcFieldCatalogue.h"
#include "frame/usb/UsbFieldCatalogue.h"

#include <gtest/gtest.h>

namespace f = lumora::frame;
using lumora::frame::FieldAttributeMap;

namespace {

using Fields = std::vector<std::pair<std::string, std::string>>;

// One frame type with the two catalogue functions of its family and the answer expected from them.
// Family and frame together form the test name.
struct LayoutCase
{
    std::string family;
    std::vector<std::string> (*names)(const std::string&);
    // Adds to the map it is given instead of returning a new one, so entries already present can
    // survive.
    void (*attributes)(const std::string&, FieldAttributeMap&);
    std::string frame;
    // Field name and size in bits, in catalogue order. Sizes are text, as in the catalogue, and
    // "-1" marks a field without a fixed size.
    Fields fields;
};

void PrintTo(const LayoutCase& row, std::ostream* out)
{
    *out << row.family << " " << row.frame;
}

// Puts the fields common to the stack RPC packets before the body. They take 32 + 4 * 16 = 96
// bits, or 12 bytes. An empty body gives a packet type that consists of these fields alone, such
// as Authorize.
Fields rpc(Fields body)
{
    Fields fields = {{"packet_id", "32"}, {"version", "16"}, {"service", "16"}, {"status", "16"},
        {"body_length", "16"}};
    fields.insert(fields.end(), body.begin(), body.end());
    return fields;
}

// This helper and the three below tie a family name to its own pair of catalogue functions, so a
// row cannot mix two families.
LayoutCase ip(const std::string& frame, Fields fields)
{
    return {"ip", f::ip::getFieldNames, f::ip::getFieldAttributes, frame, std::move(fields)};
}

LayoutCase stackRpc(const std::string& frame, Fields body)
{
    // Rows state only the body fields; rpc() supplies the leading ones.
    return {"stack_rpc", f::stack_rpc::getFieldNames, f::stack_rpc::getFieldAttributes, frame, rpc(std::move(body))};
}

LayoutCase usb(const std::string& frame, Fields fields)
{
    return {"usb", f::usb::getFieldNames, f::usb::getFieldAttributes, frame, std::move(fields)};
}

LayoutCase ft12(const std::string& frame, Fields fields)
{
    return {"ft12", f::ft12::getFieldNames, f::ft12::getFieldAttributes, frame, std::move(fields)};
}

// The read request has exactly these fields; the other three LocalMProp packets carry data after
// them.
const Fields LOCAL_M_PROP = {{"interface_object_type", "16"}, {"object_instance", "8"}, {"property_id", "8"},
    {"number_of_elements", "8"}, {"start_index", "8"}};

Fields localMPropWithData()
{
    Fields fields = LOCAL_M_PROP;
    fields.emplace_back("data", "-1");
    return fields;
}

// The sizes add up to a full 64-byte report: 8 + 4 + 4 + 8 = 24 bits before the body and 488 bits
// (61 bytes) in it, 512 in all.
const Fields USB_REPORT = {{"report_id", "8"}, {"sequence_number", "4"}, {"packet_type", "4"}, {"data_length", "8"},
    {"report_body", "488"}};

std::vector<LayoutCase> layoutCases()
{
    // The order of the fields within a row matters, since the names are compared as a list. Fields
    // smaller than a byte are listed one by one: in the FT1.2 frames four 1-bit flags and the
    // 4-bit function code fill one byte. In HIDReportFrameStart the additional header fields take
    // 64 bits, which leaves 488 - 64 = 424 for the report body.
    return {
        ip("CRD", {{"structure_length", "8"}, {"connection_type_code", "8"}, {"data", "-1"}}),
        ip("CRI", {{"structure_length", "8"}, {"connection_type_code", "8"}, {"data", "-1"}}),
        ip("ConnectionHeader", {{"structure_length", "8"}, {"communication_channel_id", "8"},
                                   {"sequence_counter", "8"}, {"service_type_specific", "8"}, {"data", "-1"}}),
        ip("DIB", {{"structure_length", "8"}, {"description_type_code", "8"}, {"data", "-1"}}),
        ip("DeviceInformationDIB",
            {{"structure_length", "8"}, {"description_type_code", "8"}, {"medium", "8"}, {"device_status", "8"},
                {"individual_address", "16"}, {"project_installation_id", "16"}, {"serial_number", "48"},
                {"routing_multicast_address", "32"}, {"mac", "48"}, {"device_friendly_name", "240"}}),
        ip("HPAI", {{"structure_length", "8"}, {"host_protocol_code", "8"}, {"data", "-1"}}),
        ip("HPAI_IPV4", {{"structure_length", "8"}, {"host_protocol_code", "8"}, {"address", "32"}, {"port", "16"}}),
        ip("IPHeader", {{"header_size", "8"}, {"version", "8"}, {"service_type", "16"}, {"total_length", "16"}}),
        ip("ServiceFamily", {{"id", "8"}, {"version", "8"}}),
        ip("SupportedServicesDIB", {{"structure_length", "8"}, {"description_type_code", "8"}, {"data", "-1"}}),
        ip("TunnelingCRD",
            {{"structure_length", "8"}, {"connection_type_code", "8"}, {"knx_individual_address", "16"}}),
        ip("TunnelingCRI",
            {{"structure_length", "8"}, {"connection_type_code", "8"}, {"knx_layer", "8"}, {"reserved", "8"}}),
        stackRpc("AppControl", {{"user_data", "-1"}}),
        stackRpc("Authorize", {}),
        stackRpc("BusConnStateRequest", {}),
        stackRpc("BusConnStateResponse", {{"connection_state", "8"}}),
        stackRpc("ClearAddrFilter", {}),
        stackRpc("KnxFrame", {{"telegram_length", "8"}, {"frame", "-1"}}),
        stackRpc("LocalMPropReadRequest", LOCAL_M_PROP),
        stackRpc("LocalMPropReadResponse", localMPropWithData()),
        stackRpc("LocalMPropWriteRequest", localMPropWithData()),
        stackRpc("LocalMPropWriteResponse", localMPropWithData()),
        stackRpc("SetAddrFilter",
            {{"num_ind_addr", "16"}, {"num_grp_addr", "16"}, {"ind_addr1", "16"}, {"ind_addr2", "16"},
                {"ind_addr3", "16"}, {"ind_addr4", "16"}, {"ind_addr5", "16"}, {"ind_addr6", "16"},
                {"ind_addr7", "16"}, {"ind_addr8", "16"}, {"ind_addr9", "16"}, {"ind_addr10", "16"},
                {"gr_msk", "65536"}}),
        stackRpc("DvRpcPacket", {{"body", "-1"}}),
        stackRpc("DvRpcPacketHeader", {}),
        usb("HIDReportFrame", USB_REPORT),
        usb("HIDReportFramePartial", USB_REPORT),
        usb("HIDReportFrameStart",
            {{"report_id", "8"}, {"sequence_number", "4"}, {"packet_type", "4"}, {"data_length", "8"},
                {"protocol_version", "8"}, {"header_length", "8"}, {"body_length", "16"}, {"protocol_id", "8"},
                {"emiid", "8"}, {"manufacturer_code", "16"}, {"report_body", "424"}}),
        ft12("AckFrame", {{"ack", "8"}}),
        ft12("FixedLengthFrame", {{"start", "8"}, {"dir", "1"}, {"prm", "1"}, {"fcb", "1"}, {"fcv", "1"},
                                     {"function_code", "4"}, {"checksum", "8"}, {"end", "8"}}),
        ft12("VariableLengthFrame",
            {{"start1", "8"}, {"length1", "8"}, {"length2", "8"}, {"start2", "8"}, {"dir", "1"}, {"prm", "1"},
                {"fcb", "1"}, {"fcv", "1"}, {"function_code", "4"}, {"data", "-1"}, {"checksum", "8"},
                {"end", "8"}}),
    };
}

} // namespace

class TransportFieldCataloguesTest : public testing::TestWithParam<LayoutCase>
{
};

// Compares the names including their order, then requires exactly one bit size per field.
TEST_P(TransportFieldCataloguesTest, listsTheFieldsWithTheirBitSizesOnly)
{
    const LayoutCase& layout = GetParam();
    std::vector<std::string> expectedNames;
    for (const auto& field : layout.fields)
        expectedNames.push_back(field.first);
    EXPECT_EQ(expectedNames, layout.names(layout.frame));

    FieldAttributeMap attributes;
    layout.attributes(layout.frame, attributes);
    // With the lookups below, equal counts prove that the map holds no attribute besides the
    // sizes.
    EXPECT_EQ(layout.fields.size(), attributes.size());
    for (const auto& [name, bits] : layout.fields)
    {
        // A missing key makes at() throw, which fails the test instead of inserting an empty
        // value.
        const Poco::Dynamic::Var& size = attributes.at(name + ".bit_size");
        // Stops here on a different type, because extract() does not convert and would throw. It
        // also fixes that sizes are stored as text and not as numbers.
        ASSERT_EQ(typeid(std::string), size.type()) << name;
        EXPECT_EQ(bits, size.extract<std::string>()) << name;
    }
}

// The family prefix keeps test names distinct even if two families had a frame type of the same
// name.
INSTANTIATE_TEST_SUITE_P(FrameTypes, TransportFieldCataloguesTest, testing::ValuesIn(layoutCases()),
    [](const testing::TestParamInfo<LayoutCase>& info) { return info.param.family + "_" + info.param.frame; });

TEST(TransportFieldCatalogueTest, fixedSizesFillTheFixedPart)
{
    // Adds up the sizes of the named fields. The lower bound of 0 makes a "-1" field count as
    // nothing instead of reducing the sum by one bit.
    const auto fixedBits = [](const std::vector<std::string>& names, const FieldAttributeMap& attributes) {
        int bits = 0;
        for (const std::string& name : names)
            bits += std::max(0, std::stoi(attributes.at(name + ".bit_size").extract<std::string>()));
        return bits;
    };
    // All three report types must fill the same 64 bytes (512 bits), however they divide them, so
    // a header field added to one has to be taken from its body.
    for (const char* frame : {"HIDReportFrame", "HIDReportFramePartial", "HIDReportFrameStart"})
    {
        FieldAttributeMap attributes;
        f::usb::getFieldAttributes(frame, attributes);
        EXPECT_EQ(512, fixedBits(f::usb::getFieldNames(frame), attributes)) << frame;
    }
    FieldAttributeMap fixed;
    f::ft12::getFieldAttributes("FixedLengthFrame", fixed);
    // Four bytes: start, the byte shared by the flags and function code, checksum and end.
    EXPECT_EQ(32, fixedBits(f::ft12::getFieldNames("FixedLengthFrame"), fixed));
    FieldAttributeMap header;
    f::stack_rpc::getFieldAttributes("DvRpcPacketHeader", header);
    EXPECT_EQ(96, fixedBits(f::stack_rpc::getFieldNames("DvRpcPacketHeader"), header));
}

// The map starts with two entries and IPHeader has four fields. Its version size replaces the 16
// already there, while the other three are new, so 2 + 3 = 5 entries remain and "other" keeps its
// value.
TEST(TransportFieldCatalogueTest, aSecondFrameTypeReplacesEqualKeysOnly)
{
    FieldAttributeMap attributes{{"version.bit_size", std::string("16")}, {"other.bit_size", std::string("3")}};
    f::ip::getFieldAttributes("IPHeader", attributes);
    EXPECT_EQ("8", attributes.at("version.bit_size").extract<std::string>());
    EXPECT_EQ("3", attributes.at("other.bit_size").extract<std::string>());
    EXPECT_EQ(5u, attributes.size());
}

// An unknown frame type is no error: the name list is empty and the attribute map stays as it was.
// Names are looked up per family and with their exact case.
TEST(TransportFieldCatalogueTest, namesOfOtherFamiliesOrOtherCaseAreUnknown)
{
    EXPECT_TRUE(f::stack_rpc::getFieldNames("CRD").empty());
    EXPECT_TRUE(f::ip::getFieldNames("crd").empty());
    EXPECT_TRUE(f::usb::getFieldNames("AckFrame").empty());
    EXPECT_TRUE(f::ft12::getFieldNames("HIDReportFrame").empty());
    FieldAttributeMap attributes{{"x.bit_size", std::string("1")}};
    f::stack_rpc::getFieldAttributes("CRD", attributes);
    EXPECT_EQ(1u, attributes.size());
}
