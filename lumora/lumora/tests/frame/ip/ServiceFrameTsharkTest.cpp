// The describing model and the frame model checked against tshark's KNXnet/IP
// and cEMI dissectors: datagrams built with lumora::frame::knxnetip, described
// with lumora::frame::ip, and each field compared with tshark's reading of the
// same bytes.
#include "frame/ip/ServiceFrame.h"

#include "frame/knxnetip/KnxNetIpFrame.h"
#include "frame/knxnetip/structure/ConnectionHeader.h"
#include "frame/knxnetip/structure/Hpai.h"
#include "support/FrameDescriptionChecks.h"
#include "support/Tshark.h"
#include "utility/PropertyCollection.h"

#include <gtest/gtest.h>

#include <cctype>
#include <regex>
#include <sstream>

using namespace lumora::frame;
using lumora::test::hexBytes;
using lumora::utility::PropertyCollection;

namespace {

// Lets bodies be written as a sum of their structures in wire order. The left operand is taken by
// value, so named parts such as control can be used in several datagrams without being changed.
std::vector<uint8_t> operator+(std::vector<uint8_t> first, const std::vector<uint8_t>& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// Takes the address as one number with the first octet on top: 0xC0A8010A is 192.168.1.10.
std::vector<uint8_t> udpEndpoint(uint32_t address, uint16_t port)
{
    knxnetip::Hpai hpai;
    hpai.setHostProtocolCode(knxnetip::Hpai::IPV4_UDP);
    hpai.setIpAddress(address);
    hpai.setPort(port);
    return hpai.getVector();
}

// Serialises a connection header and then sets its fourth byte by hand. Channel 0x15, sequence 7
// and status 0x29 give 04 15 07 29.
std::vector<uint8_t> connectionHeader(uint8_t channel, uint8_t sequence, uint8_t status = 0)
{
    knxnetip::ConnectionHeader header;
    header.setCommunicationChannelId(channel);
    header.setSequenceCounter(sequence);
    std::vector<uint8_t> bytes = header.getVector();
    // Requires that the serialised header has at least four bytes; a change to its layout would
    // have to be followed here.
    bytes[3] = status;
    return bytes;
}

// The hex text has 24 bytes and the name 11 more; resize fills the rest with zeros up to 54, the
// 0x36 in the length byte. A longer name must stay within 30 bytes, or resize would cut it.
std::vector<uint8_t> deviceDib()
{
    std::vector<uint8_t> dib = hexBytes("36 01 02 00 11 FA 00 00 00 FA 00 00 12 34 E0 00 17 0C 00 11 22 33 44 55");
    const std::string name = "Solvane R7x";
    dib.insert(dib.end(), name.begin(), name.end());
    dib.resize(54, 0);
    return dib;
}

std::vector<uint8_t> datagram(uint16_t serviceType, const std::vector<uint8_t>& body)
{
    return knxnetip::KnxNetIpFrame(serviceType, body).getVector();
}

/// One datagram and the keys of its description that tshark's fields read:
/// the structures in wire order, the endpoints among them, and where the
/// channel, sequence counter and status are.
struct Expectation
{
    std::vector<uint8_t> bytes;
    std::vector<std::string> structures;
    // Compared by index with tshark's lists, so the order has to be that of the datagram.
    std::vector<std::string> endpoints;
    std::string channelKey;
    std::string sequenceKey;
    std::string statusKey;
    // Set only where the description also has the cEMI keys message_code, source and destination
    // at its top level.
    bool carriesCemi;
};

// One entry per datagram sent to tshark. The position in this list is what later ties a datagram
// to its tshark row and service name.
std::vector<Expectation> expectations()
{
    // The two endpoints share the address and differ in the port, 3671 against 3672, so mixing
    // them up shows in the port comparison.
    const std::vector<uint8_t> control = udpEndpoint(0xC0A8010A, 3671);
    const std::vector<uint8_t> data = udpEndpoint(0xC0A8010A, 3672);
    // Length 8 is made up of the two leading bytes and three pairs.
    const std::vector<uint8_t> families = hexBytes("08 02 02 01 03 01 04 01");
    const std::vector<uint8_t> cemi = lumora::test::makeLDataInd(0x1101, 0x0A03, true, {0x00, 0x81});
    // The acknowledgements 0x0311 and 0x0421 have their status in the last byte of the connection
    // header, which the description calls service_type_specific. For the requests 0x0310 and
    // 0x0420 that byte is not compared, so their status key stays empty. Type 0x0207 has a second
    // byte as well, but the description has no status key for it.
    return {
        {datagram(knxnetip::SEARCH_REQUEST, control), {"discovery_endpoint"}, {"discovery_endpoint"}, "", "", "", false},
        {datagram(knxnetip::SEARCH_RESPONSE, control + deviceDib() + families),
            {"control_endpoint", "device_hardware", "supported_service_families"}, {"control_endpoint"}, "", "", "",
            false},
        {datagram(knxnetip::DESCRIPTION_REQUEST, control), {"discovery_endpoint"}, {"discovery_endpoint"}, "", "", "",
            false},
        {datagram(knxnetip::DESCRIPTION_RESPONSE, deviceDib() + families),
            {"device_hardware", "supported_service_families"}, {}, "", "", "", false},
        {datagram(0x0205, control + data + hexBytes("04 04 02 00")),
            {"control_endpoint", "data_endpoint", "connection_request_information"},
            {"control_endpoint", "data_endpoint"}, "", "", "", false},
        {datagram(0x0206, hexBytes("15 00") + data + hexBytes("04 04 11 05")),
            {"data_endpoint", "connection_response_data_block"}, {"data_endpoint"}, "communication_channel_id", "",
            "status", false},
        {datagram(0x0207, hexBytes("15 00") + control), {"control_endpoint"}, {"control_endpoint"},
            "communication_channel_id", "", "", false},
        {datagram(0x0208, hexBytes("15 21")), {}, {}, "communication_channel_id", "", "status", false},
        {datagram(0x0209, hexBytes("16 00") + control), {"control_endpoint"}, {"control_endpoint"},
            "communication_channel_id", "", "", false},
        {datagram(0x020A, hexBytes("16 00")), {}, {}, "communication_channel_id", "", "status", false},
        {datagram(0x0310, connectionHeader(0x17, 0) + hexBytes("FC 00 00 01 0B 10 01")), {"connection_header"}, {},
            "connection_header.communication_channel_id", "connection_header.sequence_counter", "", false},
        {datagram(0x0311, connectionHeader(0x17, 0)), {"connection_header"}, {},
            "connection_header.communication_channel_id", "connection_header.sequence_counter",
            "connection_header.service_type_specific", false},
        {datagram(0x0420, connectionHeader(0x15, 7) + cemi), {"connection_header"}, {},
            "connection_header.communication_channel_id", "connection_header.sequence_counter", "", true},
        {datagram(0x0421, connectionHeader(0x15, 7, 0x29)), {"connection_header"}, {},
            "connection_header.communication_channel_id", "connection_header.sequence_counter",
            "connection_header.service_type_specific", false},
    };
}

// Rows come back with one text per field in this order, and Column indexes them. A field added
// here needs its enumerator at the same position, or every later column is read wrongly.
const std::vector<std::string> FIELDS = {"knxip.service", "knxip.headerlength", "knxip.version", "knxip.totallength",
    "knxip.struct.length", "knxip.hostprotocol", "knxip.ipaddr", "knxip.port", "knxip.channel", "knxip.seqctr",
    "knxip.status", "cemi.mc", "cemi.sa", "cemi.da", "_ws.expert"};

enum Column
{
    SERVICE,
    HEADER_LENGTH,
    VERSION,
    TOTAL_LENGTH,
    STRUCT_LENGTH,
    HOST_PROTOCOL,
    IP_ADDRESS,
    PORT,
    CHANNEL,
    SEQUENCE,
    STATUS,
    CEMI_MC,
    CEMI_SA,
    CEMI_DA,
    EXPERT
};

/// tshark's text of one or more numbers ("0x0201", "8,4") as numbers.
std::vector<unsigned long> numbers(const std::string& text)
{
    std::vector<unsigned long> values;
    std::istringstream in(text);
    std::string item;
    // Base 0 lets stoul choose by prefix: "0x0201" becomes 513 and "8,4" becomes 8 and 4. Empty
    // text gives an empty list, which is how a datagram without endpoints matches its empty
    // expectation.
    while (std::getline(in, item, ','))
        values.push_back(std::stoul(item, nullptr, 0));
    return values;
}

// Widens the property to the type that numbers() returns, so both sides of a comparison have the
// same type.
unsigned long number(const PropertyCollection& properties, const std::string& key)
{
    return properties.getAs<unsigned int>(key);
}

/// The describing model's class name and tshark's service name in one
/// spelling: no blanks, lower case, the standard's long forms.
std::string canonical(std::string name)
{
    // Blanks and case go first, because the replacements below are spelled in lower case without
    // blanks. "DeviceConfigurationAck" becomes "deviceconfigurationack" and then
    // "configurationack".
    name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
    // The parameter is unsigned char because tolower is undefined for negative values, which a
    // plain char can have.
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const auto& replacement : std::vector<std::pair<std::string, std::string>>{
             {"acknowledgement", "ack"}, {"tunneling", "tunnelling"}, {"deviceconfiguration", "configuration"}})
    {
        const size_t at = name.find(replacement.first);
        if (at != std::string::npos)
            name.replace(at, replacement.first.size(), replacement.second);
    }
    return name;
}

// Service names appear in the verbose text only, not among the fields, so they are picked out by
// pattern. The caller checks that there is one name per datagram, since a missed line would shift
// all later names.
std::vector<std::string> tsharkServiceNames(const lumora::test::Datagrams& datagrams)
{
    const std::string verbose = lumora::test::tsharkVerbose(datagrams);
    const std::regex line("Service Identifier: (.+) \\(0x[0-9a-fA-F]{4}\\)");
    std::vector<std::string> names;
    // The iterator refers to the searched string, so verbose has to be a named variable. A
    // default-constructed iterator marks the end.
    for (std::sregex_iterator it(verbose.begin(), verbose.end(), line), end; it != end; ++it)
        names.push_back((*it)[1]);
    return names;
}

// The frame points into bytes and lives until the end of the statement; the properties are
// returned by value and outlast it.
PropertyCollection describe(const std::vector<uint8_t>& bytes)
{
    PropertyCollection properties;
    ip::ServiceFrame::create(bytes.data(), static_cast<uint32_t>(bytes.size()), false)->toProperties(properties);
    return properties;
}

// Checks each endpoint against the entry of the same index in tshark's comma-separated columns.
// Addresses are split as text, since numbers() cannot read the dotted form.
void compareEndpoints(const Expectation& e, const PropertyCollection& properties, const std::vector<std::string>& row)
{
    const std::vector<unsigned long> protocols = numbers(row[HOST_PROTOCOL]);
    const std::vector<unsigned long> ports = numbers(row[PORT]);
    std::vector<std::string> addresses;
    std::istringstream in(row[IP_ADDRESS]);
    for (std::string item; std::getline(in, item, ',');)
        addresses.push_back(item);
    // These three checks keep the indexing below in range. A failure leaves this helper only; the
    // caller goes on with its remaining comparisons.
    ASSERT_EQ(e.endpoints.size(), protocols.size());
    ASSERT_EQ(e.endpoints.size(), addresses.size());
    ASSERT_EQ(e.endpoints.size(), ports.size());
    for (size_t i = 0; i < e.endpoints.size(); ++i)
    {
        const std::string& prefix = e.endpoints[i];
        EXPECT_EQ(protocols[i], number(properties, prefix + ".host_protocol_code")) << prefix;
        const std::vector<uint8_t> data = lumora::test::propertyBytes(properties, prefix + ".data");
        ASSERT_EQ(6u, data.size()) << prefix;
        EXPECT_EQ(addresses[i], std::to_string(data[0]) + "." + std::to_string(data[1]) + "."
                + std::to_string(data[2]) + "." + std::to_string(data[3])) << prefix;
        // The port follows the four address bytes, high byte first: 0E 57 gives 14 * 256 + 87 =
        // 3671.
        EXPECT_EQ(ports[i], (data[4] << 8u) | data[5]) << prefix;
    }
}

// An empty key means that the datagram has no such field to compare. Otherwise tshark must have
// reported one, and its first value is used.
void compareOptional(const std::string& key, const PropertyCollection& properties, const std::string& tshark,
    const char* what)
{
    if (key.empty())
        return;
    // Has to come before front(), which is undefined on the empty list that empty text would give.
    ASSERT_FALSE(tshark.empty()) << what;
    EXPECT_EQ(numbers(tshark).front(), number(properties, key)) << what;
}

} // namespace

