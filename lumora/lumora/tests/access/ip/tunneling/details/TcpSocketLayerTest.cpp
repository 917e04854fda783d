// Cutting the TCP byte stream into KNXnet/IP frames, the bound of a send, and
// what a send that ran into that bound does to an exchange and to the stream.

#include "access/core/AccessException.h"
#include "access/ip/tunneling/TunnelingConnector.h"
#include "access/ip/tunneling/details/KnxNetIpTransportLayer.h"
#include "access/ip/tunneling/details/TcpSocketLayer.h"
#include "knxnetip-formats/KnxNetIpFrames.h"

#include "support/Eventually.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <Poco/Logger.h>
#include <Poco/Net/NetException.h>
#include <Poco/Net/ServerSocket.h>
#include <Poco/Net/StreamSocket.h>

#include <atomic>
#include <string>
#include <thread>

using lumora::access::TcpSocketLayer;
using Bytes = std::vector<uint8_t>;

namespace {

const Bytes ACK = {0x06, 0x10, 0x04, 0x21, 0x00, 0x0A, 0x04, 0x01, 0x00, 0x00};
const Bytes STATE = {0x06, 0x10, 0x02, 0x08, 0x00, 0x08, 0x01, 0x00};

struct FramingCase
{
    const char* name;
    std::vector<Bytes> reads;
    /// Frames delivered after each read.
    std::vector<std::vector<Bytes>> frames;
};

void PrintTo(const FramingCase& c, std::ostream* os)
{
    *os << c.name;
}

Bytes join(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const auto& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

class TcpFramingTest : public ::testing::TestWithParam<FramingCase>
{
};

TEST_P(TcpFramingTest, deliversWholeFramesInOrder)
{
    TcpSocketLayer layer(nullptr, "127.0.0.1", "127.0.0.1", 3671, 2000);
    for (size_t i = 0; i < GetParam().reads.size(); ++i)
    {
        std::vector<lumora::connector::Packet::Ptr> packets;
        layer.frame(GetParam().reads[i].data(), GetParam().reads[i].size(), packets);
        std::vector<Bytes> frames;
        for (const auto& p : packets)
            frames.push_back(p->getBuffer());
        EXPECT_EQ(GetParam().frames[i], frames) << "after read " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Streams, TcpFramingTest,
    ::testing::Values(FramingCase{"twoFramesInOneRead", {join({ACK, STATE})}, {{ACK, STATE}}},
        FramingCase{"frameSplitOverTwoReads", {Bytes(ACK.begin(), ACK.begin() + 7), Bytes(ACK.begin() + 7, ACK.end())},
            {{}, {ACK}}},
        FramingCase{"headerSplitOverTwoReads", {Bytes(ACK.begin(), ACK.begin() + 3), Bytes(ACK.begin() + 3, ACK.end())},
            {{}, {ACK}}},
        FramingCase{"garbageBeforeAFrameIsSkipped", {join({{0xFF, 0x06, 0x00}, ACK})}, {{ACK}}},
        FramingCase{"trailingPartialHeaderWaits", {join({ACK, {0x06, 0x10, 0x02}}), {0x08, 0x00, 0x08, 0x01, 0x00}},
            {{ACK}, {STATE}}},
        FramingCase{"wrongVersionIsGarbage", {join({{0x06, 0x20, 0x02, 0x08, 0x00, 0x08}, STATE})},
            {{STATE}}}),
    [](const ::testing::TestParamInfo<FramingCase>& info) { return std::string(info.param.name); });

// A total length below the header would make the framing find the same
// header for ever; it is a framing error instead.
TEST(TcpFramingErrorTest, totalLengthBelowSixIsAFramingError)
{
    TcpSocketLayer layer(nullptr, "127.0.0.1", "127.0.0.1", 3671, 2000);
    std::vector<lumora::connector::Packet::Ptr> packets;
    const Bytes bad = {0x06, 0x10, 0x04, 0x21, 0x00, 0x03, 0x04, 0x01, 0x00, 0x00};
    EXPECT_THROW(layer.frame(bad.data(), bad.size(), packets), Poco::Net::NetException);
    EXPECT_TRUE(packets.empty());
}

/// Runs a thread until it is done, within a bound. A server that reads
/// nothing holds a send that has no bound of its own for good: then the
/// server starts reading, so that the thread ends and can be joined.
bool finishesWithoutReading(std::thread& thread, const std::atomic<bool>& done, Poco::Net::StreamSocket& server)
{
    const bool finished = lumora::test::eventually([&] { return done.load(); }, 20000);
    if (!finished)
    {
        server.setReceiveTimeout(Poco::Timespan(0, 100000));
        uint8_t buffer[65536];
        while (!done)
        {
            try
            {
                server.receiveBytes(buffer, sizeof(buffer));
            }
            catch (const Poco::TimeoutException&)
            {
            }
        }
    }
    thread.join();
    return finished;
}

/// A server socket on loopback with a small receive buffer; the tests
/// accept on it and then read nothing, so the stream fills up.
Poco::Net::ServerSocket listenerThatReadsNothing()
{
    Poco::Net::ServerSocket listener;
    listener.bind(Poco::Net::SocketAddress("127.0.0.1", 0), true);
    listener.setReceiveBufferSize(4096);
    listener.listen(1);
    return listener;
}

// A server that accepts and then reads nothing: its receive buffer (made
// small here) and our send buffer fill up. The send that finds no room must
// give up, not hold the send mutex for good, and a close behind a waiting
// send must return.
TEST(TcpSocketLayerSendTest, sendToAServerThatReadsNothingIsBoundedAndCloseReturns)
{
    Poco::Net::ServerSocket listener = listenerThatReadsNothing();
    auto connector = std::make_shared<lumora::access::TunnelingConnector>();
    TcpSocketLayer layer(connector.get(), "127.0.0.1", "127.0.0.1", listener.address().port(), 2000);
    layer.open();
    Poco::Net::StreamSocket server = listener.acceptConnection();
    const Bytes chunk(64 * 1024, 0x55);

    std::atomic<bool> filled{false};
    std::string failure = "every send went out";
    std::thread filler([&] {
        try
        {
            for (int i = 0; i < 1000; ++i)
                layer.send(chunk);
        }
        catch (const Poco::TimeoutException&)
        {
            failure = "timed out";
        }
        catch (const Poco::Exception& e)
        {
            failure = e.displayText();
        }
        filled = true;
    });
    EXPECT_TRUE(finishesWithoutReading(filler, filled, server)) << "a send without room never returned";
    EXPECT_EQ("timed out", failure);

    std::atomic<bool> sent{false};
    std::thread sender([&] {
        try
        {
            layer.send(chunk);
        }
        catch (const Poco::Exception&)
        {
        }
        sent = true;
    });
    std::atomic<bool> closed{false};
    std::thread closer([&] {
        layer.close();
        closed = true;
    });
    EXPECT_TRUE(finishesWithoutReading(closer, closed, server)) << "close waited behind a send for good";
    EXPECT_TRUE(finishesWithoutReading(sender, sent, server));
}

/// A frame of total length size: a valid KNXnet/IP header, then filler.
Bytes bigFrame(std::size_t size)
{
    Bytes frame(size, 0x55);
    const Bytes header = {0x06, 0x10, 0x02, 0x07, static_cast<uint8_t>(size >> 8), static_cast<uint8_t>(size & 0xFF)};
    std::copy(header.begin(), header.end(), frame.begin());
    return frame;
}

// Exchanges with a server that accepted and then reads nothing, until the
// stream is full and a send runs into its time-out. That send left part of
// its frame in the stream: no answer can come to it, and a repetition would
// be written behind the part. The exchange passes the time-out on at once
// instead of counting it as a missing answer and sending the request again.
TEST(TcpTransportLayerSendTimeoutTest, aSendTimeOutInAnExchangeIsPassedOnAtOnce)
{
    Poco::Net::ServerSocket listener = listenerThatReadsNothing();
    lumora::test::LogCapture socketLog("lumora.access.KnxNetIpSocketLayer");
    lumora::test::LogCapture transportLog("lumora.access.KnxNetIpTransportLayer");
    // The failures are what counts: a hex dump of every 60 kB frame sent
    // would only slow the filling of the stream down (a sanitizer build
    // most), until the bound below has the server read.
    Poco::Logger::get("lumora.access.KnxNetIpSocketLayer").setLevel(Poco::Message::PRIO_INFORMATION);
    auto connector = std::make_shared<lumora::access::TunnelingConnector>();
    auto socket = std::make_shared<TcpSocketLayer>(connector.get(), "127.0.0.1", "127.0.0.1",
        listener.address().port(), 2000);
    auto transport = std::make_shared<lumora::access::TcpTransportLayer>(connector.get());
    lumora::access::KnxNetIpLayer::link(socket, transport);
    socket->open();
    Poco::Net::StreamSocket server = listener.acceptConnection();

    const Bytes request = bigFrame(60000);
    std::string ending = "no exchange failed but for a missing answer";
    std::atomic<bool> done{false};
    std::thread exchanges([&] {
        // Bounded: far more bytes than any stream holds, and the loop ends at
        // the first send that fails.
        for (int i = 0; i < 1000 && socketLog.count("Error in send") == 0; ++i)
        {
            try
            {
                lumora::knx::ConnectionStateResponseFrame response;
                transport->sendAndWait(lumora::access::KnxNetIpTransportLayer::CONNECTIONSTATE, request, response, 1, 2);
                ending = "an answer came";
            }
            catch (const lumora::access::NoResponseLocalDeviceException& e)
            {
                ending = e.displayText();
            }
            catch (const Poco::TimeoutException& e)
            {
                ending = "the send timed out: " + e.message();
            }
            catch (const Poco::Exception& e)
            {
                ending = e.displayText();
            }
        }
        done = true;
    });
    ASSERT_TRUE(finishesWithoutReading(exchanges, done, server)) << "the exchanges never ended";
    EXPECT_EQ("the send timed out: The KNXnet/IP server took no data for 2000 ms", ending);
    EXPECT_EQ(1u, socketLog.count("Error in send")) << "the request was sent again behind the part of a frame";
    EXPECT_EQ(1u, transportLog.count("Error in sendAndWait: Timeout: The KNXnet/IP server took no data"))
        << ::testing::PrintToString(transportLog.texts());
}

} // namespace
