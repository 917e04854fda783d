/*
 * Exercises a ProtocolStack from outside: packets go in through send() or postPacket(), and the
 * checks look at what scripted layers, the caller or a receive queue get back. A layer reports a
 * problem by throwing or by calling setError() on the packet, and send() turns that into an
 * exception carrying a code and the layer's name. Layers are added before start(), and stop()
 * empties the stack, so a further start() needs new layers. The scripted actions share locals with
 * the test body, which relies on send() returning after the pass is over. The last tests check the
 * error texts and the exception hierarchy without a stack.
 */
#include "kernel/core/ProtocolStack.h"

#include "access/core/KnxPacket.h"
#include "connector/ScopedQueueConnectorRxQueue.h"
#include "connector/TagPacket.h"
#include "kernel/core/KernelException.h"
#include "kernel/core/LayerError.h"
#include "support/PrintedName.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace lumora {
namespace kernel {
namespace {

/// A layer whose send runs a scripted action; receive passes everything.
class ScriptedLayer : public ProtocolLayer
{
public:
    using Action = std::function<void(const ProtocolPacket::Ptr&)>;

    explicit ScriptedLayer(const std::string& name) :
        ProtocolLayer(name)
    {
    }

    void start() override { ++starts; }
    void stop() override { ++stops; }
    void send(const ProtocolPacket::Ptr& packet) override
    {
        // Counted before the action runs, so a send whose action throws is included in the count.
        ++sends;
        // Calling an empty std::function throws std::bad_function_call, which the stack would
        // report as a layer error; a layer without a script has to let the packet pass.
        if (onSend)
            onSend(packet);
    }
    void receive(const ProtocolPacket::Ptr&) override {}

    // The tests assign this before start(), so it never changes while a packet is on its way.
    Action onSend;
    int starts = 0;
    int stops = 0;
    int sends = 0;
};

// Builds a new packet on each call, so an error set on one packet cannot leak into the next send.
// The bytes are the same each time, so the buffers of two calls compare equal.
access::KnxPacket::Ptr telegram()
{
    return std::make_shared<access::KnxPacket>(connector::Packet::Bytes{0x11, 0x00, 0xBC, 0xE0, 0, 0, 0x09, 0x01, 1, 0, 0x81});
}

class ProtocolStackTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        bottom = std::make_shared<ScriptedLayer>("Bottom");
        top = std::make_shared<ScriptedLayer>("Top");
        // Layers are added from the bottom up: the last one added is the first to see a sent
        // packet.
        stack.addLayer(bottom);
        stack.addLayer(top);
    }

    // Runs after tests that have already stopped the stack too, so a repeated stop() must do no
    // harm. The locals captured by onSend are gone by now, so no send may still be running.
    void TearDown() override { stack.stop(); }

    ProtocolStack stack;
    // The fixture shares ownership of the layers, so their counters can still be read after stop()
    // has removed them from the stack.
    std::shared_ptr<ScriptedLayer> bottom;
    std::shared_ptr<ScriptedLayer> top;
};

TEST(ProtocolStackEmptyTest, startWithoutLayersThrowsNoLayersDefined)
{
    ProtocolStack stack;
    try
    {
        stack.start();
        // FAIL() records the failure and returns from the test, so the catch block below is
        // entered only by a real exception. The try block is used instead of EXPECT_THROW because
        // code and text are checked too.
        FAIL() << "start without layers succeeded";
    }
    catch (NoLayersDefinedException& e)
    {
        EXPECT_EQ(0x3007, e.code());
        EXPECT_EQ("No layers defined", e.displayText());
    }
    // A refused start must not leave the stack marked as started.
    EXPECT_FALSE(stack.isStarted());
}

TEST(ProtocolStackEmptyTest, addLayerRefusesNull)
{
    ProtocolStack stack;
    EXPECT_THROW(stack.addLayer(nullptr), Poco::NullPointerException);
}

TEST_F(ProtocolStackTest, packetOtherThanKnxPacketThrowsPacketException)
{
    stack.start();
    try
    {
        // A TagPacket can be handed to send() but is no KnxPacket. It is refused before the pass
        // begins, hence the zero sends of the top layer below.
        stack.send(std::make_shared<connector::TagPacket>("comment", 2));
        FAIL() << "a TagPacket was accepted";
    }
    catch (PacketException& e)
    {
        EXPECT_EQ(0x3008, e.code());
    }
    EXPECT_EQ(0, top->sends);
}

TEST_F(ProtocolStackTest, sendPassesLayersTopDownAndReportsSent)
{
    // Written by the layers and read here without a lock, which works because send() returns only
    // when both have run.
    std::vector<std::string> order;
    top->onSend = [&](const ProtocolPacket::Ptr&) { order.push_back("Top"); };
    bottom->onSend = [&](const ProtocolPacket::Ptr&) { order.push_back("Bottom"); };
    stack.start();
    EXPECT_EQ(1, bottom->starts);
    stack.send(telegram());
    EXPECT_EQ((std::vector<std::string>{"Top", "Bottom"}), order);
}

