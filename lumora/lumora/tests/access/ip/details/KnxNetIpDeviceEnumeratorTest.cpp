// Device search and the port enumerators: the additional-block reader and the
// routing group count on records, the search against knxd inside a network
// namespace (multicast never leaves it).

#include "access/core/PortKeys.h"
#include "access/ip/details/KnxNetIpDeviceEnumerator.h"
#include "access/ip/routing/RoutingPortEnumerator.h"
#include "access/ip/tunneling/TunnelingPortEnumerator.h"
#include "utility/PropertyAttributes.h"

#include "support/KnxdServer.h"
#include "support/PrintedName.h"

#include <gtest/gtest.h>

namespace lumora {
namespace access {
namespace {

using Bytes = std::vector<uint8_t>;

// One row of the table below: the raw description blocks laid end to end and the service entries
// that must come out of them. An empty expected list means that nothing may be taken from the
// bytes.
struct BlocksCase
{
    const char* name;
    Bytes blocks;
    KnxNetIpDeviceRecord::Services expected;
};

// googletest finds this overload through the argument's namespace, so a failing case shows its
// name instead of a dump of its bytes.
void PrintTo(const BlocksCase& c, std::ostream* os)
{
    *os << c.name;
}

class ManufacturerServicesTest : public ::testing::TestWithParam<BlocksCase>
{
};

TEST_P(ManufacturerServicesTest, readsOnlyTheMakersBlocks)
{
    // The reader is a static function over plain bytes, so these cases need neither a socket nor a
    // network namespace.
    EXPECT_EQ(GetParam().expected, KnxNetIpDeviceEnumerator::readManufacturerServices(GetParam().blocks));
}

// In the first row the length 4 skips a block of type 0x02; the next block has type 0xFE and bytes
// 0x00 0xFA, and its last two bytes give the entry {8, 1}. The second row differs in the bytes
// 0x00 0x83 and gives nothing. In the third a block claims 9 bytes where 2 remain, which ends the
// reading but keeps the entry already found. In the fourth the length 1 does not even cover the
// length and type bytes, so reading stops before the good block behind it.
INSTANTIATE_TEST_SUITE_P(Blocks, ManufacturerServicesTest,
    ::testing::Values(BlocksCase{"other block then own MFR_DATA", {4, 0x02, 0, 0, 8, 0xFE, 0x00, 0xFA, 1, 4, 8, 1},
                          {{8, 1}}},
        BlocksCase{"foreign manufacturer", {8, 0xFE, 0x00, 0x83, 1, 4, 8, 1}, {}},
        BlocksCase{"length past the end keeps earlier entries", {8, 0xFE, 0x00, 0xFA, 1, 4, 8, 1, 9, 0xFE},
            {{8, 1}}},
        BlocksCase{"length below two stops", {1, 0xFE, 8, 0xFE, 0x00, 0xFA, 1, 4, 8, 1}, {}},
        BlocksCase{"empty", {}, {}}),
    test::PrintedName());

// Builds a record as a search would return it, without any network traffic. Services 2 and 4 are
// present in each record; routing adds service 5, so with routing false the record describes a
// plain tunnelling interface.
KnxNetIpDeviceRecord router(const char* multicast, const char* networkInterface, bool routing, uint8_t medium)
{
    KnxNetIpDeviceRecord record;
    record.setMulticastAddress(Ipv4Address(std::string(multicast)));
    record.setNetworkInterface(Ipv4Address(std::string(networkInterface)));
    record.setMedium(medium);
    KnxNetIpDeviceRecord::Services services{{2, 1}, {4, 1}};
    if (routing)
        services.emplace_back(5, 1);
    record.setSupportedServices(services);
    return record;
}

TEST(RoutingPortEnumeratorTest, oneDescriptionPerGroupAndInterface)
{
    const std::vector<KnxNetIpDeviceRecord> records{router("239.0.0.1", "10.0.0.1", true, 0x02),
        router("224.0.23.12", "10.0.0.2", true, 0x02), router("224.0.23.12", "10.0.0.1", true, 0x02),
        router("224.0.23.12", "10.0.0.1", true, 0x02), router("224.0.23.12", "10.0.0.1", false, 0x20),
        router("0.0.0.0", "10.0.0.1", true, 0x02), router("224.0.23.12", "10.0.0.1", false, 0x02)};
    std::vector<utility::PropertyCollection> descriptions;
    RoutingPortEnumerator::createPortDescriptions(records, descriptions);
    // This has to be an ASSERT, because the loop below indexes three entries without a further
    // check.
    ASSERT_EQ(3u, descriptions.size());
    const std::pair<const char*, const char*> expected[] = {
        {"224.0.23.12", "10.0.0.1"}, {"224.0.23.12", "10.0.0.2"}, {"239.0.0.1", "10.0.0.1"}};
    const uint32_t counts[] = {3, 1, 1}; // KNX IP medium counts, multicast 0.0.0.0 and a plain interface do not
    for (std::size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ("knx.ip.routing", descriptions[i].getAs<std::string>(keys::PORT_TYPE));
        EXPECT_EQ(expected[i].first, descriptions[i].getAs<std::string>(keys::ROUTING_MULTICAST_ADDRESS)) << i;
        EXPECT_EQ(expected[i].second, descriptions[i].getAs<std::string>(keys::ROUTING_NETWORK_INTERFACE)) << i;
        EXPECT_EQ(counts[i], descriptions[i].getAs<uint32_t>(keys::ROUTING_NUMBER_OF_ROUTING_DEVICES)) << i;
    }
}

TEST(TunnelingPortEnumeratorTest, routerOffersLinkLayerOnlyInterfaceAlsoBusmonitor)
{
    std::vector<utility::PropertyCollection> descriptions;
    KnxNetIpDeviceRecord withoutTunnel = router("224.0.23.12", "10.0.0.1", true, 0x02);
    // Leaves out service 4, so this record must not produce a tunnelling description. Three
    // records therefore give two descriptions: the router at index 0 and the interface at index 1.
    withoutTunnel.setSupportedServices({{2, 1}, {5, 1}});
    TunnelingPortEnumerator::createPortDescriptions(
        {router("224.0.23.12", "10.0.0.1", true, 0x02), withoutTunnel, router("0.0.0.0", "10.0.0.1", false, 0x02)},
        descriptions);
    ASSERT_EQ(2u, descriptions.size());
    EXPECT_EQ("knx.ip.tunneling", descriptions[0].getAs<std::string>(keys::PORT_TYPE));
    // The number of layers offered is read from the attributes of the layer property: one for the
    // router, two for the record that has neither service 5 nor a multicast address.
    EXPECT_EQ(1u, utility::getPropertyAttribute(descriptions[0], keys::KNX_LAYER, "enum.count", 0u).convert<unsigned>());
    EXPECT_EQ(2u, utility::getPropertyAttribute(descriptions[1], keys::KNX_LAYER, "enum.count", 0u).convert<unsigned>());
    EXPECT_EQ("Busmon",
        utility::getPropertyAttribute(descriptions[1], keys::KNX_LAYER, "enum.1.key", std::string()).convert<std::string>());
}

// Adds nothing to the base fixture; it only gives the search tests a suite name of their own.
class DeviceSearchKnxdTest : public test::KnxdTest
{
};

TEST_F(DeviceSearchKnxdTest, searchFindsKnxdWithNameMediumAndServices)
{
    KnxNetIpDeviceEnumerator search;
    const std::vector<KnxNetIpDeviceRecord> records = search.search();
    // The loop below would pass without checking anything on an empty list, so a missing answer
    // has to stop the test here.
    ASSERT_FALSE(records.empty()) << "knxd did not answer the search";
    for (const KnxNetIpDeviceRecord& record : records)
    {
        EXPECT_EQ("knxd-testbus", record.getFriendlyName());
        EXPECT_EQ(knxd().serverAddress(), record.getIpAddress().toString());
        EXPECT_EQ(knxd().port(), record.getPort());
        EXPECT_NE(0, record.getMedium());
        // Services 4 and 5 are the ones the two enumerators depend on: without 4 there is no
        // tunnelling description, and 5 makes the device count for routing.
        EXPECT_TRUE(record.hasService(2) && record.hasService(4) && record.hasService(5));
        EXPECT_NE("0.0.0.0", record.getNetworkInterface().toString()) << "the interface where it was found";
    }
}

TEST_F(DeviceSearchKnxdTest, enumeratorsOfferTunnelAndOneRoutingPortPerGroupAndInterface)
{
    KnxNetIpDeviceEnumerator search;
    const std::vector<KnxNetIpDeviceRecord> records = search.search();
    ASSERT_FALSE(records.empty());
    std::vector<utility::PropertyCollection> tunnels;
    TunnelingPortEnumerator::createPortDescriptions(records, tunnels);
    // knxd reports service 4 in each answer, so each record becomes one tunnelling description.
    // The assertion also protects the access to tunnels[0], since records is known not to be
    // empty.
    ASSERT_EQ(records.size(), tunnels.size());
    EXPECT_EQ(knxd().serverAddress(), tunnels[0].getAs<std::string>(keys::TUNNELING_IP_ADDRESS));
    EXPECT_EQ("knxd-testbus", tunnels[0].getAs<std::string>(keys::TUNNELING_DEVICE_NAME));
    std::vector<utility::PropertyCollection> routes;
    RoutingPortEnumerator::createPortDescriptions(records, routes);
    // Routing descriptions are merged per group and interface, while the records are not. As knxd
    // uses a single group, the number of distinct interfaces is the number of routing ports to
    // expect, even when two records name the same interface.
    std::set<std::string> interfaces;
    for (const KnxNetIpDeviceRecord& record : records)
        interfaces.insert(record.getNetworkInterface().toString());
    ASSERT_EQ(interfaces.size(), routes.size());
    for (const utility::PropertyCollection& route : routes)
        EXPECT_EQ("224.0.23.12", route.getAs<std::string>(keys::ROUTING_MULTICAST_ADDRESS));
}

} // namespace
} // namespace access
} // namespace lumora