TEST(ServiceFrameTsharkTest, descriptionsAgreeWithTsharkOnEveryServiceFrame)
{
    if (!lumora::test::tsharkAvailable())
        GTEST_SKIP() << "tshark not installed";
    const std::vector<Expectation> cases = expectations();
    // tshark gets the datagrams as one list, and its results are matched to cases by position
    // alone.
    lumora::test::Datagrams datagrams;
    for (const Expectation& e : cases)
        datagrams.push_back(e.bytes);
    const lumora::test::FieldRows rows = lumora::test::tsharkFields(datagrams, FIELDS);
    const std::vector<std::string> serviceNames = tsharkServiceNames(datagrams);
    // Without equal counts the index i would pair a datagram with the wrong row or run past the
    // end, so the test stops here.
    ASSERT_EQ(cases.size(), rows.size());
    ASSERT_EQ(cases.size(), serviceNames.size());

    for (size_t i = 0; i < cases.size(); ++i)
    {
        const Expectation& e = cases[i];
        const std::vector<std::string>& row = rows[i];
        const PropertyCollection properties = describe(e.bytes);
        const std::string name = properties.getAs<std::string>("frame.name");
        // Adds the service name to each failure in this pass, including those reported inside the
        // compare helpers.
        SCOPED_TRACE(name);
        EXPECT_EQ(canonical(serviceNames[i]), canonical(name));
        EXPECT_EQ(numbers(row[SERVICE]).front(), number(properties, "header.service_type"));
        EXPECT_EQ(numbers(row[HEADER_LENGTH]).front(), number(properties, "header.header_size"));
        EXPECT_EQ(numbers(row[VERSION]).front(), number(properties, "header.version"));
        EXPECT_EQ(numbers(row[TOTAL_LENGTH]).front(), number(properties, "header.total_length"));
        // Ties the length to the bytes really sent; the line above would also pass if both readers
        // repeated the same wrong header value.
        EXPECT_EQ(e.bytes.size(), number(properties, "header.total_length"));

        // The lengths are compared as a whole list in wire order. For the search response that is
        // 8, 54, 8, so a missing, extra or swapped structure fails too.
        std::vector<unsigned long> lengths;
        for (const std::string& structure : e.structures)
            lengths.push_back(number(properties, structure + ".structure_length"));
        EXPECT_EQ(numbers(row[STRUCT_LENGTH]), lengths);
        compareEndpoints(e, properties, row);
        compareOptional(e.channelKey, properties, row[CHANNEL], "channel");
        compareOptional(e.sequenceKey, properties, row[SEQUENCE], "sequence counter");
        compareOptional(e.statusKey, properties, row[STATUS], "status");
        if (e.carriesCemi)
        {
            EXPECT_EQ(numbers(row[CEMI_MC]).front(), number(properties, "message_code"));
            EXPECT_EQ(numbers(row[CEMI_SA]).front(), number(properties, "source"));
            EXPECT_EQ(numbers(row[CEMI_DA]).front(), number(properties, "destination"));
        }
        // An expert entry means that tshark objected to the datagram, in which case agreement on
        // the fields would prove little.
        EXPECT_EQ("", row[EXPERT]) << "tshark found the datagram malformed";
    }
}
