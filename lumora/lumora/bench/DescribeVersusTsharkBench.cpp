// Describing KNXnet/IP datagrams as the bus monitor does, against tshark on
// the same data in the same run.
//
// The data: a generated capture of 200,000 distinct datagrams of a busy
// tunnelling connection (TunnellingMix), written as a pcap file that tshark
// reads. Ours: describeFrame(..., PROTOCOL_KNXNETIP) of every datagram into a
// fresh collection, single-threaded, and the monitor's own road (an
// AccessPacket with its protocol set, toProperties). tshark's:
// `tshark -r capture -T fields` with 20 knxip/cemi fields, whose start-up is
// netted out by timing the same command on a one-datagram capture. Each time
// is the median of three rounds; the result is the ratio of the rates.
// Also reported: operator-new calls per datagram and the heap bytes that a
// kept description holds.
//
// Counters: ours_per_s, monitor_per_s, tshark_per_s, ratio (ours / tshark),
// monitor_ratio, allocations_per_datagram, kept_bytes_per_description.

#include "AllocationCounter.h"
#include "TunnellingMix.h"
#include "access/core/AccessPacket.h"
#include "frame/FrameDescriber.h"
#include "frame/ProtocolType.h"
#include "support/Tshark.h"
#include "utility/PropertyCollection.h"

#include <Poco/File.h>
#include <Poco/TemporaryFile.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>

