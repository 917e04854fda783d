/*
 * Drives the EMI1 local device management through a USB port on top of a simulated HID layer, so
 * requests and answers pass the port's EMI conversion on the way. The fixture opens the port,
 * lends it to the management and clears the frame record, which leaves a test with only its own
 * traffic. Tests then preset device memory or script the answers, make management calls and check
 * results, exceptions, memory bytes or raw EMI1 frames. An empty frame record after an exception
 * shows that the value was refused before sending.
 */
#include "access/core/AccessException.h"
#include "access/ldm/LocalDeviceManagementEmi1.h"
#include "access/usb/UsbPort.h"
#include "access/usb/UsbTransfer.h"
#include "support/LogCapture.h"
#include "support/SimulatedKnxUsbInterface.h"

#include <gtest/gtest.h>

using lumora::access::InvalidTelegramException;
using lumora::access::LocalDeviceManagementEmi1;
using lumora::access::UnsupportedLayerException;
using lumora::access::UsbPort;
using lumora::access::UsbTransfer;
using lumora::access::WriteLocalDeviceMgmtException;
using lumora::test::hidDeviceInfo;
using lumora::test::LogCapture;
using lumora::test::ScopedHidLayer;
using lumora::test::SimulatedHidLayer;
using lumora::test::SimulatedKnxInterface;
using lumora::test::SimulatedKnxUsbInterface;
using Bytes = std::vector<uint8_t>;

namespace {

const uint8_t PC_SET_VALUE_REQ = 0x46; // EMI1
const uint8_t PC_GET_VALUE_REQ = 0x4C;

/// An EMI1 KNX USB interface opened as a USB port; the management under test
/// talks through that port (its requests converted to EMI1 and back).
class LocalDeviceManagementEmi1Test : public ::testing::Test
{
protected:
    LocalDeviceManagementEmi1Test() : layer(std::make_shared<SimulatedHidLayer>()), scope(layer)
    {
        // openByIndex(0) can only find a device that is already attached, so the features and the
        // attachment come first.
        usb.setFeature(UsbTransfer::FEATURE_SUPPORTED_EMI_TYPES, {0x00, 0x01});
        usb.setFeature(UsbTransfer::FEATURE_MASK_VERSION, {0x00, 0x12});
        layer->attachAccepted(hidDeviceInfo("/dev/hidraw0", 0x0E77, 0x0104), usb.endpoint());
        port = std::make_shared<UsbPort>();
        port->openByIndex(0);
        management.reset(new LocalDeviceManagementEmi1(port.get()));
        // Drops frames recorded while opening, since tests check for an empty record or index its
        // first frame.
        usb.device().clearFrames();
    }
    ~LocalDeviceManagementEmi1Test() override
    {
        // The management holds a raw pointer to the port, so it has to go before the port is
        // released.
        management.reset();
        port.reset();
    }

    SimulatedKnxUsbInterface usb;
    SimulatedHidLayer::Ptr layer;
    ScopedHidLayer scope;
    std::shared_ptr<UsbPort> port;
    std::unique_ptr<LocalDeviceManagementEmi1> management;
};

} // namespace

TEST_F(LocalDeviceManagementEmi1Test, readsTheLayerFromTheSystemState)
{
    usb.device().setMemory(0x0060, {0x96});
    EXPECT_EQ(8u, management->readLayer());
    usb.device().setMemory(0x0060, {0x00});
    try
    {
        management->readLayer();
        FAIL() << "no exception";
    }
    catch (UnsupportedLayerException& e)
    {
        EXPECT_EQ(0x1005, e.code());
    }
}

TEST_F(LocalDeviceManagementEmi1Test, writesTheLayerAndRetriesOnceAfterAFailedVerification)
{
    EXPECT_THROW(management->writeLayer(4), UnsupportedLayerException);
    EXPECT_TRUE(usb.device().framesFromHost().empty());

    int writes = 0;
    // Returning true marks the frame as handled, so the device does not store it. The
    // short-circuit keeps reads from raising the counter: write 1 is swallowed, the read-back
    // differs, and write 2 returns false and reaches memory as 0x90.
    usb.device().setScript([&writes](const Bytes& frame, std::vector<Bytes>&) {
        return frame[0] == PC_SET_VALUE_REQ && ++writes == 1; // the first write is lost
    });
    LogCapture log("knx.access.LocalDeviceManagementEmi1");
    EXPECT_EQ(2u, management->writeLayer(2));
    EXPECT_EQ((Bytes{0x90}), usb.device().getMemory(0x0060, 1));
    EXPECT_EQ(1u, log.count("writeLayer, "));
    EXPECT_EQ(1u, log.count("Retry writeLayer"));
}

