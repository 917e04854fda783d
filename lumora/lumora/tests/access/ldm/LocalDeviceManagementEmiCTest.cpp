/*
 * Tests the cEMI local device management, which maps device data to properties of interface
 * objects, against the objects simulated inside a test port. A table of write cases checks the
 * round trip: write through the management, compare the stored bytes, read back. The other tests
 * change the simulated objects first, by removing a property, making it read-only or silencing the
 * interface, and then check the exception or the work-around. Read, write and frame counters show
 * how many requests a call took, or that a refused value caused none.
 */
#include "access/core/AccessException.h"
#include "access/ldm/LocalDeviceManagementEmiC.h"
#include "support/LogCapture.h"
#include "support/TestKnxPort.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

namespace lumora {
namespace access {
namespace {

using test::TestKnxPort;
using Bytes = std::vector<uint8_t>;

// Interface object types, the first argument of the simulated property calls. Error texts print
// the same number, as in "ot=0, pid=56".
const uint16_t DEVICE = 0;
const uint16_t CEMI_SERVER = 8;
const uint16_t KNXNETIP = 11;

// The management of a test port's simulated cEMI interface.
class EmiCFixture : public testing::Test
{
protected:
    EmiCFixture() :
        port(std::make_shared<TestKnxPort>()),
        management(port.get())
    {
        port->getLocalDeviceManager().setProtocol(4);
    }

    // Returns the port's own objects by reference, so a change made here is what the management
    // meets at its next request.
    test::CemiInterfaceObjects& interface() { return port->interfaceObjects(); }

