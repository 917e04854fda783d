// The routing port without network: its property table, description, local
// device answers, factory entry, the refusal of the cleared backbone key, and
// the port holder's KNXnet/IP lists.

#include "access/core/AccessException.h"
#include "access/core/KnxPortHolder.h"
#include "access/core/PortFactory.h"
#include "access/core/PortKeys.h"
#include "access/ip/routing/RoutingPort.h"
#include "knxsecurity/Keyring.h"
#include "knxsecurity/KeyringManager.h"
#include "knxsecurity/KnxSecurityException.h"
#include "utility/PropertyAttributes.h"

#include "support/LogCapture.h"
#include "support/PrintedName.h"

#include <gtest/gtest.h>

namespace lumora {
namespace access {
namespace {

using Bytes = std::vector<unsigned char>;

TEST(RoutingPortTest, defaultsOfItsTable)
{
    RoutingPort port;
    EXPECT_EQ("knx.ip.routing", port.getAs<std::string>(keys::PORT_TYPE));
    EXPECT_EQ(0xFFFEu, port.getAs<unsigned>(keys::KNX_MASK_VERSION));
    EXPECT_EQ(0x20u, port.getAs<unsigned>(keys::KNX_MEDIA_TYPES));
    EXPECT_EQ(0xFF12u, port.getAs<unsigned>(keys::KNX_INDIVIDUAL_ADDRESS));
    EXPECT_EQ("224.0.23.12", port.getAs<std::string>(keys::ROUTING_MULTICAST_ADDRESS));
    EXPECT_EQ("0.0.0.0", port.getAs<std::string>(keys::ROUTING_NETWORK_INTERFACE));
    EXPECT_EQ(16u, port.getAs<unsigned>(keys::ROUTING_TIME_TO_LIVE));
    EXPECT_EQ(20u, port.getAs<unsigned>(keys::ROUTING_DELAY_TIME));
    EXPECT_TRUE(port.getAs<bool>(keys::ROUTING_FILTER_DESTINATION));
    EXPECT_TRUE(port.getAs<bool>(keys::ROUTING_AUTO_ADAPT));
    EXPECT_FALSE(port.getAs<bool>(keys::ROUTING_SECURITY_IS_SECURE));
    EXPECT_EQ(Bytes(16, 0), port.getBackboneKey());
    // The property exists but holds no value, which is a different state from 0. The port
    // description leaves out its device count in this state.
    EXPECT_TRUE(port.isPropertyEmpty(keys::ROUTING_NUMBER_OF_ROUTING_DEVICES));
    EXPECT_EQ(keys::DEFAULT_ROUTING_SERIAL_NUMBER, port.getSerialNumber());
    EXPECT_FALSE(utility::isPropertyVisible(port, keys::ROUTING_AUTO_ADAPT));
    EXPECT_FALSE(utility::isPropertyVisible(port, keys::KNX_KNX_BUS_STATE));
    EXPECT_TRUE(utility::isPropertyVisible(port, keys::KNX_KEYRING_ID));
    EXPECT_TRUE(utility::isPropertyReadOnly(port, keys::ROUTING_NUMBER_OF_ROUTING_DEVICES));
    // Writable only as long as no keyring id is applied; the keyring tests below watch this
    // attribute change.
    EXPECT_FALSE(utility::isPropertyReadOnly(port, keys::ROUTING_SECURITY_BACKBONE_KEY));
}

TEST(RoutingPortTest, resetPropertiesRestoresTheTable)
{
    RoutingPort port;
    port.setProperty(keys::ROUTING_MULTICAST_ADDRESS, std::string("239.1.2.3"));
    port.setProperty(keys::ROUTING_DELAY_TIME, 5u);
    port.resetProperties();
    EXPECT_EQ("224.0.23.12", port.getAs<std::string>(keys::ROUTING_MULTICAST_ADDRESS));
    EXPECT_EQ(20u, port.getAs<unsigned>(keys::ROUTING_DELAY_TIME));
}

struct DescriptionCase
{
    const char* name;
    const char* group;
    const char* networkInterface;
    int devices; ///< -1: no value
    const char* expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// DescriptionCase. Without it a failing case would be printed as the raw bytes of the struct.
void PrintTo(const DescriptionCase& c, std::ostream* os)
{
    *os << c.name;
}

class RoutingPortDescriptionTest : public ::testing::TestWithParam<DescriptionCase>
{
};

TEST_P(RoutingPortDescriptionTest, namesGroupInterfaceAndDevices)
{
    RoutingPort port;
    port.setProperty(keys::ROUTING_MULTICAST_ADDRESS, std::string(GetParam().group));
    port.setProperty(keys::ROUTING_NETWORK_INTERFACE, std::string(GetParam().networkInterface));
    // The test must come before the cast: -1 turned into uint32_t would be written as 4294967295
    // devices instead of leaving the property without a value. The plain setProperty also gets
    // past the read-only attribute that this property carries for users.
    if (GetParam().devices >= 0)
        port.setProperty(keys::ROUTING_NUMBER_OF_ROUTING_DEVICES, static_cast<uint32_t>(GetParam().devices));
    EXPECT_EQ(GetParam().expected, port.getDescription());
}

// The two rows cover both shapes of the text. With 2 devices it is group, " on ", interface and "
// (2 x)"; with -1 nothing is written, and the text ends after the interface, with no empty
// brackets.
INSTANTIATE_TEST_SUITE_P(Cases, RoutingPortDescriptionTest,
    ::testing::Values(DescriptionCase{"WithDevices", "224.0.23.12", "192.168.1.20", 2, "224.0.23.12 on 192.168.1.20 (2 x)"},
        DescriptionCase{"WithoutDevices", "239.0.0.7", "10.0.0.1", -1, "239.0.0.7 on 10.0.0.1"}),
    test::PrintedName());

TEST(RoutingPortTest, localDeviceAnswersNeedNoDevice)
{
    RoutingPort port;
    // The port is never opened in this test, so both answers have to come from the port itself.
    EXPECT_EQ(0x00FA, port.readManufacturerId());
    EXPECT_EQ(254u, port.readMaxApduLength());
    // A try block instead of EXPECT_THROW, because message and code are both checked. FAIL()
    // returns from the test body and does not throw, so the handler cannot swallow it.
    try
    {
        port.setPropertyChecked(keys::KNX_MANUFACTURER_ID, 0x0083u);
        FAIL() << "manufacturer id written";
    }
    catch (const WriteLocalDeviceMgmtException& exception)
    {
        EXPECT_EQ("Manufacturer id is read only", exception.message());
        EXPECT_EQ(0x1008, exception.code());
    }
    // The counterpart of the refused write: the same checked path accepts the individual address,
    // which moves from its default 0xFF12 to 0x1105.
    port.setPropertyChecked(keys::KNX_INDIVIDUAL_ADDRESS, 0x1105u);
    EXPECT_EQ(0x1105u, port.getIndividualAddress());
}

TEST(RoutingPortTest, configurationKeysHoldTheRoutingSettings)
{
    RoutingPort port;
    // The variable shares its name with the namespace. In "keys::" the compiler looks only for
    // namespaces and types, so the constants stay reachable, while "keys.count" means this set.
    std::set<std::string> keys;
    port.getConfigurationKeys(keys);
    // Goes over the addresses of the constants, so no string is copied. The streamed key tells
    // which one is missing when a check fails.
    for (const std::string* key : {&keys::KNX_INDIVIDUAL_ADDRESS, &keys::KNX_SERIAL_NUMBER,
             &keys::ROUTING_MULTICAST_ADDRESS, &keys::ROUTING_NETWORK_INTERFACE, &keys::ROUTING_TIME_TO_LIVE,
             &keys::ROUTING_FILTER_DESTINATION, &keys::ROUTING_AUTO_ADAPT, &keys::ROUTING_DELAY_TIME,
             &keys::ROUTING_SECURITY_IS_SECURE, &keys::ROUTING_SECURITY_BACKBONE_KEY})
        EXPECT_EQ(1u, keys.count(*key)) << *key;
    // The device count is in the property table but is not a setting to be stored.
    EXPECT_EQ(0u, keys.count(keys::ROUTING_NUMBER_OF_ROUTING_DEVICES));
}

TEST(RoutingPortTest, backboneKeyWrittenThroughCheckedWrite)
{
    RoutingPort port;
    // Sixteen different bytes, so that a key cut short, reordered or filled with one value would
    // not compare equal.
    const Bytes key{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    port.setPropertyChecked(keys::ROUTING_SECURITY_BACKBONE_KEY, key);
    EXPECT_EQ(key, port.getBackboneKey());
    // Puts the key back to its default although no keyring id was set here, so a key written by
    // hand is lost by this call too.
    port.clearKeyringId();
    EXPECT_EQ(Bytes(16, 0), port.getBackboneKey());
}

TEST(RoutingPortTest, keyringIdWithoutKeyringKeepsKeyAndLocksIt)
{
    RoutingPort port;
    const Bytes key(16, 0x42);
    port.setBackboneKey(key);
    // An id that no keyring is registered under does not throw. The lock checked below therefore
    // follows from the id being applied, not from a key having been found.
    port.applyKeyring("no-such-keyring");
    EXPECT_EQ(key, port.getBackboneKey());
    EXPECT_TRUE(utility::isPropertyReadOnly(port, keys::ROUTING_SECURITY_BACKBONE_KEY));
    port.applyKeyring("");
    EXPECT_FALSE(utility::isPropertyReadOnly(port, keys::ROUTING_SECURITY_BACKBONE_KEY));
}

TEST(RoutingPortTest, secureOpenWithClearedKeyIsRefused)
{
    RoutingPort port;
    port.setProperty(keys::ROUTING_SECURITY_IS_SECURE, true);
    try
    {
        port.open();
        FAIL() << "opened with the all-zero backbone key";
    }
    catch (const Poco::Exception& exception)
    {
        // The handler takes any Poco exception, so this text is what tells the refusal from, say,
        // a network error. Only a part is searched for, which leaves the rest of the message free
        // to change.
        EXPECT_NE(std::string::npos, exception.message().find("all-zero key is refused")) << exception.displayText();
    }
    EXPECT_FALSE(port.isOpen());
}

/// A keyring registered for one test, with the backbone key of one group only.
class RegisteredKeyring
{
public:
    // The id carries the running test's name, for example
    // "routing-test.secureOpenReportsTheKeyTheKeyringLacks", which keeps tests apart in the shared
    // manager. current_test_info() is null outside a running test, so objects of this class may be
    // created only inside one.
    RegisteredKeyring(const std::string& group, const Bytes& key) :
        _id(std::string("routing-test.") + testing::UnitTest::GetInstance()->current_test_info()->name())
    {
        auto keyring = std::make_shared<knxsecurity::Keyring>();
        keyring->setBackboneKey(group, key);
        knxsecurity::KeyringManager::instance().addKeyring(_id, keyring);
    }
    // Unregistering in the destructor also covers a test that a failed ASSERT leaves early;
    // otherwise the keyring would stay for the tests after it.
    ~RegisteredKeyring() { knxsecurity::KeyringManager::instance().removeKeyring(_id); }
    const std::string& id() const { return _id; }

private:
    std::string _id;
};

/// The open's failure: its message, or a note that it opened.
std::string openFailure(RoutingPort& port)
{
    try
    {
        port.open();
    }
    catch (const Poco::Exception& exception)
    {
        // The bare message, without the exception's name that displayText() would add, so that
        // callers can compare the whole string.
        return exception.message();
    }
    return "opened";
}

// The keyring's own failure, not a later one about a key it never set: a
// stored keyring id (as a user port comes back from the settings) whose
// keyring lacks the group's backbone key.
TEST(RoutingPortTest, secureOpenReportsTheKeyTheKeyringLacks)
{
    RegisteredKeyring keyring("239.1.2.3", Bytes(16, 0x42));
    RoutingPort port;
    port.setProperty(keys::ROUTING_SECURITY_IS_SECURE, true);
    // The plain write stores the id without looking into the keyring, so the missing key comes up
    // only in open(). The checked write used in the next test loads the key at once.
    port.setProperty(keys::KNX_KEYRING_ID, keyring.id());
    EXPECT_EQ("Backbone key not found", openFailure(port));
    EXPECT_FALSE(port.isOpen());
    EXPECT_EQ(Bytes(16, 0), port.getBackboneKey());
}

// A group the keyring has no key for is refused as a whole: the key of the
// previous group must not stay behind silently, to be used with the new one,
// and a setting reported as failed must not have taken effect either.
TEST(RoutingPortTest, groupWithoutKeyInTheKeyringIsRefusedAndTheOldGroupStays)
{
    const Bytes key(16, 0x42);
    RegisteredKeyring keyring("224.0.23.12", key);
    RoutingPort port;
    port.setProperty(keys::ROUTING_SECURITY_IS_SECURE, true);
    port.setPropertyChecked(keys::KNX_KEYRING_ID, keyring.id());
    // An ASSERT, because the later check that the key was kept means nothing unless the keyring's
    // key arrived first.
    ASSERT_EQ(key, port.getBackboneKey());
    try
    {
        port.setPropertyChecked(keys::ROUTING_MULTICAST_ADDRESS, std::string("239.1.2.3"));
        FAIL() << "the keyring's failure was dropped";
    }
    catch (const knxsecurity::KnxSecurityException& exception)
    {
        EXPECT_EQ("Backbone key not found", exception.message());
    }
    EXPECT_EQ("224.0.23.12", port.getAs<std::string>(keys::ROUTING_MULTICAST_ADDRESS));
    EXPECT_EQ(key, port.getBackboneKey());
    // The failed group change leaves the keyring id in force, so the key stays locked as well.
    EXPECT_TRUE(utility::isPropertyReadOnly(port, keys::ROUTING_SECURITY_BACKBONE_KEY));
}

// A keyring id that names no registered keyring (a keyring removed, or a
// stored id from another session) leaves the backbone key as it was, and
// the log says so and names the id, so that a secure open that goes on with
// that key is not a mystery.
TEST(RoutingPortTest, keyringIdOfNoRegisteredKeyringKeepsTheKeyAndSaysSo)
{
    const Bytes key(16, 0x42);
    RegisteredKeyring keyring("224.0.23.12", key);
    RoutingPort port;
    port.setPropertyChecked(keys::KNX_KEYRING_ID, keyring.id());
    ASSERT_EQ(key, port.getBackboneKey());
    // Installed after the first id was applied, so the count below concerns only the write of the
    // unknown id.
    test::LogCapture log("knx.access.RoutingPort");
    port.setPropertyChecked(keys::KNX_KEYRING_ID, std::string("no-such-keyring"));
    EXPECT_EQ(key, port.getBackboneKey());
    EXPECT_TRUE(utility::isPropertyReadOnly(port, keys::ROUTING_SECURITY_BACKBONE_KEY));
    EXPECT_EQ(1u, log.count("No keyring \"no-such-keyring\" is registered: the backbone key stays as it was"))
        << ::testing::PrintToString(log.texts());
}

TEST(RoutingPortTest, factoryMakesRoutingPorts)
{
    const auto port = PortFactory::instance()->create("knx.ip.routing");
    // The cast checks the class of the object made, which reading back its port type string would
    // not prove.
    ASSERT_TRUE(std::dynamic_pointer_cast<RoutingPort>(port));
}

KnxNetIpDeviceRecord router(const char* multicast, bool tunnelling)
{
    KnxNetIpDeviceRecord record;
    record.setMulticastAddress(Ipv4Address(std::string(multicast)));
    record.setNetworkInterface(Ipv4Address(std::string("10.0.0.1")));
    record.setMedium(0x02);
    // Pairs of service family and version. Families 2 and 5 are in each record; family 4 is added
    // only on request, and the tunnelling list of the holder depends on it.
    KnxNetIpDeviceRecord::Services services{{2, 1}, {5, 1}};
    if (tunnelling)
        services.emplace_back(4, 1);
    record.setSupportedServices(services);
    return record;
}

// Opens the base class's lists to the test. They are returned by reference, so each call shows the
// current state after a further set call.
class Holder : public KnxPortHolder
{
public:
    const Descriptions& routing() const { return _routingPorts; }
    const Descriptions& tunneling() const { return _tunnelingPorts; }
    const Descriptions& management() const { return _managementPorts; }
};

TEST(KnxPortHolderTest, knxNetIpListsReplacedBySearchRecords)
{
    Holder holder;
    holder.setRoutingPorts({router("224.0.23.12", true), router("239.0.0.1", false)});
    // The same two records give 2 routing entries but 1 tunnelling entry, since the second record
    // lacks family 4.
    holder.setTunnelingPorts({router("224.0.23.12", true), router("239.0.0.1", false)});
    ASSERT_EQ(2u, holder.routing().size());
    ASSERT_EQ(1u, holder.tunneling().size());
    // Replaced, not appended.
    holder.setRoutingPorts({router("224.0.23.12", false)});
    // An empty search result must clear the list: 1 entry before, none after.
    holder.setTunnelingPorts({});
    EXPECT_EQ(1u, holder.routing().size());
    EXPECT_EQ("knx.ip.routing", holder.routing()[0].getAs<std::string>(keys::PORT_TYPE));
    EXPECT_TRUE(holder.tunneling().empty());
    // This record offers families 2, 5 and 4, and none of them earns it a place in the management
    // list.
    holder.setManagementPorts({router("224.0.23.12", true)});
    EXPECT_TRUE(holder.management().empty());
    // The sum over the lists: 1 routing, 0 tunnelling and 0 management entries.
    EXPECT_EQ(1u, holder.getPortDescriptions().size());
}

} // namespace
} // namespace access
} // namespace lumora