TEST_F(LocalDeviceManagementEmi1Test, secondFailedLayerWriteGivesUp)
{
    // Writes to the layer byte are dropped for the whole test, so the one retry fails as well and
    // the exception follows.
    usb.device().ignoreWritesAt(0x0060);
    LogCapture log("knx.access.LocalDeviceManagementEmi1");
    try
    {
        management->writeLayer(8);
        FAIL() << "no exception";
    }
    catch (WriteLocalDeviceMgmtException& e)
    {
        EXPECT_EQ("Layer was not written", e.message());
    }
    EXPECT_EQ(1u, log.count("MaxLinkLayerRetries reached"));
}

TEST_F(LocalDeviceManagementEmi1Test, manufacturerIdHasOneByte)
{
    try
    {
        management->writeManufacturerId(0x0100);
        FAIL() << "no exception";
    }
    catch (WriteLocalDeviceMgmtException& e)
    {
        EXPECT_EQ("System 1 supports only one byte manufacturer id", e.message());
    }
    EXPECT_TRUE(usb.device().framesFromHost().empty());
    management->writeManufacturerId(0x0012);
    EXPECT_EQ((Bytes{0x12}), usb.device().getMemory(0x0104, 1));
    // Request code, length 1, address 0x0104 with the high byte first, then the value. Index 0 is
    // right because the refused call sent nothing.
    EXPECT_EQ((Bytes{PC_SET_VALUE_REQ, 0x01, 0x01, 0x04, 0x12}), usb.device().framesFromHost()[0]);
}

TEST_F(LocalDeviceManagementEmi1Test, readsAndWritesMemoryValues)
{
    EXPECT_EQ(0x11FE, management->readIndividualAddress());
    EXPECT_EQ(0x0012, management->readMaskVersion());
    management->writePlDomainAddress(0x1234);
    EXPECT_EQ((Bytes{0x12, 0x34}), usb.device().getMemory(0x0102, 2));
    EXPECT_EQ(0x1234, management->readPlDomainAddress());
    // With 0x11FE stored, the high byte of 0x1101 already matches; the blocked low byte makes the
    // read-back differ (0xFE instead of 0x01).
    usb.device().ignoreWritesAt(0x0117);
    usb.device().ignoreWritesAt(0x0118);
    try
    {
        management->writeIndividualAddress(0x1101);
        FAIL() << "no exception";
    }
    catch (WriteLocalDeviceMgmtException& e)
    {
        EXPECT_EQ("Individual address was not written", e.message());
    }
}

TEST_F(LocalDeviceManagementEmi1Test, answerForAnotherAddressIsAnInvalidTelegram)
{
    usb.device().setScript([](const Bytes& frame, std::vector<Bytes>& out) {
        if (frame[0] != PC_GET_VALUE_REQ)
            return false;
        // Echoes the length and address but raises the low address byte by one, so the address no
        // longer matches the request. The cast is needed because the sum is an int, which braces
        // do not narrow to a byte.
        out.push_back({0x4B, frame[1], frame[2], static_cast<uint8_t>(frame[3] + 1), 0x00, 0x00});
        return true;
    });
    try
    {
        management->readIndividualAddress();
        FAIL() << "no exception";
    }
    catch (InvalidTelegramException& e)
    {
        EXPECT_EQ(0x1016, e.code());
    }
}

TEST_F(LocalDeviceManagementEmi1Test, unansweredReadTimesOut)
{
    usb.device().silence(PC_GET_VALUE_REQ);
    EXPECT_THROW(management->readErrorFlags(), Poco::TimeoutException);
}

TEST_F(LocalDeviceManagementEmi1Test, maxApduLengthAndUnsupportedDataNeedNoTelegram)
{
    EXPECT_EQ(15, management->readMaxApduLength());
    try
    {
        std::string name;
        management->writeDeviceName("x");
        FAIL() << "no exception";
    }
    catch (lumora::access::UnsupportedLocalDeviceMgmtPropertyException& e)
    {
        EXPECT_EQ("Device name  is not supported in EMI1", e.message());
    }
    // Covers both calls above: neither the length nor the refused name involves the device.
    EXPECT_TRUE(usb.device().framesFromHost().empty());
}
