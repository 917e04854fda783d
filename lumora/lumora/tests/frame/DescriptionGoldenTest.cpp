// Pins the complete description (every key, its value type and value, and
// every attribute) of a set of datagrams and telegrams against files under
// tests/data/descriptions, so that work on the inside of the description
// (the collection, the nested merge) cannot change what a reader sees.
//
// A description that changes on purpose is written anew with
// LUMORA_WRITE_GOLDEN=1 in the environment; review the diff of the files.

#include "access/core/AccessPacket.h"
#include "access/core/KnxPacket.h"
#include "frame/FrameDescriber.h"
#include "frame/ProtocolType.h"
#include "support/FrameDescriptionChecks.h"
#include "utility/PropertyCollection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iomanip>
#include <sstream>
#include <typeinfo>

namespace lumora {
namespace frame {
namespace {

using Bytes = std::vector<uint8_t>;

/// Which road the bytes take into the description.
enum class Road
{
    DESCRIBE,       ///< describeFrame with the protocol number
    DESCRIBE_NAMED, ///< describeFrame with a protocol name (detection for unknown names)
    KNX_PACKET,     ///< KnxPacket::toProperties
    ACCESS_PACKET,  ///< AccessPacket with the protocol name set, toProperties
};

// One pinned input. The name serves as test name and as file name of the pinned description, so it
// must be unique and consist of letters, digits and underscores. Only DESCRIBE reads the protocol
// number; DESCRIBE_NAMED and ACCESS_PACKET read the protocol name, and KNX_PACKET reads neither.
struct GoldenCase
{
    const char* name;
    Road road;
    int protocol;
    const char* protocolName;
    Bytes bytes;
};

// GoogleTest finds this overload through the namespace of GoldenCase, so it must stay beside the
// type. Failure messages then show the case name instead of a dump of the struct's bytes.
void PrintTo(const GoldenCase& c, std::ostream* os)
{
    *os << c.name;
}

Bytes hex(const std::string& text)
{
    return test::hexBytes(text);
}

/// A KNXnet/IP TUNNELLING_REQUEST on channel 7, sequence 3 around the cEMI bytes.
Bytes tunnelling(const std::string& cemiHex)
{
    const Bytes cemi = hex(cemiHex);
    // Six bytes of KNXnet/IP header and four of connection header come before the cEMI bytes. The
    // total is written high byte first: 11 cEMI bytes give 21, stored as 00 15.
    const std::size_t total = 10 + cemi.size();
    Bytes datagram(total);
    const uint8_t head[] = {0x06, 0x10, 0x04, 0x20, static_cast<uint8_t>(total >> 8), static_cast<uint8_t>(total),
        0x04, 0x07, 0x03, 0x00};
    std::copy(head, head + sizeof(head), datagram.begin());
    std::copy(cemi.begin(), cemi.end(), datagram.begin() + sizeof(head));
    return datagram;
}

// Takes a whole datagram, either built by tunnelling or spelled out with its own header, and
// describes it from the KNXnet/IP layer down.
GoldenCase ip(const char* name, const Bytes& bytes)
{
    return {name, Road::DESCRIBE, PROTOCOL_KNXNETIP, "", bytes};
}

// Takes the cEMI bytes alone, without a KNXnet/IP header around them. cemiGroupWrite holds the
// same bytes that groupWriteBit carries inside its datagram, so the two descriptions differ by the
// outer layers.
GoldenCase cemi(const char* name, const std::string& cemiHex)
{
    return {name, Road::DESCRIBE, PROTOCOL_KNX, "", hex(cemiHex)};
}

// L_Data.ind from 1.1.5 to 1/2/3 unless the name says otherwise.
const std::vector<GoldenCase>& goldenCases()
{
    // A new case also needs its pinned file, or its test fails. In the frames 11 05 is 1.1.5, and
    // 0A 03 is 1/2/3: five bits of main group, three of middle group, eight of subgroup. Some
    // inputs are broken on purpose. truncatedTunnellingRequest announces 0x15 = 21 bytes but holds
    // 13, while tunnellingRequestCutInCemi announces its true 13, so only the cEMI part is short.
    // groupWriteShortOfItsLength gives a data length of 5 with two bytes present.
    static const std::vector<GoldenCase> cases{
        ip("groupRead", tunnelling("29 00 BC E0 11 05 0A 03 01 00 00")),
        ip("groupWriteBit", tunnelling("29 00 BC E0 11 05 0A 03 01 00 81")),
        ip("groupResponseBit", tunnelling("29 00 BC E0 11 05 0A 03 01 00 40")),
        ip("groupWrite1Byte", tunnelling("29 00 BC E0 11 05 0A 03 02 00 80 7F")),
        ip("groupWrite2Bytes", tunnelling("29 00 BC E0 11 05 0A 03 03 00 80 0C 1A")),
        ip("groupResponse3Bytes", tunnelling("29 00 BC E0 11 05 0A 03 04 00 40 8C 1E 2D")),
        ip("groupWrite4Bytes", tunnelling("29 00 BC E0 11 05 0A 03 05 00 80 41 C8 00 00")),
        ip("groupWrite6Bytes", tunnelling("29 00 BC E0 11 05 0A 03 07 00 80 00 11 22 33 44 55")),
        ip("groupWrite8Bytes", tunnelling("29 00 BC E0 11 05 0A 03 09 00 80 40 09 21 FB 54 44 2D 18")),
        ip("groupWrite14Bytes",
            tunnelling("29 00 BC E0 11 05 0A 03 0F 00 80 4B 4E 58 20 69 73 20 4F 4B 00 00 00 00 00")),
        ip("groupWriteRequest", tunnelling("11 00 BC E0 00 00 0A 03 01 00 81")),
        ip("groupWriteConfirm", tunnelling("2E 00 BC E0 11 05 0A 03 01 00 81")),
        ip("groupWriteHighPriority", tunnelling("29 00 B4 D0 11 05 0A 03 01 00 80")),
        ip("groupWriteWithAdditionalInfo", tunnelling("29 03 03 01 00 BC E0 11 05 0A 03 01 00 81")),
        ip("groupWriteExtendedFrame", tunnelling("29 00 3C E0 11 05 0A 03 02 00 80 2A")),
        ip("tConnect", tunnelling("11 00 B0 60 00 00 11 05 00 80")),
        ip("tDisconnect", tunnelling("11 00 B0 60 00 00 11 05 00 81")),
        ip("tAck", tunnelling("29 00 B0 60 11 05 00 01 00 C2")),
        ip("deviceDescriptorRead", tunnelling("11 00 B0 60 00 00 11 05 01 43 00")),
        ip("deviceDescriptorResponse", tunnelling("29 00 B0 60 11 05 00 01 03 47 40 07 B0")),
        ip("propertyValueRead", tunnelling("11 00 BC 60 00 00 11 05 05 46 D5 00 0B 10 01")),
        ip("propertyValueResponse", tunnelling("29 00 BC 60 11 05 00 01 07 4A D6 00 0B 10 01 00 FA")),
        ip("memoryRead", tunnelling("11 00 BC 60 00 00 11 05 03 4E 02 01 04")),
        ip("memoryResponse", tunnelling("29 00 BC 60 11 05 00 01 05 52 42 01 04 AA BB")),
        ip("individualAddressRead", tunnelling("11 00 BC E0 00 00 00 00 01 01 00")),
        ip("individualAddressResponse", tunnelling("29 00 BC E0 11 05 00 00 01 01 40")),
        ip("restart", tunnelling("11 00 B0 60 00 00 11 05 01 43 80")),
        ip("authorizeRequest", tunnelling("11 00 B0 60 00 00 11 05 06 4B D1 00 11 22 33 44")),
        ip("tunnellingAck", hex("06 10 04 21 00 0A 04 07 03 00")),
        ip("tunnellingAckWithError", hex("06 10 04 21 00 0A 04 07 03 29")),
        ip("connectRequest",
            hex("06 10 02 05 00 1A 08 01 C0 A8 01 0A 0E 57 08 01 C0 A8 01 0A 0E 57 04 04 02 00")),
        ip("connectResponse", hex("06 10 02 06 00 14 07 00 08 01 C0 A8 01 14 0E 57 04 04 11 05")),
        ip("connectionStateRequest", hex("06 10 02 07 00 10 07 00 08 01 C0 A8 01 0A 0E 57")),
        ip("disconnectRequest", hex("06 10 02 09 00 10 07 00 08 01 C0 A8 01 0A 0E 57")),
        ip("searchRequest", hex("06 10 02 01 00 0E 08 01 E0 00 17 0C 0E 57")),
        ip("truncatedTunnellingRequest", hex("06 10 04 20 00 15 04 07 03 00 29 00 BC")),
        ip("tunnellingRequestCutInCemi", hex("06 10 04 20 00 0D 04 07 03 00 29 00 BC")),
        ip("groupWriteShortOfItsLength", tunnelling("29 00 BC E0 11 05 0A 03 05 00 80 41")),
        ip("propertyValueReadCut", tunnelling("11 00 BC 60 00 00 11 05 05 46 D5 00")),
        ip("additionalInfoLongerThanFrame", tunnelling("29 09 03 01 00 BC E0 11 05 0A 03 01 00 81")),
        ip("routingIndication", hex("06 10 05 30 00 11 29 00 BC E0 11 05 0A 03 01 00 81")),
        cemi("cemiGroupWrite", "29 00 BC E0 11 05 0A 03 01 00 81"),
        cemi("cemiPropertyRead", "FC 00 00 01 01 10 01"),
        cemi("cemiPropertyResponse", "FB 00 00 01 38 10 01 07 B0"),
        cemi("cemiPropertyNegative", "FB 00 00 01 38 00 01 07"),
        cemi("cemiBusmonitor", "2B 00 BC 11 01 09 01 E1 00 81 5A"),
        cemi("cemiBusmonitorAck", "2B 00 CC"),
        cemi("cemiReset", "F1"),
        cemi("cemiTransport", "41 00 00 00 00 00 00 01 00 80"),
        cemi("cemiTruncated", "29 00 BC E0"),
        {"knxPacketGroupWrite", Road::KNX_PACKET, 0, "", hex("29 00 BC E0 11 05 0A 03 02 00 80 7F")},
        {"knxPacketMalformed", Road::KNX_PACKET, 0, "", hex("29 07 BC")},
        {"accessPacketTunnelling", Road::ACCESS_PACKET, 0, "KNXnet/IP",
            tunnelling("29 00 BC E0 11 05 0A 03 03 00 80 0C 1A")},
        {"detectedStackRpc", Road::DESCRIBE_NAMED, 0, "",
            hex("44 76 52 63 01 00 00 01 00 00 00 00")},
        {"detectedZeboTcp", Road::DESCRIBE_NAMED, 0, "",
            hex("06 20 F0 80 00 10 04 00 00 00 F0 01 00 00 00 00")},
        {"detectedZebo", Road::DESCRIBE_NAMED, 0, "", hex("F0 C1 00 01 00 01 00 01 00 01 01")},
        {"detectedFt12", Road::DESCRIBE_NAMED, 0, "", hex("68 02 02 68 53 A1 B2 06 16")},
        {"namedUsb", Road::DESCRIBE_NAMED, 0, "usb",
            hex("01 13 13 00 08 00 0B 01 03 00 00 29 00 BC E0 11 05 0A 03 01 00 81 00 00 00 00 00 00 00 00 00 00"
                " 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
                " 00 00 00")},
        {"unknownBytes", Road::DESCRIBE_NAMED, 0, "", hex("01 02 03")},
    };
    return cases;
}

// Names the exact stored type, so a value that changes from uint8 to int32 fails even if its text
// stays the same.
std::string typeName(const Poco::Dynamic::Var& value)
{
    // The result of type_info::name differs between compilers, so the usual types get fixed names
    // that keep the pinned files portable. The comparison is exact: int8_t is signed char and does
    // not match the row for plain char.
    static const std::vector<std::pair<const std::type_info*, const char*>> names{
        {&typeid(bool), "bool"}, {&typeid(char), "char"}, {&typeid(int8_t), "int8"}, {&typeid(uint8_t), "uint8"},
        {&typeid(int16_t), "int16"}, {&typeid(uint16_t), "uint16"}, {&typeid(int32_t), "int32"},
        {&typeid(uint32_t), "uint32"}, {&typeid(long), "long"}, {&typeid(unsigned long), "ulong"},
        {&typeid(long long), "longlong"}, {&typeid(unsigned long long), "ulonglong"}, {&typeid(float), "float"},
        {&typeid(double), "double"}, {&typeid(std::string), "string"}, {&typeid(Bytes), "bytes"}};
    for (const auto& entry : names)
    {
        if (value.type() == *entry.first)
            return entry.second;
    }
    // A type without a row falls back to the compiler's own name, which makes a pinned file depend
    // on the compiler. Add a row when a description starts to hold a new type.
    return value.type().name();
}

// Renders a value so that it stays on one line and different values stay apart: strings in quotes,
// bytes as hex in brackets, floating point with full precision, the rest through Poco's conversion
// to string.
std::string valueText(const Poco::Dynamic::Var& value)
{
    // Has to come first: converting an empty Var throws, and the value would then read "(no text)"
    // like one that has no string form.
    if (value.isEmpty())
        return "(empty)";
    std::ostringstream text;
    if (value.type() == typeid(std::string))
    {
        text << '"';
        // Reading as unsigned char keeps bytes from 0x80 up positive. As signed values they would
        // print as sign-extended numbers, such as ffffffe4 in place of e4.
        for (unsigned char c : value.extract<std::string>())
        {
            // Control characters, bytes outside ASCII, quotes and backslashes are escaped, so a
            // line feed becomes \x0a and cannot split the line. The backslash itself has to be
            // escaped, or the text \x0a and a real line feed would look alike.
            if (c < 0x20 || c >= 0x7F || c == '"' || c == '\\')
                text << "\\x" << std::hex << std::setw(2) << std::setfill('0') << static_cast<int>(c) << std::dec;
            else
                text << c;
        }
        text << '"';
    }
    else if (value.type() == typeid(Bytes))
    {
        text << '[';
        // The width applies to the next output only and is set anew for each byte, so 7 prints as
        // 07.
        for (uint8_t b : value.extract<Bytes>())
            text << ' ' << std::hex << std::setw(2) << std::setfill('0') << static_cast<int>(b);
        text << " ]";
    }
    else if (value.type() == typeid(float) || value.type() == typeid(double))
    {
        // Seventeen significant digits tell any two doubles apart. A float is widened first, so
        // 0.1f reads 0.10000000149011612.
        text << std::setprecision(17) << value.convert<double>();
    }
    else
    {
        try
        {
            text << value.convert<std::string>();
        }
        catch (const std::exception&)
        {
            // A type that Poco cannot turn into a string still gets a line with its key and type,
            // and the dump goes on.
            text << "(no text)";
        }
    }
    return text.str();
}

/// The description as text: one "key = type value" line per value in key
/// order, then one "@attribute = type value" line per attribute.
std::string dump(const utility::PropertyCollection& properties)
{
    std::string text;
    // The sorted keys make the text independent of the order in which the description was filled
    // in. An int 7 under header.service_type gives the line: header.service_type = int32 7.
    for (const std::string& key : test::propertyKeys(properties))
    {
        const Poco::Dynamic::Var value = properties.getProperty(key);
        text += key + " = " + typeName(value) + " " + valueText(value) + "\n";
    }
    for (const auto& attribute : properties.getAttributes())
        text += "@" + attribute.first + " = " + typeName(attribute.second) + " " + valueText(attribute.second) + "\n";
    return text;
}

// Sends the case down its road into a new collection, so nothing carries over from one case to the
// next.
utility::PropertyCollection describe(const GoldenCase& c)
{
    utility::PropertyCollection properties;
    switch (c.road)
    {
    case Road::DESCRIBE:
        // Broken frames may throw here. The message is stored as a property, so the pinned file
        // holds it together with whatever was described before the throw. The other roads have no
        // such catch, and an exception there fails the test.
        try
        {
            describeFrame(properties, c.bytes.data(), c.bytes.size(), c.protocol);
        }
        catch (const std::exception& e)
        {
            properties.setProperty("golden.exception", std::string(e.what()));
        }
        break;
    case Road::DESCRIBE_NAMED:
        describeFrame(properties, c.bytes.data(), c.bytes.size(), std::string(c.protocolName));
        break;
    case Road::KNX_PACKET:
        access::KnxPacket(c.bytes).toProperties(properties);
        break;
    case Road::ACCESS_PACKET:
    {
        access::AccessPacket packet(c.bytes);
        packet.setProtocol(c.protocolName);
        packet.toProperties(properties);
        break;
    }
    }
    return properties;
}

// Writing and comparing both take the path from here, so a rewritten file is the one the next run
// reads. LUMORA_TEST_DATA_DIR has to be defined by the build as a string.
std::string goldenPath(const GoldenCase& c)
{
    return std::string(LUMORA_TEST_DATA_DIR) + "/descriptions/" + c.name + ".txt";
}

// Carries the GoldenCase parameter and has no state of its own; TEST_P and the instantiation below
// refer to it by name.
class DescriptionGoldenTest : public ::testing::TestWithParam<GoldenCase>
{
};

TEST_P(DescriptionGoldenTest, describesExactlyAsPinned)
{
    const GoldenCase& c = GetParam();
    // Built before the mode is chosen, so the text that gets written is the same text that would
    // be compared.
    const std::string actual = dump(describe(c));
    const char* write = std::getenv("LUMORA_WRITE_GOLDEN");
    // Only the exact value 1 writes; with the variable unset or set to 0 the test compares.
    if (write && std::string(write) == "1")
    {
        // Binary mode keeps line ends as they are on each platform, here and when reading. The
        // temporary stream is flushed and closed at the end of this statement.
        std::ofstream(goldenPath(c), std::ios::binary) << actual;
        // Reported as skipped, so a run that only wrote files cannot be taken for one that
        // compared them.
        GTEST_SKIP() << "wrote " << goldenPath(c);
    }
    std::ifstream file(goldenPath(c), std::ios::binary);
    // A case without a file must fail and stop here, since comparing with an empty text would only
    // show a confusing difference.
    ASSERT_TRUE(file) << "no pinned description at " << goldenPath(c);
    std::ostringstream expected;
    expected << file.rdbuf();
    // Comparing the text as a whole also catches added and missing lines, not just changed values.
    EXPECT_EQ(expected.str(), actual);
}

TEST(DescriptionIntoUsedCollectionTest, keepsNestedKeysThatExistAndOverwritesTopLevelOnes)
{
    // Nested descriptions merge under their prefix without overwriting; the
    // frame's own keys are set and so replace what was there.
    const Bytes datagram = tunnelling("29 00 BC E0 11 05 0A 03 03 00 80 0C 1A");
    utility::PropertyCollection properties;
    // The first two keys belong to nested descriptions and must survive; the third is the frame's
    // own and must be replaced.
    properties.setProperty("connection_header.frame.name", std::string("stale"));
    properties.setProperty("header.service_type", 7);
    properties.setProperty("frame.name", std::string("stale"));
    describeFrame(properties, datagram.data(), datagram.size(), PROTOCOL_KNXNETIP);

    // The same datagram described into an empty collection gives the reference values.
    utility::PropertyCollection fresh;
    describeFrame(fresh, datagram.data(), datagram.size(), PROTOCOL_KNXNETIP);
    EXPECT_EQ("stale", properties.getPropertyString("connection_header.frame.name"));
    // extract needs the exact stored type, so this also shows that the seeded int was not replaced
    // by another integer type.
    EXPECT_EQ(7, properties.getProperty("header.service_type").extract<int>());
    EXPECT_EQ(fresh.getPropertyString("frame.name"), properties.getPropertyString("frame.name"));
    // Equal key sets prove that the seeded names are ones the description writes itself. A
    // misspelt seed would remain as an extra key, and its check above would pass without testing
    // anything.
    EXPECT_EQ(test::propertyKeys(fresh), test::propertyKeys(properties));
}

// Puts the case name into the test name, so a single datagram can be selected with a filter.
// GoogleTest refuses duplicates and characters other than letters, digits and underscores.
std::string nameGenerator(const ::testing::TestParamInfo<GoldenCase>& info)
{
    return info.param.name;
}

// The cases live in a function-local static, so they are ready whenever this registration asks for
// them, whatever the order of static initialisation.
INSTANTIATE_TEST_SUITE_P(Datagrams, DescriptionGoldenTest, ::testing::ValuesIn(goldenCases()), nameGenerator);

} // namespace
} // namespace frame
} // namespace lumora
