// The decoder of the gateway's bus-monitor reports, on any telegram a KNX
// port receives. The first byte chooses the form of the rest: bit 0 set, the
// data of a manufacturer user message from the gateway (so that the report
// path is reached at once); clear, a whole cEMI telegram as received. Bit 1
// makes the decoder accept only the gateway's address, bit 2 hands it a
// packet that is no KNX packet.
//
// Foreign telegrams are dropped, packets that are no telegram are logged and
// dropped; any exception that leaves onPacket is a fault. Every report that
// is published carries the 14 message bytes and the packet's bytes.

#include "FuzzSupport.h"

#include "access/core/KnxPacket.h"
#include "connector/TagPacket.h"
#include "ravo2/BusMonitor.h"
#include "ravo2/BusMonitorConstants.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

LUMORA_FUZZ_QUIET_LOGGING

namespace {

using lumora::fuzz::Bytes;
using lumora::fuzz::failRoundTrip;

constexpr uint16_t GATEWAY = 0x1105;
constexpr uint16_t TOOL = 0x11FF;

// An L_Data.ind from the gateway to the tool with the manufacturer user
// message's APCI and the data behind it.
Bytes userMessage(const uint8_t* data, std::size_t size)
{
    const uint16_t apci = ravo2::BusMonitorConstants::APCI_USER_MESSAGE;
    Bytes telegram = {0x29, 0x00, 0xB0, 0x60, GATEWAY >> 8, GATEWAY & 0xFF, TOOL >> 8, TOOL & 0xFF,
        static_cast<uint8_t>(size + 1), static_cast<uint8_t>(apci >> 8), static_cast<uint8_t>(apci & 0xFF)};
    telegram.insert(telegram.end(), data, data + size);
    return telegram;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t selector = data[0];
    const Bytes bytes = (selector & 1) != 0 && size - 1 <= 250 ? userMessage(data + 1, size - 1)
                                                                 : Bytes(data + 1, data + size);
    std::shared_ptr<lumora::connector::Packet> packet;
    if ((selector & 4) != 0)
        packet = std::make_shared<lumora::connector::TagPacket>(std::string(bytes.begin(), bytes.end()), 0);
    else
        packet = std::make_shared<lumora::access::KnxPacket>(bytes);

    ravo2::BusMonitor monitor;
    monitor.setSourceAddress((selector & 2) != 0 ? GATEWAY : 0);
    int reports = 0;
    boost::signals2::scoped_connection connection =
        monitor.getReportSignal().connect([&](const lumora::utility::PropertyCollection& report) {
            ++reports;
            const Bytes message = report.getProperty("raw.Message").extract<Bytes>();
            if (message.size() != ravo2::BusMonitorConstants::REPORT_SIZE)
                failRoundTrip("a report without its 14 message bytes");
            if (report.getProperty("packet.buffer").extract<Bytes>() != packet->getBuffer())
                failRoundTrip("a report that does not carry the packet's bytes");
            report.getProperty("raw.MessageType").convert<int>();
        });
    monitor.onPacket(packet);
    if (reports > 1)
        failRoundTrip("more than one report from one telegram");
    return 0;
}