TEST_F(ProtocolStackTest, layerErrorIsThrownWithLayerAndErrorName)
{
    // The exception thrown in the layer does not reach the caller as it is: its code stays 0x3009,
    // while the message is rebuilt from the layer's name and the error text.
    top->onSend = [](const ProtocolPacket::Ptr&) { throw NoMoreConnectionsException(); };
    stack.start();
    try
    {
        stack.send(telegram());
        FAIL() << "the layer error was not reported";
    }
    catch (Poco::Exception& e)
    {
        EXPECT_EQ(0x3009, e.code());
        EXPECT_EQ("Layer: Top Error: No More Connections", e.message());
    }
    // An error ends the pass, so the layer below the failing one never sees the packet.
    EXPECT_EQ(0, bottom->sends);
}

TEST_F(ProtocolStackTest, ignoredPacketCountsAsSuccessAndGoesNoFurther)
{
    // LAYER_IGNORED ends the pass as other errors do, but it is the code that send() does not turn
    // into an exception.
    top->onSend = [&](const ProtocolPacket::Ptr& packet) { packet->setError(LAYER_IGNORED, top->getName()); };
    stack.start();
    EXPECT_NO_THROW(stack.send(telegram()));
    EXPECT_EQ(0, bottom->sends);
}

TEST_F(ProtocolStackTest, exceptionWithoutCodeStillFailsTheSend)
{
    // A Poco exception made without a code has code 0, which would look like success if it were
    // copied to the packet. The stack has to replace it by LAYER_PROTOCOL_ERROR, and the message
    // then has that code's text instead of "port gone".
    bottom->onSend = [](const ProtocolPacket::Ptr&) { throw Poco::IOException("port gone"); };
    stack.start();
    try
    {
        stack.send(telegram());
        FAIL() << "a failed send was reported as success";
    }
    catch (Poco::Exception& e)
    {
        EXPECT_EQ(LAYER_PROTOCOL_ERROR, e.code());
        EXPECT_EQ("Layer: Bottom Error: Protocol Error", e.message());
    }
}

TEST_F(ProtocolStackTest, nonPocoExceptionFailsTheSendAndTheEventThreadGoesOn)
{
    int calls = 0;
    // Throws on the first call only, so the second send shows whether dispatching still works.
    top->onSend = [&](const ProtocolPacket::Ptr&) {
        if (++calls == 1)
            throw std::runtime_error("not a Poco exception");
    };
    stack.start();
    try
    {
        stack.send(telegram());
        FAIL() << "a std::exception in a layer was reported as success";
    }
    catch (Poco::Exception& e)
    {
        EXPECT_EQ(LAYER_PROTOCOL_ERROR, e.code());
        // The stack itself is named here and not the layer "Top", unlike for Poco exceptions.
        EXPECT_NE(std::string::npos, e.message().find("ProtocolStack"));
    }
    // The event thread survived: the next send is dispatched and returns.
    EXPECT_NO_THROW(stack.send(telegram()));
    EXPECT_EQ(2, calls);
    EXPECT_TRUE(stack.isStarted());
}

TEST_F(ProtocolStackTest, sendWhileStoppedIsRefused)
{
    // Checked before the first start and again after a stop, since both states must refuse at once
    // instead of queueing a packet that nobody dispatches.
    EXPECT_THROW(stack.send(telegram()), KernelException);
    stack.start();
    stack.stop();
    EXPECT_THROW(stack.send(telegram()), KernelException);
}

TEST_F(ProtocolStackTest, stopReleasesSendersWhosePacketsWereNotDispatched)
{
    std::mutex mutex;
    std::condition_variable changed;
    bool inLayer = false;
    bool release = false;
    top->onSend = [&](const ProtocolPacket::Ptr&) {
        std::unique_lock<std::mutex> lock(mutex);
        // Only the first pass blocks; a later one that still gets to this layer returns at once.
        if (inLayer)
            return;
        inLayer = true;
        changed.notify_all();
        changed.wait(lock, [&] { return release; });
    };
    stack.start();
    // std::launch::async forces a thread of its own; with the default policy the send could be put
    // off until get() and never block the layer.
    auto first = std::async(std::launch::async, [&] { stack.send(telegram()); });
    {
        std::unique_lock<std::mutex> lock(mutex);
        // Waits until the first packet is inside the layer, so the second cannot overtake it.
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(5), [&] { return inLayer; }));
    }
    // Queued behind the blocked pass (or refused, when the stop came first).
    auto second = std::async(std::launch::async, [&] { stack.send(telegram()); });
    auto stopping = std::async(std::launch::async, [&] { stack.stop(); });
    // Pacing, not a synchronisation: most often the stop is under way when
    // the blocked pass ends; whatever the order, no sender may be left
    // waiting, and the checks below hold for every order.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    {
        std::lock_guard<std::mutex> lock(mutex);
        release = true;
    }
    changed.notify_all();
    ASSERT_EQ(std::future_status::ready, first.wait_for(std::chrono::seconds(10)));
    // A pass that had already begun is completed and reported as sent, even with a stop under way.
    EXPECT_NO_THROW(first.get());
    ASSERT_EQ(std::future_status::ready, second.wait_for(std::chrono::seconds(10)));
    // The second send may also succeed, if it is dispatched before the stop takes hold; otherwise
    // one of the two codes below is accepted.
    try
    {
        second.get();
    }
    catch (Poco::Exception& e)
    {
        EXPECT_TRUE(e.code() == LAYER_DISCONNECTED || e.code() == LAYER_PROTOCOL_ERROR) << e.displayText();
    }
    ASSERT_EQ(std::future_status::ready, stopping.wait_for(std::chrono::seconds(10)));
}

