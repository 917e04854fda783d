// Describing cEMI telegrams as the bus monitor does (cemiToProperties over a
// view of the received bytes), compared in the same run with tshark decoding
// a capture of the same telegrams (`tshark -T fields`). Both report
// telegrams per second (items_per_second).

#include "frame/Buffer.h"
#include "frame/knx/CemiFrame.h"
#include "support/Tshark.h"
#include "utility/PropertyCollection.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// A bus-monitor mix: mostly group telegrams, a configuration session's
// property, memory and transport telegrams, a few local management frames.
const std::vector<Bytes>& cemiMix()
{
    static const std::vector<Bytes> mix{
        {0x29, 0x00, 0xBC, 0xE0, 0x11, 0x01, 0x0A, 0x01, 0x01, 0x00, 0x81},
        {0x29, 0x00, 0xBC, 0xE0, 0x11, 0x02, 0x0A, 0x02, 0x03, 0x00, 0x80, 0x0C, 0x1A},
        {0x29, 0x00, 0xBC, 0xE0, 0x11, 0x03, 0x0A, 0x03, 0x05, 0x00, 0x80, 0x00, 0x00, 0x41, 0xC8},
        {0x29, 0x00, 0xBC, 0xE0, 0x11, 0x04, 0x0A, 0x04, 0x01, 0x00, 0x00},
        {0x29, 0x00, 0xBC, 0xE0, 0x11, 0x05, 0x0A, 0x04, 0x03, 0x00, 0x40, 0x07, 0xD0},
        {0x2E, 0x00, 0xBC, 0xE0, 0x11, 0xFF, 0x0A, 0x01, 0x01, 0x00, 0x80},
        {0x29, 0x03, 0x03, 0x01, 0x00, 0xBC, 0xE0, 0x11, 0x01, 0x0A, 0x01, 0x01, 0x00, 0x81},
        {0x11, 0x00, 0xBC, 0x60, 0x00, 0x00, 0x11, 0x05, 0x05, 0x03, 0xD5, 0x06, 0x9B, 0x10, 0x01},
        {0x29, 0x00, 0xBC, 0x60, 0x11, 0x05, 0x11, 0xFF, 0x07, 0x43, 0xD6, 0x00, 0x0C, 0x10, 0x01, 0x00, 0xFA},
        {0x11, 0x00, 0xB0, 0x60, 0x00, 0x00, 0x11, 0x05, 0x00, 0x80},
        {0x29, 0x00, 0xB0, 0x60, 0x11, 0x05, 0x11, 0xFF, 0x00, 0xC2},
        {0x11, 0x00, 0xBC, 0x60, 0x00, 0x00, 0x11, 0x05, 0x03, 0x42, 0x04, 0x01, 0x04},
        {0x2B, 0x00, 0xBC, 0x11, 0x01, 0x09, 0x01, 0xE1, 0x00, 0x81, 0x5A},
        {0x2B, 0x00, 0xCC},
        {0xFC, 0x00, 0x00, 0x01, 0x01, 0x10, 0x01},
        {0xFB, 0x00, 0x00, 0x01, 0x38, 0x10, 0x01, 0x07, 0xB0},
    };
    return mix;
}

void BM_CemiToProperties(benchmark::State& state)
{
    const std::vector<Bytes>& mix = cemiMix();
    std::size_t next = 0;
    for (auto _ : state)
    {
        const Bytes& cemi = mix[next];
        next = (next + 1) % mix.size();
        lumora::utility::PropertyCollection properties;
        lumora::frame::knx::cemiToProperties(
            properties, lumora::frame::Buffer(cemi.data(), static_cast<uint32_t>(cemi.size()), true));
        benchmark::DoNotOptimize(properties);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_CemiToProperties);

void BM_TsharkCemiFields(benchmark::State& state)
{
    if (!lumora::test::tsharkAvailable())
    {
        state.SkipWithError("tshark is not installed");
        return;
    }
    const std::vector<Bytes>& mix = cemiMix();
    const std::size_t count = static_cast<std::size_t>(state.range(0));
    lumora::test::Datagrams datagrams;
    datagrams.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        datagrams.push_back(lumora::test::wrapCemiInTunnellingRequest(mix[i % mix.size()]));
    const std::vector<std::string> fields = {"cemi.mc", "cemi.sa", "cemi.da", "cemi.prio", "cemi.hc", "cemi.tpt",
        "cemi.ac"};
    for (auto _ : state)
    {
        const lumora::test::FieldRows rows = lumora::test::tsharkFields(datagrams, fields);
        if (rows.size() != count)
            state.SkipWithError("tshark did not decode every telegram");
        benchmark::DoNotOptimize(rows);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * count));
}
// One tshark run over 20000 telegrams: its start-up is part of the cost.
BENCHMARK(BM_TsharkCemiFields)->Arg(20000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
