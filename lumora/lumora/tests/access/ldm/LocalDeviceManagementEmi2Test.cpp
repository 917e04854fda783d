/*
 * Checks the EMI2 local device management against a simulated device, with a test port in between
 * that passes frames on and converts the answers to cEMI. Reads and writes of device data run over
 * a transport connection: connect, one or more data requests, disconnect. The tests therefore
 * compare the sequence of sent services as well as the values, and look for the disconnect after
 * failures too. The port's mask version property selects the memory locations, so tests change it
 * to reach other addresses or to provoke a missing one.
 */
#include "access/core/AccessException.h"
#include "access/core/details/EmiConversion.h"
#include "access/ldm/LocalDeviceManagementEmi2.h"
#include "support/Eventually.h"
#include "support/LogCapture.h"
#include "support/SimulatedKnxInterface.h"
#include "support/TestKnxPort.h"

#include <gtest/gtest.h>

#include <future>

using lumora::access::InvalidTelegramException;
using lumora::access::LocalDeviceManagementEmi2;
using lumora::access::TelegramTimeoutException;
using lumora::access::UnsupportedLayerException;
using lumora::access::UnsupportedLocalDeviceMgmtPropertyException;
using lumora::access::WriteLocalDeviceMgmtException;
using lumora::test::LogCapture;
using lumora::test::SimulatedKnxInterface;
using lumora::test::TestKnxPort;
using Bytes = std::vector<uint8_t>;

namespace {

// EMI2 message codes the tests look for
const uint8_t T_CONNECT_REQ = 0x43;
const uint8_t T_DISCONNECT_REQ = 0x44;
// Memory, property, device descriptor and restart requests share this code; only the APCI inside
// the frame tells them apart.
const uint8_t T_DATA_CONNECTED_REQ = 0x41;
const uint8_t PEI_SWITCH_REQ = 0xA9;
const uint8_t PEI_IDENTIFY_REQ = 0xA7;

/// An EMI2 interface behind a test port: the port hands what the management
/// sends to the simulated device and delivers its answers converted to cEMI,
/// as a port in EMI2 mode does.
class LocalDeviceManagementEmi2Test : public ::testing::Test
{
protected:
    LocalDeviceManagementEmi2Test() : port(std::make_shared<TestKnxPort>()), management(port.get())
    {
        device.setProtocol(SimulatedKnxInterface::EMI2);
        // Decides where the management looks in memory: with 0x0705 the individual address is at
        // 0x4001, and the address table length has no location.
        port->setProperty("knx.mask_version", 0x0705u);
        // The rule matches each frame, so whatever the management sends reaches the device. One
        // request may yield several answers, such as a confirmation and an indication; they are
        // converted one by one and keep their order.
        port->addRule([](const Bytes&) { return true; },
                      [this](const Bytes& sent) {
                          std::vector<Bytes> converted;
                          for (const Bytes& answer : device.exchange(sent))
                          {
                              Bytes cemi;
                              lumora::access::convertEmi2ToEmiC(answer, cemi);
                              converted.push_back(cemi);
                          }
                          return converted;
                      });
    }

    /// The message codes the management sent, T_Data_Connected.req shown with its APCI.
    std::vector<std::string> sentServices() const
    {
        std::vector<std::string> services;
        for (const Bytes& frame : device.framesFromHost())
        {
            char text[16];
            // The size check protects the access to bytes 7 and 8. The APCI has ten bits, two from
            // byte 7 and eight from byte 8: 0x43 and 0xD7 give 0x3D7, shown as "41/3D7".
            if (frame[0] == T_DATA_CONNECTED_REQ && frame.size() >= 9)
                std::snprintf(text, sizeof(text), "41/%03X", ((frame[7] & 0x03) << 8) | frame[8]);
            else
                std::snprintf(text, sizeof(text), "%02X", frame[0]);
            services.emplace_back(text);
        }
        return services;
    }

    // The order of these members matters: the management takes the port's raw pointer in the
    // constructor and, as the last member, is destroyed before the port and the device.
    SimulatedKnxInterface device;
    std::shared_ptr<TestKnxPort> port;
    LocalDeviceManagementEmi2 management;
};

} // namespace

TEST_F(LocalDeviceManagementEmi2Test, readsTheIndividualAddressAtTheMaskVersionsLocation)
{
    device.setMemory(0x4001, {0x11, 0x05});
    EXPECT_EQ(0x1105, management.readIndividualAddress());
    EXPECT_EQ((std::vector<std::string>{"43", "41/202", "44"}), sentServices()) << "connect, memory read of 2, disconnect";

    device.clearFrames();
    // The same management object goes on with the new value, so the location is chosen at each
    // read and not fixed at construction.
    port->setProperty("knx.mask_version", 0x0025u);
    device.setMemory(0x0117, {0x12, 0x34});
    EXPECT_EQ(0x1234, management.readIndividualAddress());
}

