/*
 * Drives the USB port transport against a simulated HID layer, so no hardware takes part. Each
 * test opens a device by index, then feeds reports into the endpoint, sends packets or unplugs the
 * device, and checks the connector's signals, the written reports, the log or the exception
 * thrown. Incoming reports surface as raw USB packets, and a completed KNX or feature transfer
 * adds one joined packet after them. A recorder or queue has to be attached before reports are
 * pushed, or early packets would go unseen.
 */
#include "access/core/KnxPacket.h"
#include "access/core/TransportPacket.h"
#include "access/usb/DeviceFeaturePacket.h"
#include "access/usb/UsbPacket.h"
#include "access/usb/UsbPortTransportDriver.h"
#include "access/usb/UsbTransfer.h"
#include "connector/ConnectorNotificationHandler.h"
#include "connector/ScopedQueueConnectorRxQueue.h"
#include "support/LogCapture.h"
#include "support/SignalRecorder.h"
#include "support/SimulatedHidLayer.h"

#include <gtest/gtest.h>

#include <Poco/Exception.h>

using lumora::access::DeviceFeaturePacket;
using lumora::access::KnxPacket;
using lumora::access::TransportPacket;
using lumora::access::UsbPortTransportDriver;
using lumora::access::UsbTransfer;
using lumora::connector::ConnectorNotificationHandler;
using lumora::connector::Packet;
using lumora::connector::ScopedQueueConnectorRxQueue;
using lumora::test::hidDeviceInfo;
using lumora::test::LogCapture;
using lumora::test::ScopedHidLayer;
using lumora::test::SignalRecorder;
using lumora::test::SimulatedHidEndpoint;
using lumora::test::SimulatedHidLayer;
using Bytes = std::vector<uint8_t>;

namespace {

class UsbPortTransportTest : public ::testing::Test
{
protected:
    UsbPortTransportTest() :
        layer(std::make_shared<SimulatedHidLayer>()),
        scope(layer),
        endpoint(std::make_shared<SimulatedHidEndpoint>())
    {
        // This is the one device attached, so index 0 opens it and index 3 finds nothing.
        layer->attachAccepted(hidDeviceInfo("/dev/hidraw0", 0x0E77, 0x0104), endpoint);
        transport = std::make_shared<UsbPortTransportDriver>();
        // This handler delivers on the notifying thread without a queue, which lets a test read
        // the recorder as soon as send() returns.
        transport->setNotificationHandler(std::unique_ptr<ConnectorNotificationHandler>(
            new ConnectorNotificationHandler(*transport)));
        transport->enableNotification(true);
    }
    // Closing here happens while the endpoint and the simulated layer still exist, because members
    // are destroyed only after this body has run.
    ~UsbPortTransportTest() override { transport->close(); }

    void push(const std::vector<Bytes>& reports)
    {
        for (const Bytes& report : reports)
            endpoint->pushReport(report);
    }

    SimulatedHidLayer::Ptr layer;
    ScopedHidLayer scope;
    SimulatedHidEndpoint::Ptr endpoint;
    // Declared last so that it is destroyed first, while the layer scope it was opened under is
    // still in place.
    std::shared_ptr<UsbPortTransportDriver> transport;
};

} // namespace

TEST_F(UsbPortTransportTest, threeReportKnxTransferGivesItsReportsThenTheJoinedFrame)
{
    SignalRecorder recorder(*transport);
    transport->openDevice(0);
    Bytes frame(120);
    for (std::size_t i = 0; i < frame.size(); ++i)
        frame[i] = static_cast<uint8_t>(i);
    // The start report holds 53 body bytes, the second 61 and the last the remaining 6, which
    // together make the 120 bytes of the frame.
    const std::vector<Bytes> reports = UsbTransfer::splitIntoReports(frame, 0x01, 0x03);
    ASSERT_EQ(3u, reports.size());
    push(reports);

    // Three raw reports plus one joined frame make four packets.
    ASSERT_TRUE(recorder.waitUntil([](const SignalRecorder& r) { return r.rxPackets().size() >= 4; }, 5000));
    const std::vector<Packet::Ptr> received = recorder.rxPackets();
    for (std::size_t i = 0; i < 3; ++i)
    {
        ASSERT_TRUE(std::dynamic_pointer_cast<UsbPacket>(received[i])) << "report " << i;
        EXPECT_EQ(reports[i], received[i]->getBuffer());
        EXPECT_EQ("usb", received[i]->getProtocol());
    }
    auto knx = std::dynamic_pointer_cast<KnxPacket>(received[3]);
    ASSERT_TRUE(knx);
    EXPECT_EQ(frame, knx->getBuffer());
}

