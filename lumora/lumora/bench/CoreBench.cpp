/*
 * Times small operations of PropertyCollection and Buffer: setting values, merging a nested
 * collection, reading bytes and taking a part of a buffer. Inputs are built before the timed loop,
 * and DoNotOptimize keeps the compiler from discarding results that nothing else reads.
 */
#include "frame/Buffer.h"
#include "utility/PropertyCollection.h"

#include <benchmark/benchmark.h>

namespace {

void propertyCollectionSet(benchmark::State& state)
{
    // Shared by the iterations, so only the first one meets an empty collection; the later ones
    // set keys that already exist.
    lumora::utility::PropertyCollection properties;
    for (auto _ : state)
    {
        properties.setProperty("frame.size", 12u);
        properties.setProperty("destination_address", static_cast<unsigned short>(0x0A05));
        benchmark::DoNotOptimize(properties);
    }
    // Items are properties, not iterations: 1000 iterations count as 2000.
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(propertyCollectionSet);

void propertyCollectionMerge(benchmark::State& state)
{
    lumora::utility::PropertyCollection nested;
    for (int i = 0; i < 12; ++i)
        nested.setProperty("field_" + std::to_string(i), static_cast<unsigned int>(i));
    for (auto _ : state)
    {
        // A new target each time lets every merge of the 12 fields start empty; its construction
        // and destruction are timed too.
        lumora::utility::PropertyCollection target;
        target.mergeFiltered("", "apdu", nested, false);
        benchmark::DoNotOptimize(target);
    }
}
BENCHMARK(propertyCollectionMerge);

void bufferGetByteOnView(benchmark::State& state)
{
    std::vector<uint8_t> bytes(64, 0x5A);
    lumora::frame::Buffer view(bytes.data(), static_cast<uint32_t>(bytes.size()), true);
    for (auto _ : state)
    {
        unsigned sum = 0;
        for (uint32_t i = 0; i < view.size(); ++i)
            sum += view.getByte(i);
        benchmark::DoNotOptimize(sum);
    }
    // The 64 must match the length of bytes, or the reported throughput is off.
    state.SetBytesProcessed(state.iterations() * 64);
}
BENCHMARK(bufferGetByteOnView);

void bufferViewOfRegion(benchmark::State& state)
{
    std::vector<uint8_t> bytes(64, 0x5A);
    lumora::frame::Buffer frame(bytes.data(), 64, true);
    for (auto _ : state)
    {
        lumora::frame::Buffer view = frame.getBuffer(10, 20);
        benchmark::DoNotOptimize(view.getData());
    }
}
BENCHMARK(bufferViewOfRegion);

} // namespace