TEST_F(LocalDeviceManagementEmi2Test, addressTableLengthNeedsAKnownLocation)
{
    // The location is looked up before connecting, so an unknown one costs no telegram, not even a
    // T_Connect.
    EXPECT_THROW(management.readAddressTableLength(), Poco::Exception);
    EXPECT_TRUE(device.framesFromHost().empty());
    port->setProperty("knx.mask_version", 0x0701u);
    device.setMemory(0x4000, {0x07});
    EXPECT_EQ(0x07, management.readAddressTableLength());
}

TEST_F(LocalDeviceManagementEmi2Test, writesTheIndividualAddressBetweenLoadStatesAndReadsItBack)
{
    management.writeIndividualAddress(0x1105);
    EXPECT_EQ((Bytes{0x11, 0x05}), device.getMemory(0x4001, 2));
    // The low APCI digits of the memory services carry the byte count: 0x282 writes two bytes and
    // 0x202 reads two.
    EXPECT_EQ((std::vector<std::string>{"43", "41/3D7", "41/282", "41/3D7", "44", "43", "41/202", "44"}), sentServices())
        << "load state loading, memory write, load state loaded; then a second connection reads back";
}

TEST_F(LocalDeviceManagementEmi2Test, readBackDifferenceFailsTheWrite)
{
    // Location 0x4001 keeps its old content, so the read-back differs from 0x1105 and the call
    // throws instead of reporting success.
    device.ignoreWritesAt(0x4001);
    try
    {
        management.writeIndividualAddress(0x1105);
        FAIL() << "no exception";
    }
    catch (WriteLocalDeviceMgmtException& e)
    {
        EXPECT_EQ("Individual address was not written", e.message());
    }
}

TEST_F(LocalDeviceManagementEmi2Test, negativeMemoryAnswerThrowsAndStillDisconnects)
{
    device.setNegativeAnswers(true);
    try
    {
        management.readIndividualAddress();
        FAIL() << "no exception";
    }
    catch (InvalidTelegramException& e)
    {
        EXPECT_EQ(0x1016, e.code());
        // The message prints the address in decimal: 16385 is 0x4001.
        EXPECT_EQ("Read local device memory failed (address=16385, size=2): Negative response (e.g. Memory access denied)",
                  e.message());
    }
    // The exception must not skip the disconnect, or the device would be left with an open
    // connection.
    EXPECT_EQ(T_DISCONNECT_REQ, device.messageCodesFromHost().back());
}

TEST_F(LocalDeviceManagementEmi2Test, negativePropertyAnswersAreErrors)
{
    device.setNegativeAnswers(true);
    Bytes serial;
    EXPECT_THROW(management.readSerialNumber(serial), InvalidTelegramException);
    EXPECT_TRUE(serial.empty());
    EXPECT_EQ(T_DISCONNECT_REQ, device.messageCodesFromHost().back());
    try
    {
        management.writeManufacturerId(0x00C5);
        FAIL() << "no exception";
    }
    catch (WriteLocalDeviceMgmtException& e)
    {
        // A refused property write has its own exception type and code, unlike the refused read
        // above, which is an invalid telegram.
        EXPECT_EQ(0x1008, e.code());
        EXPECT_EQ("Property (objectIndex=0, propertyId=12) was not written", e.message());
    }
    EXPECT_EQ(T_DISCONNECT_REQ, device.messageCodesFromHost().back());
}

TEST_F(LocalDeviceManagementEmi2Test, propertiesAreReadAndWritten)
{
    device.setProperty(0, 11, {0x00, 0xC5, 0x01, 0x02, 0x03, 0x04});
    Bytes serial;
    management.readSerialNumber(serial);
    EXPECT_EQ((Bytes{0x00, 0xC5, 0x01, 0x02, 0x03, 0x04}), serial);
    management.writeManufacturerId(0x0083);
    EXPECT_EQ((Bytes{0x00, 0x83}), device.getProperty(0, 12));
    EXPECT_EQ(0x0083, management.readManufacturerId());
}

TEST_F(LocalDeviceManagementEmi2Test, refusedLoadStateLeavesNoOpenConnection)
{
    // Load state control answered with "loaded" instead of "loading".
    device.setScript([](const Bytes& frame, std::vector<Bytes>& out) {
        // Picks out the write of property 5 (APCI low byte 0xD7, property id in byte 10); other
        // frames get the device's normal answers. The size test comes first because byte 10 is
        // read.
        if (frame[0] != T_DATA_CONNECTED_REQ || frame.size() < 11 || frame[8] != 0xD7 || frame[10] != 5)
            return false;
        Bytes con = frame;
        con[0] = 0x8E;
        out.push_back(con);
        // The property answer (APCI 0x3D6) for object 1, property 5. Its last byte is the state: 1
        // where the management expects 2, which gives the "expected=2, get=1" text below.
        out.push_back({0x89, 0xB0, 0x11, 0xFF, 0x00, 0x00, 0x66, 0x43, 0xD6, 0x01, 0x05, 0x10, 0x01, 0x01});
        return true;
    });
    try
    {
        management.writeAddressTableLength(0);
        FAIL() << "no exception";
    }
    catch (Poco::Exception&)
    {
        // mask version 0x0705 has no address table length location
    }
    // This mask version has a table length location, so the same call now gets as far as the load
    // state.
    port->setProperty("knx.mask_version", 0x0701u);
    try
    {
        management.writeAddressTableLength(0);
        FAIL() << "no exception";
    }
    catch (InvalidTelegramException& e)
    {
        EXPECT_EQ("Set local load state failed (objectIndex=1, loadEvent=1): Not expected load state (expected=2, get=1)",
                  e.message());
    }
    EXPECT_EQ(T_DISCONNECT_REQ, device.messageCodesFromHost().back());
}

