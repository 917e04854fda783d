// Describing application frames as the bus monitor does: one frame object
// over the telegram's APDU bytes (a view, as the factory builds it), described
// into a property collection. The mix follows a typical installation's bus
// load: mostly group telegrams, some property and memory services of a
// configuration session.

#include "AllocationCounter.h"

#include "frame/knx/FunctionPropertyFrames.h"
#include "frame/knx/GroupValueFrames.h"
#include "frame/knx/MemoryFrames.h"
#include "frame/knx/PropertyValueFrames.h"
#include "frame/knx/RestartFrames.h"
#include "utility/PropertyCollection.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using lumora::frame::AbstractProtocolFrame;
using namespace lumora::frame::knx;

using Maker = std::unique_ptr<AbstractProtocolFrame> (*)(const uint8_t*, size_t, bool);

template <class Frame>
std::unique_ptr<AbstractProtocolFrame> make(const uint8_t* data, size_t size, bool attach)
{
    return std::make_unique<Frame>(data, size, attach);
}

struct Apdu
{
    Maker make;
    std::vector<uint8_t> bytes;
};

const std::vector<Apdu>& telegramMix()
{
    static const std::vector<Apdu> mix{
        {make<GroupValueWriteShort>, {0x00, 0x81}},
        {make<GroupValueWriteShort>, {0x00, 0x80}},
        {make<GroupValueWrite>, {0x00, 0x80, 0x0C, 0x1A}},
        {make<GroupValueWrite>, {0x00, 0x80, 0x42}},
        {make<GroupValueWrite>, {0x00, 0x80, 0x00, 0x00, 0x41, 0xC8}},
        {make<GroupValueResponse>, {0x00, 0x40, 0x07, 0xD0}},
        {make<GroupValueResponseShort>, {0x00, 0x41}},
        {make<GroupValueRead>, {0x00, 0x00}},
        {make<PropertyValueRead>, {0x03, 0xD5, 0x06, 0x9B, 0x10, 0x01}},
        {make<PropertyValueResponse>, {0x43, 0xD6, 0x00, 0x0C, 0x10, 0x01, 0x00, 0xFA}},
        {make<FunctionPropertyCommand>, {0x02, 0xC7, 0x06, 0x9B, 0x00, 0x01, 0x00, 0x00, 0x00}},
        {make<MemoryRead>, {0x42, 0x0C, 0x40, 0x00}},
        {make<MemoryResponse>, {0x46, 0x4C, 0x40, 0x00, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        {make<RestartType1>, {0x03, 0x81, 0x01, 0x00}},
    };
    return mix;
}

void report(benchmark::State& state, uint64_t allocations)
{
    const double apdus = static_cast<double>(state.iterations() * telegramMix().size());
    state.SetItemsProcessed(static_cast<int64_t>(apdus));
    state.counters["APDUs/s"] = benchmark::Counter(apdus, benchmark::Counter::kIsRate);
    state.counters["allocs/APDU"] = static_cast<double>(allocations) / apdus;
}

/// A fresh collection per telegram, as the bus-monitor model makes one.
void describeApduMixIntoFreshCollections(benchmark::State& state)
{
    const uint64_t before = lumora::bench::allocationCount();
    for (auto _ : state)
    {
        for (const Apdu& apdu : telegramMix())
        {
            auto frame = apdu.make(apdu.bytes.data(), apdu.bytes.size(), true);
            lumora::utility::PropertyCollection properties;
            frame->toProperties(properties);
            benchmark::DoNotOptimize(properties);
        }
    }
    report(state, lumora::bench::allocationCount() - before);
}
BENCHMARK(describeApduMixIntoFreshCollections);

/// One collection per class that already holds every key: what is left are
/// the values handed to the collection (and the frame object itself).
void describeApduMixReplacingValues(benchmark::State& state)
{
    std::vector<lumora::utility::PropertyCollection> collections(telegramMix().size());
    for (size_t i = 0; i < telegramMix().size(); ++i)
        telegramMix()[i].make(telegramMix()[i].bytes.data(), telegramMix()[i].bytes.size(), true)
            ->toProperties(collections[i]);
    const uint64_t before = lumora::bench::allocationCount();
    for (auto _ : state)
    {
        for (size_t i = 0; i < telegramMix().size(); ++i)
        {
            const Apdu& apdu = telegramMix()[i];
            auto frame = apdu.make(apdu.bytes.data(), apdu.bytes.size(), true);
            frame->toProperties(collections[i]);
        }
    }
    report(state, lumora::bench::allocationCount() - before);
}
BENCHMARK(describeApduMixReplacingValues);

} // namespace