namespace {

using Clock = std::chrono::steady_clock;
using lumora::bench::Datagram;

const std::size_t DATAGRAM_COUNT = 200000;
const int ROUNDS = 3;
const std::size_t KEPT_SAMPLE = 2000;

const std::vector<std::string> TSHARK_FIELDS = {"knxip.headerlength", "knxip.version", "knxip.service",
    "knxip.totallength", "knxip.struct.length", "knxip.channel", "knxip.seqctr", "knxip.status", "cemi.mc",
    "cemi.ft", "cemi.rep", "cemi.bt", "cemi.prio", "cemi.ack", "cemi.ce", "cemi.at", "cemi.hc", "cemi.sa",
    "cemi.da", "cemi.ac"};

double seconds(Clock::duration duration)
{
    return std::chrono::duration<double>(duration).count();
}

/// The median of ROUNDS runs of round, in seconds.
double medianSeconds(const std::function<void()>& round)
{
    std::vector<double> times;
    for (int i = 0; i < ROUNDS; ++i)
    {
        const Clock::time_point start = Clock::now();
        round();
        times.push_back(seconds(Clock::now() - start));
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void describeAll(const std::vector<Datagram>& datagrams)
{
    for (const Datagram& datagram : datagrams)
    {
        lumora::utility::PropertyCollection properties;
        try
        {
            lumora::frame::describeFrame(properties, datagram.data(), datagram.size(),
                lumora::frame::PROTOCOL_KNXNETIP);
        }
        catch (const std::exception&)
        {
            // the mix holds no malformed datagrams; a failure only ends this one
        }
        benchmark::DoNotOptimize(properties);
    }
}

void describePackets(std::vector<std::unique_ptr<lumora::access::AccessPacket>>& packets)
{
    for (auto& packet : packets)
    {
        lumora::utility::PropertyCollection properties;
        packet->toProperties(properties);
        benchmark::DoNotOptimize(properties);
    }
}

/// Runs `tshark -T fields` over the capture; returns the number of rows.
std::size_t runTshark(const std::string& capture)
{
    std::vector<std::string> args = {"-r", capture, "-T", "fields", "-E", "separator=/t"};
    for (const std::string& field : TSHARK_FIELDS)
    {
        args.push_back("-e");
        args.push_back(field);
    }
    int exitCode = 1;
    const std::string output = lumora::test::runProgram("tshark", args, exitCode);
    if (exitCode != 0)
        throw std::runtime_error("tshark failed with exit code " + std::to_string(exitCode));
    return static_cast<std::size_t>(std::count(output.begin(), output.end(), '\n'));
}

/// Heap bytes held per kept description of the first KEPT_SAMPLE datagrams.
double keptBytesPerDescription(const std::vector<Datagram>& datagrams)
{
    const std::size_t count = std::min(KEPT_SAMPLE, datagrams.size());
    std::vector<std::unique_ptr<lumora::utility::PropertyCollection>> kept;
    kept.reserve(count);
    const lumora::bench::LiveBytesTracking tracking;
    for (std::size_t i = 0; i < count; ++i)
    {
        kept.push_back(std::make_unique<lumora::utility::PropertyCollection>());
        lumora::frame::describeFrame(*kept.back(), datagrams[i].data(), datagrams[i].size(),
            lumora::frame::PROTOCOL_KNXNETIP);
    }
    return static_cast<double>(tracking.liveBytes()) / static_cast<double>(count);
}

void BM_DescribeVersusTshark(benchmark::State& state)
{
    if (!lumora::test::tsharkAvailable())
    {
        state.SkipWithError("tshark is not installed");
        return;
    }
    const std::vector<Datagram> datagrams = lumora::bench::tunnellingMix(DATAGRAM_COUNT);
    Poco::TemporaryFile capture;
    Poco::TemporaryFile single;
    lumora::test::writeUdpCapture(capture.path(), datagrams);
    lumora::test::writeUdpCapture(single.path(), {datagrams.front()});
    std::vector<std::unique_ptr<lumora::access::AccessPacket>> packets;
    packets.reserve(datagrams.size());
    for (const Datagram& datagram : datagrams)
    {
        packets.push_back(std::make_unique<lumora::access::AccessPacket>(datagram));
        packets.back()->setProtocol("KNXnet/IP");
    }

    for (auto _ : state)
    {
        const uint64_t allocationsBefore = lumora::bench::allocationCount();
        describeAll(datagrams);
        const uint64_t allocations = lumora::bench::allocationCount() - allocationsBefore;

        const double ours = medianSeconds([&] { describeAll(datagrams); });
        const double monitor = medianSeconds([&] { describePackets(packets); });
        std::size_t rows = 0;
        const double tsharkAll = medianSeconds([&] { rows = runTshark(capture.path()); });
        const double tsharkOne = medianSeconds([&] { runTshark(single.path()); });
        if (rows != datagrams.size())
        {
            state.SkipWithError("tshark did not decode every datagram");
            return;
        }
        const double count = static_cast<double>(datagrams.size());
        const double oursRate = count / ours;
        const double monitorRate = count / monitor;
        const double tsharkRate = count / std::max(tsharkAll - tsharkOne, 1e-9);
        state.counters["ours_per_s"] = oursRate;
        state.counters["monitor_per_s"] = monitorRate;
        state.counters["tshark_per_s"] = tsharkRate;
        state.counters["tshark_startup_s"] = tsharkOne;
        state.counters["ratio"] = oursRate / tsharkRate;
        state.counters["monitor_ratio"] = monitorRate / tsharkRate;
        state.counters["allocations_per_datagram"] = static_cast<double>(allocations) / count;
        state.counters["kept_bytes_per_description"] = keptBytesPerDescription(datagrams);
    }
}
// One iteration: the rounds and medians are inside.
BENCHMARK(BM_DescribeVersusTshark)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// Our describe loop alone over the same mix (no tshark), for profiling.
void BM_DescribeTunnellingMix(benchmark::State& state)
{
    static const std::vector<Datagram> datagrams = lumora::bench::tunnellingMix(DATAGRAM_COUNT);
    std::size_t next = 0;
    const uint64_t allocationsBefore = lumora::bench::allocationCount();
    for (auto _ : state)
    {
        const Datagram& datagram = datagrams[next];
        next = next + 1 == datagrams.size() ? 0 : next + 1;
        lumora::utility::PropertyCollection properties;
        lumora::frame::describeFrame(properties, datagram.data(), datagram.size(), lumora::frame::PROTOCOL_KNXNETIP);
        benchmark::DoNotOptimize(properties);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
    state.counters["allocations_per_datagram"] = static_cast<double>(lumora::bench::allocationCount()
        - allocationsBefore) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_DescribeTunnellingMix);

} // namespace