TEST_F(UsbPortTransportTest, featureTransferArrivesWithItsServiceIdentifier)
{
    transport->openDevice(0);
    ScopedQueueConnectorRxQueue queue(*transport);
    push(UsbTransfer::splitIntoReports({0x03, 0x01}, 0x0F, 0x02));
    queue.receive(5000); // the report
    auto feature = lumora::connector::castPacket<DeviceFeaturePacket>(queue.receive(5000), true);
    EXPECT_EQ((Bytes{0x03, 0x01}), feature->getBuffer());
    // The 0x02 given as the third argument of the split comes back as the service identifier.
    EXPECT_EQ(2, feature->getServiceIdentifier());
    EXPECT_EQ("usb_feature", feature->getProtocol());
}

TEST_F(UsbPortTransportTest, transferOfAnotherProtocolGivesOnlyItsReports)
{
    transport->openDevice(0);
    ScopedQueueConnectorRxQueue queue(*transport);
    push(UsbTransfer::splitIntoReports({0x01}, 0x02, 0x00));
    // This feature transfer is the marker: had the protocol 2 transfer produced a packet of its
    // own, that packet would push the feature packet out of third place in the queue.
    push(UsbTransfer::splitIntoReports({0x05, 0x03}, 0x0F, 0x04));
    EXPECT_TRUE(std::dynamic_pointer_cast<UsbPacket>(queue.receive(5000)));
    EXPECT_TRUE(std::dynamic_pointer_cast<UsbPacket>(queue.receive(5000)));
    EXPECT_TRUE(std::dynamic_pointer_cast<DeviceFeaturePacket>(queue.receive(5000)))
        << "the protocol 2 transfer added no packet of its own";
}

TEST_F(UsbPortTransportTest, sendWritesTheReportAndReportsItAsSent)
{
    SignalRecorder recorder(*transport);
    transport->openDevice(0);
    const Bytes report = UsbTransfer::splitIntoReports({0x01}, 0x0F, 0x01)[0];
    transport->send(std::make_shared<TransportPacket>(report));
    transport->send(std::make_shared<KnxPacket>(Bytes{0x11, 0x00})); // not a transport packet: ignored
    // One written report after two sends shows that the KNX packet never reached the device.
    ASSERT_EQ(1u, endpoint->written().size());
    EXPECT_EQ(report, endpoint->written()[0]);
    ASSERT_EQ(1u, recorder.txPackets().size());
}

TEST_F(UsbPortTransportTest, writeFailureReachesTheSender)
{
    transport->openDevice(0);
    endpoint->unplug();
    // The failure has to surface on the calling thread, not only in the log.
    EXPECT_THROW(transport->send(std::make_shared<TransportPacket>(Bytes(64, 0x01))), Poco::IOException);
}

TEST_F(UsbPortTransportTest, unpluggedDeviceEndsTheWorkerWithEventTerminated)
{
    LogCapture log("lumora.access.UsbPort");
    SignalRecorder recorder(*transport);
    transport->openDevice(0);
    // Nothing is pushed, so the worker notices the loss through its own reading of the device.
    endpoint->unplug();
    EXPECT_TRUE(recorder.waitForEvent(UsbPortTransportDriver::EVENT_TERMINATED, 5000));
    EXPECT_TRUE(log.waitFor("Error in rxImpl, I/O error: Interface not connected", 5000));
    transport->close(); // does not hang on the ended worker
    EXPECT_TRUE(endpoint->waitUntilClosed(5000));
}

TEST_F(UsbPortTransportTest, openOfAMissingDeviceThrowsAndStartsNothing)
{
    EXPECT_THROW(transport->openDevice(3), Poco::IOException);
    // A failed open must not fall back to the device that is present.
    EXPECT_FALSE(endpoint->isOpen());
}
