/*
 * Checks how the single structures inside a KNXnet/IP datagram describe themselves, how few bytes
 * they accept and what initialize writes. The table-driven test builds each structure from hex
 * text through a factory, calls toProperties on the common base class and compares the keys as
 * text. A structure whose length byte does not fit its bytes is still described, with a
 * placeholder for the data. Too few bytes for the fixed fields make the constructor throw instead.
 */
#include "frame/ip/structure/StructureDescription.h"

#include "frame/ip/structure/CRD.h"
#include "frame/ip/structure/CRI.h"
#include "frame/ip/structure/ConnectionHeader.h"
#include "frame/ip/structure/DIB.h"
#include "frame/ip/structure/HPAI.h"
#include "frame/ip/structure/IPHeader.h"
#include "frame/ip/structure/TunnelingCRI.h"
#include "support/FrameDescriptionChecks.h"
#include "utility/PropertyCollection.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

using namespace lumora::frame;
using lumora::test::hexBytes;
using lumora::utility::PropertyCollection;

namespace {

using Factory = std::function<std::unique_ptr<AbstractProtocolFrame>(const std::vector<uint8_t>&)>;

// Hides the concrete structure behind one function type, so structures of different classes fit
// into one table and the test body needs only the base class.
template <typename Structure>
Factory factory()
{
    return [](const std::vector<uint8_t>& bytes) {
        return std::unique_ptr<AbstractProtocolFrame>(
            new Structure(bytes.data(), static_cast<uint32_t>(bytes.size()), true));
    };
}

// One structure, its bytes and the expected keys; name has to equal the frame.name that the
// structure reports.
struct StructureCase
{
    const char* name;
    Factory make;
    const char* bytes;
    /// Expected keys: numbers as decimal text, byte vectors as "hex:..", placeholders as "---".
    std::map<std::string, std::string> fields;
    std::vector<std::string> absent;
};

void PrintTo(const StructureCase& row, std::ostream* out)
{
    *out << row.name;
}

// Byte vectors get the prefix "hex:", which keeps an empty vector, "hex:", apart from the
// placeholder "---" and the bytes 11 05, "hex:1105", apart from the number 1105.
std::string text(const PropertyCollection& properties, const std::string& key)
{
    const Poco::Dynamic::Var value = properties.getProperty(key);
    if (value.type() == typeid(std::vector<uint8_t>))
    {
        std::string hex = "hex:";
        for (uint8_t byte : value.extract<std::vector<uint8_t>>())
        {
            static const char digits[] = "0123456789ABCDEF";
            hex += digits[byte >> 4];
            hex += digits[byte & 0x0F];
        }
        return hex;
    }
    return value.convert<std::string>();
}

} // namespace

class StructureDescriptionTest : public ::testing::TestWithParam<StructureCase>
{
};

TEST_P(StructureDescriptionTest, describesFieldsInOrderWithPlaceholders)
{
    const StructureCase& c = GetParam();
    const std::vector<uint8_t> bytes = hexBytes(c.bytes);
    const std::unique_ptr<AbstractProtocolFrame> structure = c.make(bytes);
    PropertyCollection properties;
    structure->toProperties(properties);
    EXPECT_EQ("ip", properties.getAs<std::string>("frame.protocol"));
    EXPECT_EQ(c.name, properties.getAs<std::string>("frame.name"));
    // The size is the number of bytes handed in and not the length byte: the DIB row claims 10 but
    // has size 4.
    EXPECT_EQ(bytes.size(), properties.getAs<unsigned int>("frame.size"));
    for (const auto& field : c.fields)
        EXPECT_EQ(field.second, text(properties, field.first)) << c.name << " " << field.first;
    for (const std::string& key : c.absent)
        EXPECT_FALSE(properties.hasProperty(key)) << c.name << " " << key;
}

