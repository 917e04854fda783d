// Cutting the TCP byte stream into KNXnet/IP frames.

#include "access/ip/tunneling/details/TcpSocketLayer.h"

#include <gtest/gtest.h>

#include <Poco/Net/NetException.h>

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

} // namespace
