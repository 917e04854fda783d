// The tunnelling port's property table and its update from a device record.

#include "access/core/PortKeys.h"
#include "access/ip/tunneling/TunnelingPort.h"
#include "access/ip/tunneling/TunnelingPortProperties.h"
#include "knxnetip-formats/KnxNetIpDeviceRecord.h"
#include "utility/PropertyAttributes.h"

#include "support/PrintedName.h"

#include <gtest/gtest.h>

namespace lumora {
namespace access {
namespace {

using utility::PropertyCollection;

// Number of choices listed for a property. A missing attribute falls back to 0, so a property
// without a list and one with an empty list look the same.
unsigned enumCount(const PropertyCollection& properties, const std::string& key)
{
    return utility::getPropertyAttribute(properties, key, "enum.count", 0u).convert<unsigned>();
}

// Label of one choice, read from an attribute such as "enum.1.key" for index 1. An index without
// an entry gives an empty string, so a comparison fails without an exception.
std::string enumName(const PropertyCollection& properties, const std::string& key, unsigned index)
{
    return utility::getPropertyAttribute(properties, key, "enum." + std::to_string(index) + ".key", std::string())
        .convert<std::string>();
}

// Builds the record of a server with the given core and tunnelling versions. The services are
// pairs of family and version, where 2 is core, 4 tunnelling and 5 routing; the slots are pairs of
// address and flags. The medium status is left unset on purpose of the callers: one test sets it,
// another relies on its absence.
KnxNetIpDeviceRecord makeRecord(uint8_t core, uint8_t tunneling, bool tunnelingSecure)
{
    KnxNetIpDeviceRecord record;
    record.setIpAddress(Ipv4Address(std::string("10.231.0.1")));
    record.setNetworkInterface(Ipv4Address(std::string("10.231.0.2")));
    record.setPort(3671);
    record.setMedium(0x02);
    record.setIndividualAddress(0x11FA);
    record.setFriendlyName("gateway");
    record.setDeviceStatus(0x01);
    record.setSupportedServices({{2, core}, {3, 1}, {4, tunneling}, {5, 1}});
    // Only the tunnelling family is listed as secured; without this call the record names no
    // secure service at all.
    if (tunnelingSecure)
        record.setSecureServices({{4, 1}});
    record.setTunnelingSlots({{0x11F0, 0x0007}, {0x11F1, 0x0004}});
    return record;
}

TEST(TunnelingPortPropertiesTest, freshPortHasTheDefaults)
{
    TunnelingPort port;
    EXPECT_EQ("knx.ip.tunneling", port.getPortType());
    EXPECT_EQ("192.168.1.1", port.getIpAddress());
    EXPECT_EQ(3671, port.getServerPort());
    EXPECT_EQ("0.0.0.0", port.getAs<std::string>(keys::KNX_IP_NETWORK_INTERFACE));
    EXPECT_EQ(1, port.getUserId());
    EXPECT_EQ(500, port.getAs<int>(keys::IP_TRANSPORT_ACK_TIMEOUT));
    EXPECT_EQ(0, port.getAs<int>(keys::IP_TRANSPORT_REPETITIONS));
    EXPECT_EQ(1u, port.getAs<unsigned>(keys::KNX_LAYER));
    EXPECT_EQ(1500u, port.getAs<unsigned>(keys::KNX_L_DATA_CONFIRM_TIMEOUT));
    EXPECT_EQ(1u, enumCount(port, keys::TUNNELING_TRANSPORT_PROTOCOL));
    EXPECT_EQ("KNXnet/IP UDP", enumName(port, keys::TUNNELING_TRANSPORT_PROTOCOL, 0));
    // Either form passes: the property may be absent or present without a value. What matters is
    // that no protocol counts as chosen before a server has been described.
    EXPECT_TRUE(!port.hasProperty(keys::TUNNELING_TRANSPORT_PROTOCOL)
        || port.isPropertyEmpty(keys::TUNNELING_TRANSPORT_PROTOCOL));
    EXPECT_FALSE(utility::isPropertyVisible(port, keys::IP_TRANSPORT_TUNNELING_SLOTS));
    EXPECT_TRUE(utility::isPropertyReadOnly(port, keys::TUNNELING_MAC_ADDRESS));
}

TEST(TunnelingPortPropertiesTest, resetRebuildsTheTable)
{
    TunnelingPort port;
    port.setIpAddress("10.0.0.9");
    port.resetProperties();
    EXPECT_EQ("192.168.1.1", port.getIpAddress());
    // The local set has the same name as the namespace, yet keys::TUNNELING_IP_ADDRESS below still
    // works, because a name before :: is looked up only among namespaces and types.
    std::set<std::string> keys;
    port.getConfigurationKeys(keys);
    // The reset must leave these keys registered for configuration, not just put their values
    // back.
    for (const std::string* key : {&keys::TUNNELING_IP_ADDRESS, &keys::TUNNELING_SERVER_PORT,
             &keys::TUNNELING_SECURITY_PASSWORD, &keys::IP_TRANSPORT_ACK_TIMEOUT})
        EXPECT_EQ(1u, keys.count(*key)) << *key;
}

/// One record against one earlier transport protocol choice.
struct TransportCase
{
    const char* name;
    uint8_t core;
    bool tunnelingSecure;
    // Stored before the update, to see whether an earlier choice survives it.
    unsigned previousProtocol; // 0: none stored
    // A bit mask: 1 is UDP, 2 is TCP, 3 is both.
    unsigned supported;
    // The single protocol in force after the update, with the same values as the bits of the mask.
    unsigned protocol;
    bool natVisible;
};

// GoogleTest finds this function by argument type and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const TransportCase& c, std::ostream* os)
{
    *os << c.name;
}

class TransportProtocolTest : public ::testing::TestWithParam<TransportCase>
{
};

TEST_P(TransportProtocolTest, followsWhatTheServerOffers)
{
    const TransportCase& c = GetParam();
    PropertyCollection properties;
    initTunnelingPortProperties(properties);
    // With 0 the property is left alone, so the update meets a table in which no choice was ever
    // made.
    if (c.previousProtocol != 0)
        properties.setProperty(keys::TUNNELING_TRANSPORT_PROTOCOL, c.previousProtocol);
    updateTunnelingPortProperties(properties, makeRecord(c.core, 2, c.tunnelingSecure));
    EXPECT_EQ(c.supported, properties.getAs<unsigned>(keys::TUNNELING_SUPPORTED_TRANSPORT_PROTOCOLS));
    EXPECT_EQ(c.protocol, properties.getAs<unsigned>(keys::TUNNELING_TRANSPORT_PROTOCOL));
    EXPECT_EQ(c.natVisible, utility::isPropertyVisible(properties, keys::TUNNELING_USE_NAT_MODE));
    // The password field and the NAT option exclude each other: exactly one of them is visible in
    // each case.
    EXPECT_EQ(!c.natVisible, utility::isPropertyVisible(properties, keys::TUNNELING_SECURITY_PASSWORD));
    EXPECT_EQ(c.tunnelingSecure, properties.getAs<bool>(keys::TUNNELING_USE_NAT_MODE));
    unsigned entries = 0;
    // One list entry is expected per supported protocol: mask 3 gives two entries, mask 1 or 2
    // gives one.
    for (unsigned bit : {1u, 2u})
        entries += (c.supported & bit) ? 1 : 0;
    EXPECT_EQ(entries, enumCount(properties, keys::TUNNELING_TRANSPORT_PROTOCOL));
}

// With nothing stored, core 2 offers both protocols and TCP wins. A stored UDP is kept as long as
// the mask contains it. Secured tunnelling reduces the mask to 2, so the stored UDP gives way to
// TCP; core 1 reduces it to 1, so the stored TCP gives way to UDP.
INSTANTIATE_TEST_SUITE_P(Records, TransportProtocolTest,
    ::testing::Values(TransportCase{"core 2 plain", 2, false, 0, 3, 2, true},
        TransportCase{"core 2 plain keeps UDP", 2, false, 1, 3, 1, true},
        TransportCase{"core 2 secured forces TCP", 2, true, 1, 2, 2, false},
        TransportCase{"core 1 forces UDP", 1, false, 2, 1, 1, true}),
    test::PrintedName());

TEST(TunnelingPortPropertiesTest, recordFillsDeviceData)
{
    PropertyCollection properties;
    initTunnelingPortProperties(properties);
    KnxNetIpDeviceRecord record = makeRecord(2, 2, false);
    // makeRecord sets no medium status, so it is added here; bit 0 has to turn into bus state 1
    // below.
    record.setMediumStatus(0x01);
    updateTunnelingPortProperties(properties, record);
    EXPECT_EQ("10.231.0.1", properties.getAs<std::string>(keys::TUNNELING_IP_ADDRESS));
    EXPECT_EQ("10.231.0.2", properties.getAs<std::string>(keys::KNX_IP_NETWORK_INTERFACE));
    EXPECT_EQ("gateway", properties.getAs<std::string>(keys::TUNNELING_DEVICE_NAME));
    EXPECT_EQ(0x11FAu, properties.getAs<unsigned>(keys::KNX_INDIVIDUAL_ADDRESS));
    // Comes from the device status 0x01 in the record, whose bit 0 is the programming mode.
    EXPECT_TRUE(properties.getAs<bool>(keys::KNX_PROGRAMMING_MODE));
    EXPECT_TRUE(properties.getAs<bool>(keys::TUNNELING_IS_ROUTING_SERVICE_SUPPORTED));
    EXPECT_EQ(1u, properties.getAs<unsigned>(keys::KNX_KNX_BUS_STATE)) << "medium status bit 0: disconnected";
    EXPECT_EQ((std::vector<uint16_t>{0x11F0, 0x11F1}),
        properties.getProperty(keys::KNX_IP_ADDITIONAL_INDIVIDUAL_ADDRESSES).extract<std::vector<uint16_t>>());
    // Each slot is packed into one number, address in the upper 16 bits and flags in the lower:
    // 0x11F0 and 0x0007 become 0x11F00007. The list above holds the addresses alone.
    EXPECT_EQ((std::vector<uint32_t>{0x11F00007, 0x11F10004}),
        properties.getProperty(keys::IP_TRANSPORT_TUNNELING_SLOTS).extract<std::vector<uint32_t>>());
    // "Any", then one entry per slot with its flags.
    ASSERT_EQ(3u, enumCount(properties, keys::KNX_IP_TUNNEL_REQUESTED_INDIVIDUAL_ADDRESS));
    EXPECT_EQ("Any", enumName(properties, keys::KNX_IP_TUNNEL_REQUESTED_INDIVIDUAL_ADDRESS, 0));
    // Flags 0x0007 have all three bits set, so no letter is negated. The next slot has 0x0004,
    // which leaves only U; A and F get an exclamation mark.
    EXPECT_EQ("1.1.240 ( U  A  F )", enumName(properties, keys::KNX_IP_TUNNEL_REQUESTED_INDIVIDUAL_ADDRESS, 1));
    EXPECT_EQ("1.1.241 ( U !A !F )", enumName(properties, keys::KNX_IP_TUNNEL_REQUESTED_INDIVIDUAL_ADDRESS, 2));
    EXPECT_TRUE(utility::isPropertyVisible(properties, keys::KNX_IP_TUNNEL_REQUESTED_INDIVIDUAL_ADDRESS));
}

TEST(TunnelingPortPropertiesTest, busStateUntouchedWithoutMediumStatus)
{
    PropertyCollection properties;
    initTunnelingPortProperties(properties);
    // A value that the record cannot supply: if it is still 2 afterwards, the update did not touch
    // the property.
    properties.setProperty(keys::KNX_KNX_BUS_STATE, 2u);
    updateTunnelingPortProperties(properties, makeRecord(2, 2, false));
    EXPECT_EQ(2u, properties.getAs<unsigned>(keys::KNX_KNX_BUS_STATE));
}

TEST(TunnelingPortPropertiesTest, requestedAddressKeptOnlyWhenOffered)
{
    PropertyCollection properties;
    initTunnelingPortProperties(properties);
    // 0x11F1 is the second slot of the record, so the choice survives the update.
    properties.setProperty(keys::KNX_IP_TUNNEL_REQUESTED_INDIVIDUAL_ADDRESS, 0x11F1u);
    updateTunnelingPortProperties(properties, makeRecord(2, 2, false));
    EXPECT_EQ(0x11F1, properties.getAs<int>(keys::KNX_IP_TUNNEL_REQUESTED_INDIVIDUAL_ADDRESS));
    // 0x11FA is the server's own address and not one of its slots, so the update replaces it with
    // 0, the value that stands for no particular address.
    properties.setProperty(keys::KNX_IP_TUNNEL_REQUESTED_INDIVIDUAL_ADDRESS, 0x11FAu);
    updateTunnelingPortProperties(properties, makeRecord(2, 2, false));
    EXPECT_EQ(0, properties.getAs<int>(keys::KNX_IP_TUNNEL_REQUESTED_INDIVIDUAL_ADDRESS)) << "falls back to Any";
}

TEST(TunnelingPortPropertiesTest, tunnelingVersionOneHidesTheSlots)
{
    PropertyCollection properties;
    initTunnelingPortProperties(properties);
    // The record still carries slots 0x11F0 and 0x11F1, so this different value shows that an
    // update with tunnelling version 1 leaves the stored list alone and does not overwrite or
    // clear it.
    properties.setProperty(keys::IP_TRANSPORT_TUNNELING_SLOTS, std::vector<uint32_t>{0x12340005});
    updateTunnelingPortProperties(properties, makeRecord(2, 1, false));
    EXPECT_FALSE(utility::isPropertyVisible(properties, keys::KNX_IP_TUNNEL_REQUESTED_INDIVIDUAL_ADDRESS));
    // No entries at all, not even "Any", which would be the first one with version 2.
    EXPECT_EQ(0u, enumCount(properties, keys::KNX_IP_TUNNEL_REQUESTED_INDIVIDUAL_ADDRESS));
    EXPECT_EQ((std::vector<uint32_t>{0x12340005}),
        properties.getProperty(keys::IP_TRANSPORT_TUNNELING_SLOTS).extract<std::vector<uint32_t>>());
}

TEST(TunnelingPortPropertiesTest, recordWithoutTunnelingFamilyFails)
{
    PropertyCollection properties;
    initTunnelingPortProperties(properties);
    KnxNetIpDeviceRecord record = makeRecord(2, 2, false);
    // Replaces the whole service list, so only core version 2 remains and family 4 is gone.
    record.setSupportedServices({{2, 2}});
    EXPECT_THROW(updateTunnelingPortProperties(properties, record), Poco::Exception);
    // The update writes key by key and does not roll back: after an exception the table may hold a
    // mix of new and old values, and a caller must not take it for unchanged.
    EXPECT_EQ(2u, properties.getAs<unsigned>(keys::TUNNELING_CORE_VERSION)) << "keys before the failure written";
}

TEST(TunnelingPortPropertiesTest, descriptionNamesDeviceAndAddress)
{
    TunnelingPort port;
    port.setIpAddress("10.231.0.1");
    // Without a device name the description is the address alone, with no leading space; the space
    // appears only together with a name.
    EXPECT_EQ("10.231.0.1", port.getDescription());
    port.setProperty(keys::TUNNELING_DEVICE_NAME, std::string("gateway"));
    EXPECT_EQ("gateway 10.231.0.1", port.getDescription());
}

} // namespace
} // namespace access
} // namespace lumora