// Data is "---" when the length byte cannot be right: 10 with four bytes present, 6 with five
// present, or 1, which is less than the two fixed bytes. A ConnectionHeader of length 4 is
// complete without data and gives an empty vector. IPHeader reports its total length, 0x001A = 26,
// although only six bytes are there.
INSTANTIATE_TEST_SUITE_P(Structures, StructureDescriptionTest,
    ::testing::Values(
        StructureCase{"HPAI", factory<ip::HPAI>(), "08 01 C0 A8 01 0A 0E 57",
            {{"structure_length", "8"}, {"host_protocol_code", "1"}, {"data", "hex:C0A8010A0E57"}}, {}},
        StructureCase{"ConnectionHeader", factory<ip::ConnectionHeader>(), "04 15 00 00",
            {{"structure_length", "4"}, {"communication_channel_id", "21"}, {"sequence_counter", "0"},
                {"service_type_specific", "0"}, {"data", "hex:"}},
            {}},
        StructureCase{"TunnelingCRI", factory<ip::TunnelingCRI>(), "04 04 02 00",
            {{"structure_length", "4"}, {"connection_type_code", "4"}, {"knx_layer", "2"}, {"reserved", "0"}},
            {"data"}},
        StructureCase{"IPHeader", factory<ip::IPHeader>(), "06 10 02 05 00 1A",
            {{"header_size", "6"}, {"version", "16"}, {"service_type", "517"}, {"total_length", "26"}}, {"data"}},
        StructureCase{"DIB", factory<ip::DIB>(), "0A 02 01 01",
            {{"structure_length", "10"}, {"description_type_code", "2"}, {"data", "---"}}, {}},
        StructureCase{"CRI", factory<ip::CRI>(), "01 03",
            {{"structure_length", "1"}, {"connection_type_code", "3"}, {"data", "---"}}, {}},
        StructureCase{"CRD", factory<ip::CRD>(), "04 04 11 05",
            {{"structure_length", "4"}, {"connection_type_code", "4"}, {"data", "hex:1105"}}, {}},
        StructureCase{"ConnectionHeader", factory<ip::ConnectionHeader>(), "06 15 00 00 AA",
            {{"sequence_counter", "0"}, {"data", "---"}}, {}}),
    [](const ::testing::TestParamInfo<StructureCase>& info) {
        // ConnectionHeader occurs twice, and test names must be unique; the index makes them
        // ConnectionHeader1 and ConnectionHeader7.
        return std::string(info.param.name) + std::to_string(info.index);
    });

// The minimum covers the fixed fields: 6 bytes for IPHeader, 4 for TunnelingCRI and
// ConnectionHeader, 2 for the others. The bytes are zero, so a length byte of 0 must not make a
// constructor throw.
TEST(StructureDescriptionTest, minimumSizes)
{
    const std::vector<uint8_t> bytes(6, 0);
    EXPECT_THROW(ip::IPHeader(bytes.data(), 5, true), BufferTooSmallException);
    EXPECT_THROW(ip::TunnelingCRI(bytes.data(), 3, true), BufferTooSmallException);
    EXPECT_THROW(ip::ConnectionHeader(bytes.data(), 3, true), BufferTooSmallException);
    EXPECT_NO_THROW(ip::CRD(bytes.data(), 2, true));
    EXPECT_NO_THROW(ip::CRI(bytes.data(), 2, true));
    EXPECT_NO_THROW(ip::DIB(bytes.data(), 2, true));
    EXPECT_NO_THROW(ip::HPAI(bytes.data(), 2, true));
    EXPECT_THROW(ip::HPAI(bytes.data(), 1, true), BufferTooSmallException);
}

// The structures write through to the vector they were given, so the vector itself is compared.
// Bytes outside the fixed ones have to keep their values.
TEST(StructureDescriptionTest, initializeWritesOnlyTheFixedBytes)
{
    std::vector<uint8_t> header = hexBytes("00 00 02 05 00 1A");
    ip::IPHeader(header.data(), 6, true).initialize();
    EXPECT_EQ(hexBytes("06 10 02 05 00 1A"), header);
    // The length becomes 2, the size of the fixed part, although three bytes were passed; the
    // protocol code 01 and the trailing FF stay.
    std::vector<uint8_t> hpai = hexBytes("00 01 FF");
    ip::HPAI(hpai.data(), 3, true).initialize();
    EXPECT_EQ(hexBytes("02 01 FF"), hpai);
    std::vector<uint8_t> connection = hexBytes("00 01 02 03");
    ip::ConnectionHeader(connection.data(), 4, true).initialize();
    EXPECT_EQ(hexBytes("04 01 02 03"), connection);
}