TEST_F(LocalDeviceManagementEmi2Test, missingConnectConfirmationIsATelegramTimeout)
{
    // Without the confirmation the call fails while connecting, before the descriptor is
    // requested; the message names the telegram that was awaited.
    device.silence(T_CONNECT_REQ);
    try
    {
        management.readMaskVersion();
        FAIL() << "no exception";
    }
    catch (TelegramTimeoutException& e)
    {
        EXPECT_EQ("T_Connect.con", e.message());
        EXPECT_EQ(0x1017, e.code());
    }
}

TEST_F(LocalDeviceManagementEmi2Test, readsTheMaskVersionByDeviceDescriptor)
{
    device.setMaskVersion(0x0705);
    EXPECT_EQ(0x0705, management.readMaskVersion());
    // The port property also holds 0x0705, so the value alone proves nothing; the descriptor read
    // 0x300 shows that the device was asked.
    EXPECT_EQ((std::vector<std::string>{"43", "41/300", "44"}), sentServices());
}

TEST_F(LocalDeviceManagementEmi2Test, switchesOnlyLinkLayerAndBusMonitor)
{
    EXPECT_THROW(management.writeLayer(4), UnsupportedLayerException);
    EXPECT_TRUE(device.framesFromHost().empty());
    EXPECT_EQ(2u, management.writeLayer(2));
    EXPECT_EQ((std::vector<uint8_t>{PEI_SWITCH_REQ, PEI_IDENTIFY_REQ}), device.messageCodesFromHost());
    EXPECT_EQ(0x80, device.framesFromHost()[0][1]) << "bus-monitor switch bytes";
}

TEST_F(LocalDeviceManagementEmi2Test, restartWaitsForTheConvertedResetIndication)
{
    // The interface confirms the restart but sends its reset indication only when the test says so.
    device.setScript([](const Bytes& frame, std::vector<Bytes>& out) {
        // Matches APCI 0x380 to 0x3BF, the restart, whatever its low six bits are. The connect
        // request is left to the device.
        if (frame[0] != T_DATA_CONNECTED_REQ || frame.size() < 9 || (frame[8] & 0xC0) != 0x80 || (frame[7] & 0x03) != 0x03)
            return false;
        Bytes con = frame;
        con[0] = 0x8E;
        out.push_back(con);
        return true;
    });
    // A bound far beyond the wait below: only the indication can end the restart in time.
    management.setResetTimeout(6 * lumora::test::EVENTUALLY_WAIT_MS);
    // restart() blocks, so it runs on its own thread. The future from std::async waits in its
    // destructor, so the thread cannot outlive the fixture even if an assertion ends the test
    // early.
    auto restart = std::async(std::launch::async, [this] { management.restart(); });
    // Without this wait the check below could pass merely because the thread had not sent its
    // request yet.
    ASSERT_TRUE(device.waitForMessageCode(T_DATA_CONNECTED_REQ, 5000));
    // An absence check: a call that still waits shows only as time passing.
    EXPECT_EQ(std::future_status::timeout, restart.wait_for(std::chrono::milliseconds(100)))
        << "still waiting for the reset indication";
    port->inject({0xF0}); // M_Reset.ind, as the port converts the EMI2 0xA0
    EXPECT_EQ(std::future_status::ready, restart.wait_for(std::chrono::milliseconds(lumora::test::EVENTUALLY_WAIT_MS)))
        << "ends on the indication, not at the bound";
    EXPECT_EQ((std::vector<uint8_t>{T_CONNECT_REQ, T_DATA_CONNECTED_REQ}), device.messageCodesFromHost())
        << "no T_Disconnect: the restart ends the connection";
}

TEST_F(LocalDeviceManagementEmi2Test, unsupportedDataIsRefusedBeforeAnythingIsSent)
{
    try
    {
        management.writeAdditionalIndividualAddress(0, 0x1101);
        FAIL() << "no exception";
    }
    catch (UnsupportedLocalDeviceMgmtPropertyException& e)
    {
        EXPECT_EQ(0x1007, e.code());
        EXPECT_EQ("KNXNet/IP additional individual addresses is not supported in EMI2", e.message());
    }
    EXPECT_THROW(management.readMediaTypes(), UnsupportedLocalDeviceMgmtPropertyException);
    EXPECT_EQ(15, management.readMaxApduLength());
    EXPECT_TRUE(device.framesFromHost().empty());
}