    // Has to stay ahead of the management, which is constructed from this port's raw pointer and
    // must be destroyed first.
    std::shared_ptr<TestKnxPort> port;
    LocalDeviceManagementEmiC management;
};

// One row of the round-trip table. The write and the read-back go through the management, while
// the stored bytes are compared directly in the simulated object, so an encoding error that both
// directions share still shows up.
struct WriteCase
{
    const char* name;
    std::function<void(LocalDeviceManagement&)> write;
    uint16_t objectType;
    uint8_t propertyId;
    Bytes stored;  // the property's elements afterwards
    // Tells whether the management reads the written value again; a row without a read-back check
    // simply returns true.
    std::function<bool(LocalDeviceManagement&)> readsBack;
};

// GoogleTest finds this function by argument-dependent lookup, so it must stay in the namespace of
// WriteCase. It makes a failure show the row's name instead of the raw bytes of the struct.
void PrintTo(const WriteCase& c, std::ostream* os)
{
    *os << c.name;
}

class EmiCWriteTest : public EmiCFixture, public testing::WithParamInterface<WriteCase>
{
};

TEST_P(EmiCWriteTest, writesThePropertyAndReadsItBack)
{
    const WriteCase& c = GetParam();
    c.write(management);
    EXPECT_EQ(c.stored, interface().property(c.objectType, c.propertyId));
    EXPECT_TRUE(c.readsBack(management));
}

// At namespace scope, so the captureless lambdas of the table can use it both to write and to
// compare.
const Bytes SIX = {0x00, 0xFA, 0x0A, 0x0B, 0x0C, 0x0D};

// Stored bytes often differ from the argument: layer 2 becomes 0x01, layer 0x20 becomes 0x06, and
// property 58 takes only the low byte 0x03 of address 0x1203. The device name goes from UTF-8 to
// Latin-1 (0xC3 0xBC becomes 0xFC) and is padded with zeros to 30 bytes. Its literal is split
// before "che" because the hex escape would otherwise swallow the "c". Row names become test
// names, so they must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Properties, EmiCWriteTest,
    testing::Values(
        WriteCase{"LayerBusMonitor", [](LocalDeviceManagement& m) { EXPECT_EQ(2u, m.writeLayer(2)); }, CEMI_SERVER, 52,
            {0x01}, [](LocalDeviceManagement& m) { return m.readLayer() == 2; }},
        WriteCase{"LayerTransportLocal", [](LocalDeviceManagement& m) { m.writeLayer(0x20); }, CEMI_SERVER, 52,
            {0x06}, [](LocalDeviceManagement& m) { return m.readLayer() == 0x20; }},
        WriteCase{"LayerNoneIsNotVerified", [](LocalDeviceManagement& m) { EXPECT_EQ(0x8000u, m.writeLayer(0x8000)); },
            CEMI_SERVER, 52, {0xFF}, [](LocalDeviceManagement& m) { return m.readLayer() == 0x8000; }},
        WriteCase{"IndividualAddress", [](LocalDeviceManagement& m) { m.writeIndividualAddress(0x1203); }, DEVICE, 58,
            {0x03}, [](LocalDeviceManagement& m) { return m.readIndividualAddress() == 0x1203; }},
        WriteCase{"PlDomainAddress", [](LocalDeviceManagement& m) { m.writePlDomainAddress(0xABCD); }, DEVICE, 70,
            {0xAB, 0xCD}, [](LocalDeviceManagement& m) { return m.readPlDomainAddress() == 0xABCD; }},
        WriteCase{"SerialNumber", [](LocalDeviceManagement& m) { m.writeSerialNumber(SIX); }, DEVICE, 11, SIX,
            [](LocalDeviceManagement& m) { Bytes b; m.readSerialNumber(b); return b == SIX; }},
        WriteCase{"ErrorFlags", [](LocalDeviceManagement& m) { m.writeErrorFlags(0xFF); }, DEVICE, 53, {0xFF},
            [](LocalDeviceManagement& m) { return m.readErrorFlags() == 0xFF; }},
        WriteCase{"KnxNetIpIndividualAddress", [](LocalDeviceManagement& m) { m.writeIndividualAddressKnxNetIp(0x1101); },
            KNXNETIP, 52, {0x11, 0x01}, [](LocalDeviceManagement& m) { return m.readIndividualAddressKnxNetIp() == 0x1101; }},
        WriteCase{"ManufacturerId", [](LocalDeviceManagement& m) { m.writeManufacturerId(0x0083); }, DEVICE, 12,
            {0x00, 0x83}, [](LocalDeviceManagement& m) { return m.readManufacturerId() == 0x0083; }},
        WriteCase{"ProgrammingModeOn", [](LocalDeviceManagement& m) { m.writeProgrammingMode(true); }, DEVICE, 54,
            {0x01}, [](LocalDeviceManagement& m) { return m.readProgrammingMode(); }},
        WriteCase{"AdditionalIndividualAddresses",
            [](LocalDeviceManagement& m) { m.writeAdditionalIndividualAddresses({0x1110, 0x1111, 0x1112}); }, KNXNETIP,
            53, {0x11, 0x10, 0x11, 0x11, 0x11, 0x12},
            [](LocalDeviceManagement& m) {
                std::vector<uint16_t> a;
                m.readAdditionalIndividualAddresses(a);
                return a == std::vector<uint16_t>{0x1110, 0x1111, 0x1112};
            }},
        WriteCase{"OneAdditionalIndividualAddress",
            [](LocalDeviceManagement& m) { m.writeAdditionalIndividualAddress(0, 0x1120); }, KNXNETIP, 53,
            {0x11, 0x20}, [](LocalDeviceManagement&) { return true; }},
        WriteCase{"DeviceNameInLatin1", [](LocalDeviceManagement& m) { m.writeDeviceName("K\xC3\xBC" "che"); },
            KNXNETIP, 76, [] { Bytes b{'K', 0xFC, 'c', 'h', 'e'}; b.resize(30, 0); return b; }(),
            [](LocalDeviceManagement& m) { std::string n; m.readDeviceName(n); return n == "K\xC3\xBC" "che"; }}),
    [](const testing::TestParamInfo<WriteCase>& info) { return std::string(info.param.name); });

TEST_F(EmiCFixture, readsTheInterfaceData)
{
    // No property is set here, so the expected values are the ones the simulated interface starts
    // with; changing its defaults breaks this test.
    EXPECT_EQ(1u, management.readLayer());
    EXPECT_EQ(0x27u, management.readSupportedLayers());
    EXPECT_EQ(0x07B0, management.readMaskVersion());
    EXPECT_EQ(0x0002, management.readMediaTypes());
    EXPECT_EQ(0x11FF, management.readIndividualAddress());
    EXPECT_EQ(254, management.readMaxApduLength());
    EXPECT_FALSE(management.readProgrammingMode());
    Bytes mac;
    management.readMacAddress(mac);
    EXPECT_EQ((Bytes{0x00, 0x24, 0x6D, 0x01, 0x02, 0x03}), mac);
    std::string name;
    management.readDeviceName(name);
    EXPECT_EQ("Test interface", name);
}

TEST_F(EmiCFixture, layerTableRefusesOtherModesAndLayers)
{
    // The stored mode 0x03 has no layer in the management's table, so the read throws instead of
    // returning a made-up layer.
    interface().setProperty(CEMI_SERVER, 52, 1, {0x03});
    EXPECT_THROW(management.readLayer(), UnsupportedLayerException);
    // Taken before the refused call, so that an equal count afterwards proves that nothing was
    // written.
    const unsigned writes = interface().writeCount();
    EXPECT_THROW(management.writeLayer(8), UnsupportedLayerException);
    EXPECT_EQ(writes, interface().writeCount());
}

TEST_F(EmiCFixture, supportedLayersMoveBitThreeToTransportLayerLocal)
{
    // Only the low byte counts here: 0x0F keeps bits 0 to 2 (0x07), and bit 3 (0x08) turns into
    // 0x20, which gives 0x27. The high byte 0xFF has no effect. In the second case bit 3 is clear,
    // so 0x05 stays as it is.
    interface().setProperty(CEMI_SERVER, 64, 2, {0xFF, 0x0F});
    EXPECT_EQ(0x27u, management.readSupportedLayers());
    interface().setProperty(CEMI_SERVER, 64, 2, {0x00, 0x05});
    EXPECT_EQ(0x05u, management.readSupportedLayers());
}

TEST_F(EmiCFixture, negativeReadIsAnInvalidTelegram)
{
    interface().removeProperty(DEVICE, 56);
    try
    {
        management.readMaxApduLength();
        FAIL() << "read succeeded";
    }
    catch (InvalidTelegramException& e)
    {
        EXPECT_EQ(0x1016, e.code());
        // Position 0 means the message starts with this text; the reason after it is left open.
        EXPECT_EQ(0u, e.message().find("Read local device mgmt failed (ot=0, pid=56): Negative response: "));
    }
}

TEST_F(EmiCFixture, silentInterfaceTimesOut)
{
    interface().setSilent(true);
    try
    {
        management.readMaskVersion();
        FAIL() << "read succeeded";
    }
    catch (TelegramTimeoutException& e)
    {
        // The message names the missing confirmation, so a read and a write that time out can be
        // told apart.
        EXPECT_EQ("M_PropRead.Con", e.message());
    }
    try
    {
        management.writeErrorFlags(1);
        FAIL() << "write succeeded";
    }
    catch (TelegramTimeoutException& e)
    {
        EXPECT_EQ("M_PropWrite.Con", e.message());
    }
}

TEST_F(EmiCFixture, negativeWriteAndUnchangedValueAreErrors)
{
    // Two ways for a write to fail: a read-only property gives a negative answer, whose reason
    // goes into the message, while an ignored write is noticed only because the value read back is
    // not the one written.
    interface().setReadOnly(DEVICE, 70, true);
    try
    {
        management.writePlDomainAddress(1);
        FAIL() << "write succeeded";
    }
    catch (WriteLocalDeviceMgmtException& e)
    {
        EXPECT_EQ(0x1008, e.code());
        EXPECT_EQ(0u, e.message().find("Negative response: "));
    }
    interface().setIgnoreWrites(true);
    try
    {
        management.writeManufacturerId(0x0083);
        FAIL() << "write succeeded";
    }
    catch (WriteLocalDeviceMgmtException& e)
    {
        EXPECT_EQ("Manufacturer id was not written", e.message());
    }
}

TEST_F(EmiCFixture, writeAnswersOfQuirkyInterfacesAreAccepted)
{
    test::LogCapture log("knx.access.LocalDeviceManagementEmiC");
    // A write is normally confirmed with 0xF5. The answers 0xFB and 0x00 are tolerated too, each
    // with its own log entry, and the stored 0x22 shows that the second write took effect.
    interface().setWriteAnswerCode(0xFB);
    management.writeErrorFlags(0x11);
    interface().setWriteAnswerCode(0x00);
    management.writeErrorFlags(0x22);
    EXPECT_EQ(Bytes{0x22}, interface().property(DEVICE, 53));
    EXPECT_EQ(1u, log.count("Workaround accept a M_PropRead_Con."));
    EXPECT_EQ(1u, log.count("Workaround accept a telegram with message code = 0."));
}

TEST_F(EmiCFixture, writeAnswerForAnotherPropertyIsNotOurs)
{
    // The communication mode refuses the write; before its answer comes a
    // positive M_PropWrite.con for the programming mode (another request).
    interface().setReadOnly(CEMI_SERVER, 52, true);
    // The extra answer has the right message code, but names object type 0 and property 0x36 (54),
    // whereas the request is for object type 8 and property 52.
    port->addRule(test::messageCodeIs(0xF6),
        [](const Bytes&) { return std::vector<Bytes>{{0xF5, 0x00, 0x00, 0x01, 0x36, 0x10, 0x01}}; });
    // Layer 0x8000 is not verified by reading back, so accepting the foreign confirmation would
    // let this call return as if the layer had been written. The exception shows that the
    // management waited for the answer to its own property.
    EXPECT_THROW(management.writeLayer(0x8000), WriteLocalDeviceMgmtException);
}

TEST_F(EmiCFixture, tooLongDeviceNameIsRefusedBeforeAnythingIsWritten)
{
    // The length is checked before the first part is sent; otherwise a refused name could leave
    // the device with half of it.
    const unsigned writes = interface().writeCount();
    try
    {
        management.writeDeviceName(std::string(31, 'a'));
        FAIL() << "written";
    }
    catch (WriteLocalDeviceMgmtException& e)
    {
        EXPECT_EQ(0x1008, e.code());
        EXPECT_EQ("Device name longer than 30 bytes was not written", e.message());
    }
    // Thirty two-byte UTF-8 characters are thirty Latin-1 bytes: accepted.
    std::string umlauts;
    // These are 60 bytes of UTF-8, so a limit applied before the conversion would refuse the name.
    for (int i = 0; i < 30; ++i)
        umlauts += "\xC3\xA4";
    EXPECT_EQ(writes, interface().writeCount());
    management.writeDeviceName(umlauts);
    // A 30-byte name does not go out in one request but in three.
    EXPECT_EQ(writes + 3, interface().writeCount());
}

TEST_F(EmiCFixture, nameOutsideLatin1IsNotWritten)
{
    // A known name to start from, so the comparison at the end can show that it was left alone.
    interface().setProperty(KNXNETIP, 76, 1, Bytes(30, 0));
    // Counts frames of any kind, so even a read request sent before the refusal would be noticed,
    // which the write counter alone would miss.
    const std::size_t sent = port->sentFrames().size();
    const unsigned writes = interface().writeCount();
    try
    {
        management.writeDeviceName("5\xE2\x82\xAC");  // the euro sign has no Latin-1 form
        FAIL() << "written";
    }
    catch (WriteLocalDeviceMgmtException& e)
    {
        EXPECT_EQ(0x1008, e.code());
        EXPECT_EQ("Device name was not written", e.message());
    }
    EXPECT_EQ(sent, port->sentFrames().size()) << "nothing went to the interface";
    EXPECT_EQ(writes, interface().writeCount());
    EXPECT_EQ(Bytes(30, 0), interface().property(KNXNETIP, 76)) << "the device keeps its name";
}

TEST_F(EmiCFixture, deviceNameOfThirtyBytesHasNoTerminator)
{
    // The name fills the property and has no zero byte, so the end must come from the property's
    // length and not from a terminator.
    interface().setProperty(KNXNETIP, 76, 1, Bytes(30, 'x'));
    const unsigned reads = interface().readCount();
    std::string name;
    management.readDeviceName(name);
    EXPECT_EQ(std::string(30, 'x'), name);
    EXPECT_EQ(reads + 3, interface().readCount());
}

TEST_F(EmiCFixture, additionalAddressesAreReadInChunksOfFive)
{
    unsigned reads = interface().readCount();
    // The list is empty at first: a single request finds that out, and the value already in the
    // vector stays there.
    std::vector<uint16_t> addresses{0x0101};
    management.readAdditionalIndividualAddresses(addresses);
    EXPECT_EQ(std::vector<uint16_t>{0x0101}, addresses);
    EXPECT_EQ(reads + 1, interface().readCount());

    // Seven addresses, 0x1101 to 0x1107, as 14 bytes with the high byte first.
    Bytes seven;
    for (uint8_t i = 1; i <= 7; ++i)
        seven.insert(seven.end(), {0x11, i});
    interface().setProperty(KNXNETIP, 53, 2, seven, 20);
    reads = interface().readCount();
    // The first call left 0x0101 in the vector; it is removed so that only the seven addresses are
    // counted.
    addresses.clear();
    management.readAdditionalIndividualAddresses(addresses);
    EXPECT_EQ(7u, addresses.size());
    EXPECT_EQ(0x1107, addresses.back());
    // One request for the number of addresses, then one for five and one for the remaining two.
    EXPECT_EQ(reads + 3, interface().readCount());
}

TEST_F(EmiCFixture, rfInterfaceWithTheOldMaskVersionKeepsItsDomainInTheDomainAddress)
{
    interface().setProperty(DEVICE, 70, 6, {1, 2, 3, 4, 5, 6});
    Bytes domain;
    // With the interface's initial mask version the work-around is not tried, although property 70
    // already holds a six-byte domain.
    EXPECT_THROW(management.readRfDomainAddress(domain), InvalidTelegramException);
    // The mask version is held in two places, property 83 of the device and the port's
    // "knx.mask_version". Both are changed before the next call, so that the old value cannot
    // decide it.
    interface().setProperty(DEVICE, 83, 2, {0x20, 0xF0});
    test::LogCapture log("knx.access.LocalDeviceManagementEmiC");
    port->removeProperty("knx.mask_version");
    management.readRfDomainAddress(domain);
    EXPECT_EQ((Bytes{1, 2, 3, 4, 5, 6}), domain);
    management.writeRfDomainAddress({6, 5, 4, 3, 2, 1});
    EXPECT_EQ((Bytes{6, 5, 4, 3, 2, 1}), interface().property(DEVICE, 70));
    EXPECT_EQ(1u, log.count("Use workaround write RF domain address via PID_DOMAIN_ADDRESS."));
}

// An RF interface of the old mask version without PID_DOMAIN_ADDRESS either:
// the first failure is thrown again, and the log says why the work-around
// did not help.
TEST_F(EmiCFixture, failedRfDomainWorkaroundLogsItsOwnFailure)
{
    interface().setProperty(DEVICE, 83, 2, {0x20, 0xF0});
    // The mask version still selects the work-around, but the property it relies on is gone, so
    // the second attempt fails too.
    interface().removeProperty(DEVICE, 70);
    port->removeProperty("knx.mask_version");
    test::LogCapture log("knx.access.LocalDeviceManagementEmiC");
    Bytes domain;
    EXPECT_THROW(management.readRfDomainAddress(domain), InvalidTelegramException);
    EXPECT_THROW(management.writeRfDomainAddress({6, 5, 4, 3, 2, 1}), Poco::Exception);
    // The caller sees only the first failure, so the log is the one place where the second one
    // appears.
    EXPECT_EQ(1u, log.count("Reading the RF domain address via PID_DOMAIN_ADDRESS failed: "));
    EXPECT_EQ(1u, log.count("Writing the RF domain address via PID_DOMAIN_ADDRESS failed: "));
    EXPECT_EQ(Poco::Message::PRIO_WARNING, log.priorityOf("via PID_DOMAIN_ADDRESS failed: "));
}

TEST_F(EmiCFixture, programmingModeKeepsTheOtherBits)
{
    // Bit 0 is the programming mode. Setting it turns 0x80 into 0x81 and clearing it gives 0x80
    // again, so the write has to start from the current value; writing a plain 0 or 1 would lose
    // the top bit.
    interface().setProperty(DEVICE, 54, 1, {0x80});
    management.writeProgrammingMode(true);
    EXPECT_EQ(Bytes{0x81}, interface().property(DEVICE, 54));
    management.writeProgrammingMode(false);
    EXPECT_EQ(Bytes{0x80}, interface().property(DEVICE, 54));
}

TEST_F(EmiCFixture, addressTableLengthIsNotSupported)
{
    try
    {
        management.writeAddressTableLength(0);
        FAIL() << "supported";
    }
    catch (UnsupportedLocalDeviceMgmtPropertyException& e)
    {
        EXPECT_EQ("Address table length is not supported in cEMI", e.message());
    }
    // Reading is refused in the same way as writing, so callers have to expect this exception in
    // both directions.
    EXPECT_THROW(management.readAddressTableLength(), UnsupportedLocalDeviceMgmtPropertyException);
}

} // namespace
} // namespace access
} // namespace lumora
