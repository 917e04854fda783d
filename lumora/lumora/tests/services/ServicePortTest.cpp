/*
 * Checks how ServicePort sends telegrams, waits for confirmations and responses, and reports
 * failures, both directly on a port and through a kernel. ServiceTestBench supplies the port and a
 * scripted device. Rules on the port produce the frames that come back for a sent telegram, so a
 * case usually switches automatic confirmation off, adds a rule and then sends. Other cases cover
 * which connector the port hands out and how a cancel request ends an operation.
 */
#include "services/ServicePort.h"

#include "stack/KnxStack.h"

#include "access/core/PortKeys.h"
#include "connector/ScopedQueueConnectorRxQueue.h"
#include "connector/SdkKeys.h"
#include "knx/ApplicationScaffolds.h"
#include "services/ServicesException.h"
#include "services/device/PropertyValueRead.h"
#include "support/ServiceTestBench.h"

#include <gtest/gtest.h>

namespace lumora {
namespace services {
namespace {

using namespace test::service_test_names;
namespace cemi = test::cemi;

// The routes differ only in the first flag and the name, so the parameterised test below can run
// the same steps directly and through the kernel.
const test::ServiceRoute DIRECT{false, false, "DirectIndividual"};
const test::ServiceRoute KERNEL{true, false, "KernelIndividual"};

/// An A_PropertyValue_Read of the device's serial number, ready to send.
struct PropertyRead : knx::PropertyValue_Read_Scaffold
{
    explicit PropertyRead(uint16_t destination) { fill(*this, destination); }
    static void fill(knx::PropertyValue_Read_Scaffold& request, uint16_t destination);
};

// Asks for one element, starting at index 1, of property 11 in object 0. The scripted answers in
// this file use the same object and property.
void PropertyRead::fill(knx::PropertyValue_Read_Scaffold& request, uint16_t destination)
{
    knx::setTpciDataIndividual(request);
    request.setDestination(destination);
    request.setObjectIndex(0);
    request.setPropertyId(11);
    request.setNumberOfElements(1);
    request.setStartIndex(1);
}

TEST(ServicePortTest, withoutPortTheAccessPortAndConnectorAreMissing)
{
    // A service port may be built without an access port; the lack is reported only on use, and as
    // the same exception from both getters and from send.
    ServicePort servicePort(nullptr, nullptr);
    EXPECT_THROW(servicePort.getAccessPort(), AccessPortNotSetException);
    EXPECT_THROW(servicePort.getConnector(), AccessPortNotSetException);
    PropertyRead request(DEVICE);
    try
    {
        servicePort.send(request, ServicePort::CONFIRM_TIMEOUT_MS);
        FAIL() << "sent without port";
    }
    catch (const AccessPortNotSetException& e)
    {
        EXPECT_EQ(0x200D, e.code());
    }
}

TEST(ServicePortTest, directSendWaitsForTheConfirmationOfItsOwnTelegram)
{
    ServiceTestBench bench(DIRECT);
    // With automatic confirmation off, the rule below is the source of the confirmations, which
    // fixes their content and order.
    bench.port().setAutoConfirm(false);
    // Another sender's negative confirmation arrives first; ours follows.
    bench.port().addRule(test::destinationIs(DEVICE), [](const Bytes& sent) {
        return std::vector<Bytes>{cemi::confirmationOf(cemi::lData(cemi::L_DATA_REQ, 0, 0x1105, false, {0x00, 0x80}), false),
            cemi::confirmationOf(sent, true)};
    });
    PropertyRead request(DEVICE);
    // Taking the first confirmation as its own would end in NegativeConfirmException, so success
    // shows that send matched the confirmation to its telegram.
    EXPECT_NO_THROW(bench.servicePort()->send(request, ServicePort::CONFIRM_TIMEOUT_MS));
}

TEST(ServicePortTest, directSendWithoutItsConfirmationFailsWithNoResponse)
{
    ServiceTestBench bench(DIRECT);
    bench.port().setAutoConfirm(false);
    bench.port().addRule(test::destinationIs(DEVICE), [](const Bytes&) {
        return std::vector<Bytes>{cemi::confirmationOf(cemi::lData(cemi::L_DATA_REQ, 0, 0x1105, false, {0x00, 0x80}))};
    });
    PropertyRead request(DEVICE);
    try
    {
        // The foreign confirmation has to be skipped, after which send waits until its timeout
        // runs out and reports the missing confirmation as a missing response.
        bench.servicePort()->send(request, ServicePort::CONFIRM_TIMEOUT_MS);
        FAIL() << "a confirmation for another device was taken";
    }
    catch (const ResponseTimeoutException& e)
    {
        EXPECT_EQ("No response from device", e.displayText());
    }
}

TEST(ServicePortTest, directSendWithNegativeConfirmationFails)
{
    ServiceTestBench bench(DIRECT);
    bench.port().setAutoConfirm(false);
    bench.port().addRule(test::destinationIs(DEVICE),
        [](const Bytes& sent) { return std::vector<Bytes>{cemi::confirmationOf(sent, false)}; });
    PropertyRead request(DEVICE);
    EXPECT_THROW(bench.servicePort()->send(request, ServicePort::CONFIRM_TIMEOUT_MS), NegativeConfirmException);
}

TEST(ServicePortTest, lazyConfirmingPortIsNotWaitedFor)
{
    ServiceTestBench bench(DIRECT);
    bench.port().setAutoConfirm(false);
    bench.port().setProperty(keys::KNX_LAZY_CONFIRM, true);
    PropertyRead request(DEVICE);
    // No confirmation arrives here, as automatic ones are off and there is no rule. Without the
    // lazy setting this send would time out; the frame count below shows that the telegram still
    // went out.
    EXPECT_NO_THROW(bench.servicePort()->send(request, ServicePort::CONFIRM_TIMEOUT_MS));
    EXPECT_EQ(1u, bench.port().sentFrames().size());
}

// Without a kernel, an RF interface gets the link-layer adapter in front of
// its stack (repetition and domain filters); answers arrive through it.
TEST(ServicePortTest, rfPortWithoutKernelAnswersThroughTheLinkLayerAdapter)
{
    auto port = std::make_shared<test::TestKnxPort>();
    port->setProperty(keys::KNX_MEDIA_TYPES, 0x10);
    port->enableNotification(true); // as an opened port has it: the adapter listens to its signals
    test::ScriptedRemoteDevice device(*port, DEVICE);
    // Gives the device the six bytes that the read further down has to bring back through the
    // adapter.
    device.setProperty(0, 11, {0x00, 0xFA, 0x01, 0x02, 0x03, 0x04});
    auto servicePort = std::make_shared<ServicePort>(nullptr, port);
    // A connector other than the port's own stack means that the adapter sits in between. The cast
    // gives both sides the same pointer type for the comparison.
    EXPECT_NE(static_cast<connector::QueueConnector*>(port->getKnxStack().get()), &servicePort->getConnector());

    DeviceService parent(servicePort);
    parent.setIndividualAddress(DEVICE);
    // Connectionless, so the read needs no transport connection to the device first.
    parent.setConnectionOriented(false);
    parent.setProperty(keys::INPUT_TIMEOUT, 1000u);
    PropertyValueRead read(parent);
    EXPECT_TRUE(read.read(DEVICE, 0, 11, 1, 1));
    EXPECT_EQ((std::vector<uint8_t>{0x00, 0xFA, 0x01, 0x02, 0x03, 0x04}), PropertyValueRead_Out(read).getData());

    servicePort.reset();
    port->clearRules();
    port->disableNotification();
}

TEST(ServicePortTest, wiredPortWithoutKernelAnswersThroughItsStack)
{
    auto port = std::make_shared<test::TestKnxPort>();
    ServicePort servicePort(nullptr, port);
    // Here the connector is the stack itself, the counterpart of the RF case above.
    EXPECT_EQ(static_cast<connector::QueueConnector*>(port->getKnxStack().get()), &servicePort.getConnector());
}

TEST(ServicePortTest, kernelNegativeConfirmationBecomesTheServicesException)
{
    ServiceTestBench bench(KERNEL);
    bench.port().setAutoConfirm(false);
    bench.port().addRule(test::destinationIs(DEVICE),
        [](const Bytes& sent) { return std::vector<Bytes>{cemi::confirmationOf(sent, false)}; });
    PropertyRead request(DEVICE);
    try
    {
        // The kernel route has to end in the same exception type as the direct route, so callers
        // need not know which one is in use.
        bench.servicePort()->send(request, ServicePort::CONFIRM_TIMEOUT_MS);
        FAIL() << "negative confirmation taken as success";
    }
    catch (const NegativeConfirmException& e)
    {
        EXPECT_EQ(0x2004, e.code());
    }
}

TEST(ServicePortTest, setCancelEventAbortsTheNextSendOnce)
{
    ServiceTestBench bench(DIRECT);
    PropertyRead request(DEVICE);
    // The cancel request is kept until something checks for it. The first send uses it up and
    // fails, the second goes through, and throwIfCancelled then finds nothing pending until cancel
    // is called again.
    bench.servicePort()->cancel();
    EXPECT_THROW(bench.servicePort()->send(request, ServicePort::CONFIRM_TIMEOUT_MS), OperationCancelledException);
    EXPECT_NO_THROW(bench.servicePort()->send(request, ServicePort::CONFIRM_TIMEOUT_MS));
    EXPECT_NO_THROW(bench.servicePort()->throwIfCancelled(0));
    bench.servicePort()->cancel();
    EXPECT_THROW(bench.servicePort()->throwIfCancelled(0), OperationCancelledException);
}

TEST(ServicePortTest, cancelEventEndsAWaitAtTheNextReceivedPacket)
{
    ServiceTestBench bench(DIRECT);
    // The queue is set up before the frame is injected, so that the frame is there for
    // waitForResponse to receive.
    connector::ScopedQueueConnectorRxQueue queue(bench.servicePort()->getConnector());
    knx::PropertyValue_Response_Scaffold response;
    bench.servicePort()->cancel();
    // The received packet makes the wait look at the cancel request, so the call ends with the
    // cancellation and not with a result or a timeout.
    bench.port().inject(cemi::lData(cemi::L_DATA_IND, 0x1105, 0x11FF, false, test::answerApdu(0x3D6, {0, 11, 0x10, 0x01})));
    try
    {
        bench.servicePort()->waitForResponse(queue, response, 2000, DEVICE, 0);
        FAIL() << "expected OperationCancelledException";
    }
    catch (const OperationCancelledException& e)
    {
        EXPECT_EQ("Operation canceled", e.displayText());
        EXPECT_EQ(0x2003, e.code());
    }
}

class NegativeConfirmationTest : public ::testing::TestWithParam<test::ServiceRoute>
{
};

// A plain send fails on a negative confirmation, but a read keeps that failure back while an
// answer may still come. The port confirms negatively in both halves of this test; only the
// device's behaviour changes.
TEST_P(NegativeConfirmationTest, negativeConfirmationIsReportedOnlyWhenNoAnswerComes)
{
    ServiceTestBench bench(GetParam());
    bench.port().setAutoConfirm(false);
    bench.port().addRule(test::destinationIs(DEVICE),
        [](const Bytes& sent) { return std::vector<Bytes>{cemi::confirmationOf(sent, false)}; });
    auto parent = bench.parent(150);
    PropertyValueRead read(*parent);

    // An empty answer keeps the device silent, so the wait runs out and the negative confirmation
    // becomes the reported cause instead of a timeout.
    bench.device().setAnswer(test::apci::A_PROPERTY_VALUE_READ, [](const Bytes&) { return Bytes(); });
    EXPECT_THROW(read.read(DEVICE, 0, 11, 1, 1), NegativeConfirmException);

    // Now the device answers: object 0, property 11, then 0x10 0x01 for one element from index 1.
    // The four bytes after these are the data expected below.
    bench.device().setAnswer(test::apci::A_PROPERTY_VALUE_READ,
        [](const Bytes&) { return test::answerApdu(0x3D6, {0x00, 11, 0x10, 0x01, 0x00, 0x01, 0x02, 0x03}); });
    // A longer timeout gives the answer room to arrive, since this half must not fail for lack of
    // time.
    read.setProperty(keys::INPUT_TIMEOUT, 2000u);
    EXPECT_NO_THROW(read.read(DEVICE, 0, 11, 1, 1));
    EXPECT_EQ((std::vector<uint8_t>{0x00, 0x01, 0x02, 0x03}), PropertyValueRead_Out(read).getData());
}

INSTANTIATE_TEST_SUITE_P(Routes, NegativeConfirmationTest, ::testing::Values(DIRECT, KERNEL), test::routeName);

} // namespace
} // namespace services
} // namespace lumora