TEST_F(ProtocolStackTest, stopLeavesAnEmptyStackThatCanBeRebuilt)
{
    stack.start();
    stack.addConnection(0x1101);
    stack.stop();
    EXPECT_FALSE(stack.isStarted());
    EXPECT_FALSE(stack.hasConnection(0x1101));
    EXPECT_EQ(1, bottom->stops);
    EXPECT_EQ(1, top->stops);
    // The same exception as for a stack that never had layers: stop() has removed them, not just
    // paused them.
    EXPECT_THROW(stack.start(), NoLayersDefinedException);

    auto fresh = std::make_shared<ScriptedLayer>("Fresh");
    stack.addLayer(fresh);
    stack.start();
    stack.send(telegram());
    EXPECT_EQ(1, fresh->sends);
}

TEST_F(ProtocolStackTest, receivedPacketTravelsUpAndIsDelivered)
{
    stack.start();
    // Attached before the packet is posted, so the delivery cannot be missed.
    connector::ScopedQueueConnectorRxQueue queue(stack);
    auto packet = std::make_shared<ProtocolPacket>(ProtocolPacket::EVENT_TELEGRAM, 0, ProtocolPacket::DIRECTION_UP);
    packet->setKnxPacket(telegram());
    stack.postPacket(packet);
    // Zero means that the upward pass ended without an error.
    EXPECT_EQ(0, packet->waitDone());
    EXPECT_EQ(telegram()->getBuffer(), queue.receive(2000)->getBuffer());
}

// One row: the fallback counts only for a code without a text of its own. So 0x3000 with "x" still
// gives "Protocol Error", while 0x7001 gives its fallback, or "Unknown Kernel Error" when that is
// empty.
struct LayerErrorCase
{
    int code;
    const char* fallback;
    const char* text;
};

// Found by googletest through argument-dependent lookup; without it a row would be printed as raw
// bytes, pointer values included. The code appears in decimal, 0x3000 as 12288.
void PrintTo(const LayerErrorCase& row, std::ostream* out)
{
    *out << "error code " << row.code;
}

class LayerErrorTextTest : public ::testing::TestWithParam<LayerErrorCase>
{
};

TEST_P(LayerErrorTextTest, namesTheCode)
{
    EXPECT_EQ(GetParam().text, layerErrorText(GetParam().code, GetParam().fallback));
}

INSTANTIATE_TEST_SUITE_P(Codes, LayerErrorTextTest,
    ::testing::Values(LayerErrorCase{0x3000, "x", "Protocol Error"}, LayerErrorCase{0x3003, "", "Ignored"},
        LayerErrorCase{0x3005, "", "Rejected"}, LayerErrorCase{0x3009, "", "No More Connections"},
        LayerErrorCase{0x300B, "", "No confirm from device (T-Ack missing)"},
        LayerErrorCase{0x7001, "Index is out of bounds", "Index is out of bounds"},
        LayerErrorCase{0x7001, "", "Unknown Kernel Error"}),
    lumora::test::PrintedName());

TEST(KernelExceptionTest, hierarchyAndNames)
{
    NegativeConfirmException negative;
    EXPECT_EQ("No response from device (received negative L_Data.con)", negative.displayText());
    // The casts make sure that a handler for the general exception also catches the special one.
    EXPECT_NE(nullptr, dynamic_cast<NoResponseFromDeviceException*>(&negative));
    ConnectionFailedRejectedException rejected;
    EXPECT_EQ(0x300A, rejected.code());
    EXPECT_NE(nullptr, dynamic_cast<ConnectionFailedException*>(&rejected));
    EXPECT_EQ("Could not open transport layer connection.\nDevice rejected the connection.", rejected.displayText());
    // The same code as the "T-Ack missing" row above, and different from the 0x300A of a rejected
    // connection.
    EXPECT_EQ(0x300B, ConfirmTimeoutException().code());
}

} // namespace
} // namespace kernel
} // namespace lumora
