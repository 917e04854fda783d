/*
 * Checks the property table of a KNX port: the attributes an editor reads, the default values, and
 * what a checked write does. Attributes such as enum entries are stored beside each key, and two
 * small helpers turn them into text that can be compared. Tables cover each key's attributes and
 * the choices offered for a set of supported flags. The remaining tests open the test port and
 * compare its cached properties with the interface objects behind it, including a write that fails
 * and a reset that drops cached values.
 */
#include "access/core/AccessException.h"
#include "access/core/KnxPort.h"
#include "access/core/PortKeys.h"
#include "connector/SdkKeys.h"
#include "support/TestKnxPort.h"
#include "utility/PropertyAttributes.h"

#include <Poco/Format.h>
#include <gtest/gtest.h>

#include <ostream>

namespace lumora {
namespace access {
namespace {

using test::TestKnxPort;
using Bytes = std::vector<unsigned char>;

// A missing attribute reads as "", the same as an empty one; numbers and flags come back as text,
// such as "16" or "true".
std::string attribute(const utility::PropertyCollection& port, const std::string& key, const std::string& name)
{
    return utility::getPropertyAttribute(port, key, name, std::string()).toString();
}

// Joins the entries enum.0.key, enum.1.key and so on, in stored order, so the order of the choices
// is tested too. A key without enum.count gives "".
std::string enumKeys(const utility::PropertyCollection& port, const std::string& key)
{
    std::string keys;
    const unsigned count = utility::getPropertyAttribute(port, key, "enum.count", 0u).convert<unsigned>();
    for (unsigned i = 0; i < count; ++i)
        keys += (i ? ", " : "") + attribute(port, key, Poco::format("enum.%u.key", i));
    return keys;
}

struct RowCase
{
    std::string key;
    std::string description;
    bool readOnly;
    bool visible;
    int writeableMode;  // 0: not written
    // Whether the key holds a value right after resetProperties(); description and attributes must
    // be there either way.
    bool hasValue;
};

void PrintTo(const RowCase& c, std::ostream* os)
{
    *os << c.key;
}

class KnxPortPropertyTableTest : public testing::TestWithParam<RowCase>
{
};

TEST_P(KnxPortPropertyTableTest, describesEveryKey)
{
    // A plain KNX port: the test port's own "port.type" and individual address put back.
    auto port = std::make_shared<TestKnxPort>();
    port->resetProperties();
    const RowCase& row = GetParam();
    EXPECT_EQ(row.description, utility::getPropertyDescription(*port, row.key, std::string()));
    EXPECT_EQ(row.readOnly, utility::isPropertyReadOnly(*port, row.key));
    EXPECT_EQ(row.visible, utility::isPropertyVisible(*port, row.key));
    // Mode 0 expects the attribute to be absent, which reads as "", and not to be the text "0".
    EXPECT_EQ(row.writeableMode == 0 ? std::string() : std::to_string(row.writeableMode),
        attribute(*port, row.key, "writeable_mode"));
    EXPECT_EQ(row.hasValue, port->hasProperty(row.key));
}

// The rows without a value, from the supported protocols down, are described before any interface
// has supplied them, so an editor can show them on a port that was never opened.
INSTANTIATE_TEST_SUITE_P(Keys, KnxPortPropertyTableTest,
    testing::Values(RowCase{keys::PORT_TYPE, "Port Type", true, false, 0, true},
        RowCase{keys::KNX_L_DATA_CONFIRM_TIMEOUT, "L-Data.con Timeout (ms)", false, false, 0, true},
        RowCase{keys::KNX_LAZY_CONFIRM, "Lazy Confirm", false, false, 0, true},
        RowCase{keys::KNX_AUTO_REINITIALIZE_AFTER_RESET, "Auto reinitialize after Reset.ind", false, false, 0, true},
        RowCase{keys::KNX_FILTER_RF_DOMAIN_ADDRESS, "Filter RF Domain Address", false, false, 0, true},
        RowCase{keys::KNX_KNX_BUS_STATE, "KNX Bus State", true, true, 0, true},
        RowCase{keys::KNX_ROUTE_TRANSPORT_PACKET, "Show Transport Frames", false, true, 0, true},
        RowCase{keys::KNX_KEYRING_ID, "Keyring Project", false, true, 1, true},
        RowCase{keys::KNX_SUPPORTED_PROTOCOLS, "Supported Protocols", true, true, 0, false},
        RowCase{keys::KNX_PROTOCOL, "Protocol", false, true, 2, false},
        RowCase{keys::KNX_SUPPORTED_LAYERS, "Supported Layers", true, true, 0, false},
        RowCase{keys::KNX_LAYER, "Layer", false, true, 2, false},
        RowCase{keys::KNX_IS_TLL_SUPPORTED, "TL Local Supported", true, true, 0, false},
        RowCase{keys::KNX_MASK_VERSION, "Mask Version", true, false, 0, false},
        RowCase{keys::KNX_MEDIA_TYPES, "Media Types", true, true, 0, false},
        RowCase{keys::KNX_INDIVIDUAL_ADDRESS, "Individual Address", false, true, 2, false},
        RowCase{keys::KNX_PL_DOMAIN_ADDRESS, "PL Domain Address", false, true, 2, false},
        RowCase{keys::KNX_RF_DOMAIN_ADDRESS, "RF Domain Address", false, true, 2, false},
        RowCase{keys::KNX_SERIAL_NUMBER, "Serial Number", true, true, 0, false},
        RowCase{keys::KNX_MANUFACTURER_ID, "Manufacturer Id", true, true, 0, false},
        RowCase{keys::KNX_PROGRAMMING_MODE, "Programming Mode", false, true, 2, false},
        RowCase{keys::KNX_MAX_APDU_LENGTH, "Max APDU Length", true, true, 0, false}),
    [](const testing::TestParamInfo<RowCase>& info) {
        // GoogleTest allows letters, digits and underscores in a test name, so other characters of
        // the key are replaced. Two keys that differ only in such characters would collide. The
        // cast matters because std::isalnum is undefined for negative char values.
        std::string name;
        for (char c : info.param.key)
            name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

TEST(KnxPortPropertiesTest, defaultsAndEditorAttributes)
{
    auto port = std::make_shared<TestKnxPort>();
    port->resetProperties();
    EXPECT_EQ("KnxPort", port->getPortType());
    EXPECT_EQ(1000u, port->getAs<unsigned>(keys::KNX_L_DATA_CONFIRM_TIMEOUT));
    EXPECT_FALSE(port->isLazyConfirm());
    EXPECT_TRUE(port->getAs<bool>(keys::KNX_AUTO_REINITIALIZE_AFTER_RESET));
    EXPECT_TRUE(port->isFilterRfDomainAddress());
    EXPECT_FALSE(port->isRouteTransportPacket());
    EXPECT_EQ(0u, port->getAs<unsigned>(keys::KNX_KNX_BUS_STATE));
    EXPECT_EQ("", port->getAs<std::string>(keys::KNX_KEYRING_ID));
    EXPECT_EQ("EMI 1, EMI 2, cEMI", enumKeys(*port, keys::KNX_PROTOCOL));
    EXPECT_EQ("Link Layer, Busmon, Raw, Transport Layer Local", enumKeys(*port, keys::KNX_LAYER));
    EXPECT_EQ("Unknown, Disconnected, Connected", enumKeys(*port, keys::KNX_KNX_BUS_STATE));
    EXPECT_EQ("TP BCU 1.0", attribute(*port, keys::KNX_MASK_VERSION, "enum.0.key"));
    // Enum values are compared in decimal: 16 is mask version 0x10.
    EXPECT_EQ("16", attribute(*port, keys::KNX_MASK_VERSION, "enum.0.value"));
    EXPECT_EQ("KnxKeyringProject", attribute(*port, keys::KNX_KEYRING_ID, "special_enum"));
    EXPECT_EQ("true", attribute(*port, keys::KNX_INDIVIDUAL_ADDRESS, "knx_address.is_individual"));
    // Flag names are indexed by bit position, so the count is the highest named bit plus one (24 +
    // 1) and not the number of names; bit 3 in between has none.
    EXPECT_EQ("25", attribute(*port, keys::KNX_SUPPORTED_LAYERS, "flag.count"));
    EXPECT_EQ("Transport Layer Local", attribute(*port, keys::KNX_SUPPORTED_LAYERS, "flag.5"));
    EXPECT_EQ("", attribute(*port, keys::KNX_SUPPORTED_LAYERS, "flag.3"));
    EXPECT_EQ("Dravenhol ZEBO", attribute(*port, keys::KNX_SUPPORTED_LAYERS, "flag.24"));
    EXPECT_EQ("cEMI", attribute(*port, keys::KNX_SUPPORTED_PROTOCOLS, "flag.2"));
    EXPECT_EQ("RF", attribute(*port, keys::KNX_MEDIA_TYPES, "flag.4"));
    // Position 0 means the description starts with this sentence; more text may follow.
    EXPECT_EQ(0u, attribute(*port, keys::KNX_FILTER_RF_DOMAIN_ADDRESS, "additional_description")
                      .find("Enables or disables filtering for rf domain address"));
}

struct EnumCase
{
    const char* name;
    // A reference, because the test recognises the key by its address: rows must pass the constant
    // from keys itself, not a copy of its text.
    const std::string& key;
    unsigned supported;
    const char* entries;
};

void PrintTo(const EnumCase& c, std::ostream* os)
{
    *os << c.name;
}

class KnxPortEnumTest : public testing::TestWithParam<EnumCase>
{
};

// The key under test decides which supported set is written; both enums are then rebuilt, and the
// one for that key is compared.
TEST_P(KnxPortEnumTest, offersTheSupportedChoices)
{
    auto port = std::make_shared<TestKnxPort>();
    const bool protocols = &GetParam().key == &keys::KNX_PROTOCOL;
    port->setProperty(protocols ? keys::KNX_SUPPORTED_PROTOCOLS : keys::KNX_SUPPORTED_LAYERS, GetParam().supported);
    port->updateProtocolEnum();
    port->updateLayerEnum();
    EXPECT_EQ(GetParam().entries, enumKeys(*port, GetParam().key));
}

// The supported value is a bit mask. 0x8027 has bits 0, 1, 2, 5 and 15 set and gives five layers;
// 0x19 has bits 0, 3 and 4, of which only bit 0, the link layer, is offered. 0x14 is bits 2 and 4,
// cEMI and None. Order is part of the result: None comes first among the layers but last among the
// protocols.
INSTANTIATE_TEST_SUITE_P(Sets, KnxPortEnumTest,
    testing::Values(EnumCase{"LayersWithNone", keys::KNX_LAYER, 0x8027, "None, Link Layer, Busmon, Raw, Transport Layer Local"},
        EnumCase{"LayersWithObjectServer", keys::KNX_LAYER, 0x1000001, "Link Layer, Dravenhol ZEBO"},
        EnumCase{"TransportAndApplicationLayerNeverOffered", keys::KNX_LAYER, 0x19, "Link Layer"},
        EnumCase{"ProtocolsCemiAndNone", keys::KNX_PROTOCOL, 0x14, "cEMI, None"},
        EnumCase{"ProtocolsEmi2", keys::KNX_PROTOCOL, 0x02, "EMI 2"}),
    [](const testing::TestParamInfo<EnumCase>& info) { return std::string(info.param.name); });

// The sets must match exactly, so a new setting has to be added here as well. Being writable is
// not enough to belong: the individual address, the domain addresses and the programming mode are
// left out.
TEST(KnxPortPropertiesTest, configurationKeysAreTheNineSettings)
{
    auto port = std::make_shared<TestKnxPort>();
    std::set<std::string> configuration;
    port->getConfigurationKeys(configuration);
    EXPECT_EQ((std::set<std::string>{keys::PORT_TYPE, keys::KNX_L_DATA_CONFIRM_TIMEOUT, keys::KNX_LAZY_CONFIRM,
                  keys::KNX_AUTO_REINITIALIZE_AFTER_RESET, keys::KNX_FILTER_RF_DOMAIN_ADDRESS, keys::KNX_PROTOCOL,
                  keys::KNX_LAYER, keys::KNX_ROUTE_TRANSPORT_PACKET, keys::KNX_KEYRING_ID}),
        configuration);
}

TEST(KnxPortPropertiesTest, checkedWritesGoToTheInterfaceFirst)
{
    auto port = std::make_shared<TestKnxPort>();
    port->open();
    // The address is split over two one-byte properties of object 0: 0x1203 puts 0x12 into
    // property 57 and 0x03 into property 58.
    port->setPropertyChecked(keys::KNX_INDIVIDUAL_ADDRESS, 0x1203u);
    EXPECT_EQ(0x1203u, port->getAs<unsigned>(keys::KNX_INDIVIDUAL_ADDRESS));
    EXPECT_EQ(Bytes{0x12}, port->interfaceObjects().property(0, 57));
    EXPECT_EQ(Bytes{0x03}, port->interfaceObjects().property(0, 58));
    // Read-only for editors, written to the interface all the same.
    const Bytes serial{0x00, 0xFA, 0x0A, 0x0B, 0x0C, 0x0D};
    port->setPropertyChecked(keys::KNX_SERIAL_NUMBER, serial);
    EXPECT_EQ(serial, port->getSerialNumber());
    EXPECT_EQ(serial, port->interfaceObjects().property(0, 11));
    port->setPropertyChecked(keys::KNX_PROGRAMMING_MODE, true);
    EXPECT_EQ(Bytes{0x01}, port->interfaceObjects().property(0, 54));
    // The interface does not store the port's own number for a layer: 2 on the port becomes 0x01
    // in property 52 of object 8.
    port->setPropertyChecked(keys::KNX_LAYER, 2u);
    EXPECT_EQ(Bytes{0x01}, port->interfaceObjects().property(8, 52));
    // Unlike the individual address, both bytes go into a single property, high byte first.
    port->setPropertyChecked(keys::KNX_PL_DOMAIN_ADDRESS, 0x00ABu);
    EXPECT_EQ((Bytes{0x00, 0xAB}), port->interfaceObjects().property(0, 70));
    port->setPropertyChecked(keys::KNX_MANUFACTURER_ID, 0x0083u);
    EXPECT_EQ(0x83u, port->getManufacturerId());
    port->close();
}

TEST(KnxPortPropertiesTest, failedInterfaceWriteKeepsTheStoredValue)
{
    auto port = std::make_shared<TestKnxPort>();
    port->open();
    EXPECT_EQ(0x11FFu, port->getIndividualAddress());
    // Locking just the low byte makes one half of the address write fail. The port must then go on
    // reporting 0x11FF and not an address the interface did not accept in full.
    port->interfaceObjects().setReadOnly(0, 58, true);
    EXPECT_THROW(port->setPropertyChecked(keys::KNX_INDIVIDUAL_ADDRESS, 0x1203u), WriteLocalDeviceMgmtException);
    EXPECT_EQ(0x11FFu, port->getAs<unsigned>(keys::KNX_INDIVIDUAL_ADDRESS));
    port->close();
}

TEST(KnxPortPropertiesTest, keyringAndPlainKeys)
{
    auto port = std::make_shared<TestKnxPort>();
    // An empty value is refused, not taken as "no keyring"; clearKeyringId() below is the way to
    // clear it, and it leaves an empty text, so reading the key still works.
    EXPECT_THROW(port->setPropertyChecked(keys::KNX_KEYRING_ID, Poco::Dynamic::Var()), Poco::InvalidAccessException);
    port->setPropertyChecked(keys::KNX_KEYRING_ID, std::string("project"));
    EXPECT_EQ("project", port->getAs<std::string>(keys::KNX_KEYRING_ID));
    port->clearKeyringId();
    EXPECT_EQ("", port->getAs<std::string>(keys::KNX_KEYRING_ID));
    EXPECT_THROW(port->setPropertyChecked(keys::PORT_TYPE, std::string("other")), Poco::Exception);
    port->setPropertyChecked(keys::KNX_LAZY_CONFIRM, true);
    EXPECT_TRUE(port->isLazyConfirm());
    // Text that is no number is refused while converting; the port has not been opened in this
    // test.
    EXPECT_THROW(port->setPropertyChecked(keys::KNX_INDIVIDUAL_ADDRESS, std::string("x")), Poco::SyntaxException);
}

TEST(KnxPortPropertiesTest, resetForgetsTheCachedInterfaceFacts)
{
    auto port = std::make_shared<TestKnxPort>();
    port->open();
    port->close();
    // Shows that the values outlive close(). Without this check the test would also pass if
    // opening had never stored the supported layers.
    ASSERT_TRUE(port->hasProperty(keys::KNX_SUPPORTED_LAYERS));
    port->resetProperties();
    EXPECT_EQ("KnxPort", port->getPortType());
    // The list holds pointers so that the keys are not copied, and a failure prints the key that
    // survived the reset.
    for (const std::string* key : {&keys::KNX_SUPPORTED_PROTOCOLS, &keys::KNX_PROTOCOL, &keys::KNX_SUPPORTED_LAYERS,
             &keys::KNX_LAYER, &keys::KNX_MEDIA_TYPES, &keys::KNX_MAX_APDU_LENGTH, &keys::KNX_INDIVIDUAL_ADDRESS})
        EXPECT_FALSE(port->hasProperty(*key)) << *key;
}

} // namespace
} // namespace access
} // namespace lumora
