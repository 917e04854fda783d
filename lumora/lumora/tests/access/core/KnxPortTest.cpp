/*
 * Opens a port on a simulated KNX interface and checks which protocol, layer, medium and limits it
 * settles on. A test sets up the interface object properties first, then opens the port, then
 * compares the port's own properties, or the bytes written back to the interface, with the
 * expected values. That order matters, because most facts are read during the open and some are
 * kept for later ones. Failures are checked twice: by the exception type and by the last error
 * left on the port.
 */
#include "access/core/AccessException.h"
#include "access/core/KnxPort.h"
#include "access/core/PortKeys.h"
#include "connector/SdkKeys.h"
#include "support/LogCapture.h"
#include "support/TestKnxPort.h"
#include "utility/PropertyAttributes.h"

#include <Poco/Format.h>
#include <gtest/gtest.h>

#include <ostream>

namespace lumora {
namespace access {
namespace {

using test::CemiInterfaceObjects;
using test::TestKnxPort;
using Bytes = std::vector<unsigned char>;

// Interface objects and property ids of the simulated interface.
const uint16_t DEVICE = 0;
const uint16_t CEMI_SERVER = 8;

// Joins the labels of a property's enum attributes into one string, so a test can compare the
// whole choice list and its order at once. A property without enum attributes has the default
// count 0 and gives an empty string.
std::string enumKeys(const utility::PropertyCollection& port, const std::string& key)
{
    std::string keys;
    const unsigned count = utility::getPropertyAttribute(port, key, "enum.count", 0u).convert<unsigned>();
    for (unsigned i = 0; i < count; ++i)
    {
        // A missing label becomes an empty string instead of an error, so a gap in the numbering
        // shows up as two separators in a row.
        keys += (i ? ", " : "")
            + utility::getPropertyAttribute(port, key, Poco::format("enum.%u.key", i), std::string()).toString();
    }
    return keys;
}

TEST(KnxPortOpenTest, negotiatesCemiAndLinkLayerAndCachesTheInterfaceFacts)
{
    auto port = std::make_shared<TestKnxPort>();
    port->open();
    EXPECT_EQ(4u, port->getAs<unsigned>(keys::KNX_PROTOCOL));
    EXPECT_EQ(1u, port->getAs<unsigned>(keys::KNX_LAYER));
    // A bit mask of layers: 0x01 + 0x02 + 0x04 + 0x20 = 0x27, which matches the four layer labels
    // checked further down.
    EXPECT_EQ(0x27u, port->getAs<unsigned>(keys::KNX_SUPPORTED_LAYERS));
    EXPECT_FALSE(port->hasProperty(keys::KNX_MASK_VERSION));  // a cEMI interface names its medium itself
    // Keep this after the check above: the open left no mask version behind, so the getter has to
    // obtain it on demand.
    EXPECT_EQ(0x07B0u, port->getMaskVersion());
    EXPECT_EQ(0x02u, port->getAs<unsigned>(keys::KNX_MEDIA_TYPES));
    EXPECT_EQ(254u, port->getAs<unsigned>(keys::KNX_MAX_APDU_LENGTH));
    EXPECT_TRUE(port->getAs<bool>(keys::KNX_IS_TLL_SUPPORTED));
    EXPECT_FALSE(port->hasProperty(keys::KNX_RF_DOMAIN_ADDRESS));
    EXPECT_FALSE(utility::isPropertyVisible(*port, keys::KNX_FILTER_RF_DOMAIN_ADDRESS));
    EXPECT_EQ("Link Layer, Busmon, Raw, Transport Layer Local", enumKeys(*port, keys::KNX_LAYER));
    EXPECT_EQ("cEMI", enumKeys(*port, keys::KNX_PROTOCOL));
    // The link layer was written to the communication mode property.
    EXPECT_EQ(Bytes{0x00}, port->interfaceObjects().property(CEMI_SERVER, 52));
    EXPECT_EQ("TP", port->getMediaTypesText());
    port->close();
}

TEST(KnxPortOpenTest, reopeningKeepsCachedFactsButReadsTheRfDomainAddressAgain)
{
    auto port = std::make_shared<TestKnxPort>();
    CemiInterfaceObjects& interface = port->interfaceObjects();
    interface.setProperty(CEMI_SERVER, 51, 2, {0x00, 0x10});  // RF
    interface.setProperty(DEVICE, 82, 6, {0x00, 0xFA, 0x11, 0x22, 0x33, 0x44});
    port->open();
    EXPECT_EQ((Bytes{0x00, 0xFA, 0x11, 0x22, 0x33, 0x44}), port->getRfDomainAddress());
    EXPECT_TRUE(utility::isPropertyVisible(*port, keys::KNX_FILTER_RF_DOMAIN_ADDRESS));
    // This read matters for the second half: it obtains the mask version while the interface still
    // reports 0x07B0, and the later check expects that value to be kept.
    EXPECT_EQ(0x07B0u, port->getMaskVersion());
    port->close();

    interface.setProperty(DEVICE, 82, 6, {0x00, 0xFA, 0x55, 0x66, 0x77, 0x88});
    // The interface would now answer 0x27B0, so getting 0x07B0 after the reopen proves that the
    // value came from the cache.
    interface.setProperty(DEVICE, 83, 2, {0x27, 0xB0});
    port->open();
    EXPECT_EQ((Bytes{0x00, 0xFA, 0x55, 0x66, 0x77, 0x88}), port->getRfDomainAddress());
    EXPECT_EQ(0x07B0u, port->getMaskVersion());
    // One read over two opens: the second open used the cached protocol mask.
    EXPECT_EQ(1u, port->supportedProtocolReads());
    port->close();
}

// The supported value is a bit mask and the chosen one a single bit of it. Preference does not
// follow the numbers: 4 comes first, then 1, then 2, so 0x07 gives 4 and 0x03 gives 1.
struct ProtocolCase
{
    const char* name;
    uint32_t supported;
    uint32_t chosen;  // 0: none
};

// GoogleTest finds this overload through the namespace of the type, so it has to stay beside the
// struct. Failure output then shows the case name instead of raw bytes.
void PrintTo(const ProtocolCase& c, std::ostream* os)
{
    *os << c.name;
}

class KnxPortProtocolTest : public testing::TestWithParam<ProtocolCase>
{
};

TEST_P(KnxPortProtocolTest, prefersCemiThenEmi1ThenEmi2)
{
    auto port = std::make_shared<TestKnxPort>();
    port->setSupportedProtocols(GetParam().supported);
    if (GetParam().chosen == 0)
    {
        EXPECT_THROW(port->selectPreferredProtocol(), NoPreferredProtocolFoundException);
        EXPECT_EQ(0x1023, port->getAs<int>(keys::LAST_ERROR_CODE));
        // The mask is printed in decimal, so the 0x10 case reads "supported protocols 16".
        EXPECT_EQ(Poco::format("No preferred protocol found: supported protocols %u", GetParam().supported),
            port->getAs<std::string>(keys::LAST_ERROR_MESSAGE));
        EXPECT_FALSE(port->hasProperty(keys::KNX_PROTOCOL));
        return;
    }
    port->selectPreferredProtocol();
    EXPECT_EQ(GetParam().chosen, port->getAs<unsigned>(keys::KNX_PROTOCOL));
}

// The 0x10 case has a mask that is not zero but holds none of the bits 1, 2 and 4, so selection
// has to test the bits and not just for an empty mask. GoogleTest needs the case names to be
// unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(Supported, KnxPortProtocolTest,
    testing::Values(ProtocolCase{"All", 0x07, 4}, ProtocolCase{"Emi1AndEmi2", 0x03, 1}, ProtocolCase{"Emi2", 0x02, 2},
        ProtocolCase{"NoneOnly", 0x10, 0}),
    [](const testing::TestParamInfo<ProtocolCase>& info) { return std::string(info.param.name); });

TEST(KnxPortProtocolTest, refusesAProtocolThatDoesNotReadBack)
{
    auto port = std::make_shared<TestKnxPort>();
    // The write of protocol 4 goes through but reads back as 0, so the open has to fail and leave
    // no protocol property behind.
    port->setReportedProtocol(0);
    try
    {
        port->open();
        FAIL() << "open succeeded";
    }
    catch (ProtocolWriteValidationException& e)
    {
        EXPECT_EQ(0x1006, e.code());
        EXPECT_EQ("write 4, read 0", e.message());
    }
    EXPECT_FALSE(port->hasProperty(keys::KNX_PROTOCOL));
    EXPECT_EQ(0x1006, port->getAs<int>(keys::LAST_ERROR_CODE));
}

TEST(KnxPortProtocolTest, refusesAnUnsupportedProtocol)
{
    auto port = std::make_shared<TestKnxPort>();
    EXPECT_THROW(port->setProtocol(2), UnsupportedProtocolException);
    EXPECT_EQ("The protocol is not supported: 2", port->getAs<std::string>(keys::LAST_ERROR_MESSAGE));
}

// Layers and communication modes are numbered differently: layer 1 is written as mode 0x00, layer
// 2 as 0x01 and layer 4 as 0x02.
struct LayerCase
{
    const char* name;
    uint8_t modesSupported;  // low byte of PID_COMM_MODES_SUPPORTED
    uint32_t chosen;         // 0: none
    uint8_t mode;            // communication mode written
};

void PrintTo(const LayerCase& c, std::ostream* os)
{
    *os << c.name;
}

class KnxPortLayerTest : public testing::TestWithParam<LayerCase>
{
};

TEST_P(KnxPortLayerTest, prefersLinkLayerThenBusMonitorThenRaw)
{
    auto port = std::make_shared<TestKnxPort>();
    port->interfaceObjects().setProperty(CEMI_SERVER, 64, 2, {0x00, GetParam().modesSupported});
    // 0xAA is none of the expected modes. Without it, the case expecting 0x00 could pass on a
    // value that was there before, with no write at all.
    port->interfaceObjects().setProperty(CEMI_SERVER, 52, 1, {0xAA});
    if (GetParam().chosen == 0)
    {
        EXPECT_THROW(port->open(), NoPreferredLayerFoundException);
        EXPECT_EQ(0x1024, port->getAs<int>(keys::LAST_ERROR_CODE));
        return;
    }
    port->open();
    EXPECT_EQ(GetParam().chosen, port->getAs<unsigned>(keys::KNX_LAYER));
    EXPECT_EQ(Bytes{GetParam().mode}, port->interfaceObjects().property(CEMI_SERVER, 52));
    port->close();
}

INSTANTIATE_TEST_SUITE_P(Supported, KnxPortLayerTest,
    testing::Values(LayerCase{"LinkBusmonRaw", 0x07, 1, 0x00}, LayerCase{"BusmonRaw", 0x06, 2, 0x01},
        LayerCase{"Raw", 0x04, 4, 0x02}, LayerCase{"TransportLayerLocalOnly", 0x08, 0, 0}),
    [](const testing::TestParamInfo<LayerCase>& info) { return std::string(info.param.name); });

TEST(KnxPortLayerTest, failedLayerWriteRestoresThePreviousLayer)
{
    auto port = std::make_shared<TestKnxPort>();
    port->open();
    // Locked only after the open, which has to write this property itself.
    port->interfaceObjects().setReadOnly(CEMI_SERVER, 52, true);
    EXPECT_THROW(port->setLayer(2), WriteLocalDeviceMgmtException);
    EXPECT_EQ(1u, port->getAs<unsigned>(keys::KNX_LAYER));
    // Layer 8 is not in the supported mask (0x27 & 0x08 = 0), so it fails with a different
    // exception from the supported layer 2, whose write was refused.
    EXPECT_THROW(port->setLayer(8), UnsupportedLayerException);
    EXPECT_EQ(1u, port->getAs<unsigned>(keys::KNX_LAYER));
    port->close();
}

TEST(KnxPortLayerTest, transportLayerLocalModeRestoresTheLayerBefore)
{
    auto port = std::make_shared<TestKnxPort>();
    port->open();
    // Moves away from the link layer chosen by the open, so that a port which merely fell back to
    // that default would fail the last checks.
    port->setLayer(2);
    port->setTllEnabled(true);
    EXPECT_EQ(0x20u, port->getLayer());
    EXPECT_EQ(Bytes{0x06}, port->interfaceObjects().property(CEMI_SERVER, 52));
    port->setTllEnabled(false);
    EXPECT_EQ(2u, port->getLayer());
    EXPECT_EQ(Bytes{0x01}, port->interfaceObjects().property(CEMI_SERVER, 52));
    port->close();
}

struct ApduCase
{
    const char* name;
    Bytes reported;  // empty: the property is missing
    unsigned used;
};

void PrintTo(const ApduCase& c, std::ostream* os)
{
    *os << c.name;
}

class KnxPortMaxApduTest : public testing::TestWithParam<ApduCase>
{
};

// Reported lengths are two bytes, high byte first, with 15 as the lower limit: 0x000E is 14 and is
// raised to 15, while 0x00FE stays 254.
TEST_P(KnxPortMaxApduTest, usesAtLeastFifteen)
{
    auto port = std::make_shared<TestKnxPort>();
    // The simulated interface reports 254 unless told otherwise, so the missing case has to remove
    // the property.
    if (GetParam().reported.empty())
        port->interfaceObjects().removeProperty(DEVICE, 56);
    else
        port->interfaceObjects().setProperty(DEVICE, 56, 2, GetParam().reported);
    port->open();
    EXPECT_EQ(GetParam().used, port->getMaxApduLength());
    port->close();
}

INSTANTIATE_TEST_SUITE_P(Reported, KnxPortMaxApduTest,
    testing::Values(ApduCase{"Fourteen", {0x00, 0x0E}, 15}, ApduCase{"Fifteen", {0x00, 0x0F}, 15},
        ApduCase{"TwoHundredFiftyFour", {0x00, 0xFE}, 254}, ApduCase{"Missing", {}, 15}),
    [](const testing::TestParamInfo<ApduCase>& info) { return std::string(info.param.name); });

struct MediumCase
{
    const char* name;
    uint8_t maskVersionHigh;
    uint16_t mediaTypes;
};

void PrintTo(const MediumCase& c, std::ostream* os)
{
    *os << c.name;
}

class KnxPortMediumTest : public testing::TestWithParam<MediumCase>
{
};

TEST_P(KnxPortMediumTest, fallsBackToTheMaskVersionMedium)
{
    auto port = std::make_shared<TestKnxPort>();
    // Without this property the port has to derive the medium from the upper nibble of the mask
    // version: 0x17 has nibble 1 and gives 0x04, 0x27 has nibble 2 and gives 0x10. Nibbles 3 and 4
    // give no medium.
    port->interfaceObjects().removeProperty(CEMI_SERVER, 51);
    port->interfaceObjects().setProperty(DEVICE, 83, 2, {GetParam().maskVersionHigh, 0xB0});
    // Present in every case, so whether the port ends up with a domain address depends on the
    // medium alone.
    port->interfaceObjects().setProperty(DEVICE, 82, 6, {1, 2, 3, 4, 5, 6});
    test::LogCapture log("knx.access.KnxPort");
    port->open();
    EXPECT_EQ(GetParam().mediaTypes, port->getMediaTypes());
    EXPECT_EQ(1u, log.count("getMediaTypes failed, getting media types from the mask version"));
    EXPECT_EQ(GetParam().mediaTypes == 0x10, port->hasProperty(keys::KNX_RF_DOMAIN_ADDRESS));
    port->close();
}

INSTANTIATE_TEST_SUITE_P(MaskVersions, KnxPortMediumTest,
    testing::Values(MediumCase{"Tp", 0x07, 0x02}, MediumCase{"Pl", 0x17, 0x04}, MediumCase{"Rf", 0x27, 0x10},
        MediumCase{"NibbleThree", 0x37, 0x00}, MediumCase{"NibbleFour", 0x47, 0x00}, MediumCase{"Ip", 0x57, 0x20}),
    [](const testing::TestParamInfo<MediumCase>& info) { return std::string(info.param.name); });

TEST(KnxPortUtilityTest, wordsBytesAndBits)
{
    const Bytes bytes{0x12, 0x34, 0x56};
    EXPECT_EQ(0x1234, getWordAt(bytes, 0));
    // The index counts words: word 1 would need bytes 2 and 3, but there are only three bytes. As
    // a byte offset it would have given 0x3456.
    EXPECT_THROW(getWordAt(bytes, 1), Poco::Exception);
    EXPECT_THROW(getWordAt({}, 0), Poco::Exception);
    EXPECT_EQ(0x56, getByteAt(bytes, 2));
    EXPECT_THROW(getByteAt(bytes, 3), Poco::Exception);
    EXPECT_TRUE(hasAllBits(0x07, 0x05));
    EXPECT_FALSE(hasAllBits(0x07, 0x08));
    // An empty mask counts as not contained, unlike a plain (value & mask) == mask test, which
    // would be true here.
    EXPECT_FALSE(hasAllBits(0x07, 0));
}

// Passes by reaching its end: closing and releasing the port right after the reset arrived must
// neither crash nor hang.
TEST(KnxPortLifetimeTest, destructionWaitsForARunningReinitialisation)
{
    auto port = std::make_shared<TestKnxPort>();
    port->open();
    port->enableNotification(true);
    // Has to exist before the reset is injected, or the message could be logged before anyone
    // listens.
    test::LogCapture log("knx.access.KnxPort");
    port->inject({0xF0});
    ASSERT_TRUE(log.waitFor("Received a Reset.ind", 5000));
    port->close();
    port.reset();
    SUCCEED();
}

} // namespace
} // namespace access
} // namespace lumora
