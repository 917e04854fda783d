// Describing raw bytes of every protocol family as the access packets do
// (describeFrame with an unknown protocol name, so that the protocol is
// detected first), and the detection alone. Both report frames per second.

#include "frame/FrameDescriber.h"
#include "frame/ProtocolDetection.h"
#include "utility/PropertyCollection.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

Bytes usbStartReport()
{
    Bytes report(64, 0);
    report[0] = 0x01;
    report[1] = 0x13;
    report[2] = 0x13;
    return report;
}

// One frame per family, in detection order, and bytes of no family.
const std::vector<Bytes>& familyMix()
{
    static const std::vector<Bytes> mix{
        {0x29, 0x00, 0xBC, 0xE0, 0x11, 0x01, 0x0A, 0x01, 0x01, 0x00, 0x81},
        {0x06, 0x10, 0x04, 0x20, 0x00, 0x15, 0x04, 0x01, 0x00, 0x00, 0x29, 0x00, 0xBC, 0xE0, 0x11, 0x01, 0x0A,
            0x01, 0x01, 0x00, 0x81},
        usbStartReport(),
        {0x44, 0x76, 0x52, 0x63, 0x01, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00},
        {0x06, 0x20, 0xF0, 0x80, 0x00, 0x10, 0x04, 0x00, 0x00, 0x00, 0xF0, 0x01, 0x00, 0x00, 0x00, 0x00},
        {0xF0, 0xC1, 0x00, 0x01, 0x00, 0x01, 0x00, 0x01, 0x00, 0x01, 0x01},
        {0x68, 0x02, 0x02, 0x68, 0x53, 0xA1, 0xB2, 0x06, 0x16},
        {0x01, 0x02, 0x03},
    };
    return mix;
}

void BM_DetectProtocol(benchmark::State& state)
{
    const std::vector<Bytes>& mix = familyMix();
    std::size_t next = 0;
    for (auto _ : state)
    {
        const Bytes& bytes = mix[next];
        next = (next + 1) % mix.size();
        benchmark::DoNotOptimize(lumora::frame::detectProtocol(bytes.data(), bytes.size()));
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_DetectProtocol);

void BM_DescribeDetectedFrame(benchmark::State& state)
{
    const std::vector<Bytes>& mix = familyMix();
    std::size_t next = 0;
    for (auto _ : state)
    {
        const Bytes& bytes = mix[next];
        next = (next + 1) % mix.size();
        lumora::utility::PropertyCollection properties;
        lumora::frame::describeFrame(properties, bytes.data(), bytes.size(), std::string());
        benchmark::DoNotOptimize(properties);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_DescribeDetectedFrame);

} // namespace
