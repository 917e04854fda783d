#include "access/core/KnxPacket.h"
#include "connector/ConnectorNotificationHandler.h"
#include "connector/QueueConnector.h"
#include "connector/ScopedQueueConnectorRxQueue.h"

#include <benchmark/benchmark.h>

namespace {

const std::vector<unsigned char> TELEGRAM{0x29, 0x00, 0xBC, 0xE0, 0x11, 0x01, 0x0A, 0x05, 0x01, 0x00, 0x81};

// What every received telegram costs before any layer looks at it: the
// packet with its three properties, then the connector's stamp.
void knxPacketMakeAndStamp(benchmark::State& state)
{
    lumora::connector::Connector connector;
    for (auto _ : state)
    {
        auto packet = std::make_shared<lumora::access::KnxPacket>(TELEGRAM);
        connector.stampPacket(packet);
        benchmark::DoNotOptimize(packet);
    }
}
BENCHMARK(knxPacketMakeAndStamp);

// One received packet through a queue connector: a scoped receive queue,
// stamping and a synchronous handler with one slot; the waiter reads it back.
void queueConnectorNotifyRx(benchmark::State& state)
{
    lumora::connector::QueueConnector connector;
    connector.setNotificationHandler(std::make_unique<lumora::connector::ConnectorNotificationHandler>(connector));
    std::size_t seen = 0;
    connector.getRxPacketSignal().connect([&seen](lumora::connector::Packet::Ptr) { ++seen; });
    lumora::connector::ScopedQueueConnectorRxQueue waiter(connector);
    auto packet = std::make_shared<lumora::access::KnxPacket>(TELEGRAM);
    for (auto _ : state)
    {
        connector.notifyRx(packet);
        benchmark::DoNotOptimize(waiter.receive(0));
    }
    benchmark::DoNotOptimize(seen);
}
BENCHMARK(queueConnectorNotifyRx);

} // namespace
