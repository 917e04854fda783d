#ifndef Ravo2_BusMonitor_INCLUDED
#define Ravo2_BusMonitor_INCLUDED

#include "connector/Connector.h"
#include "connector/SlotGuard.h"
#include "utility/PropertyCollection.h"

#include <boost/signals2/connection.hpp>
#include <boost/signals2/signal.hpp>

#include <atomic>
#include <cstdint>
#include <vector>

namespace ravo2 {

/// Decodes the gateway's bus-monitor reports and learn responses (see
/// BusMonitorConstants) from the packets a KNX port receives, into a fresh
/// property collection per report ("raw." keys with the numbers as
/// received, "decoded." keys with texts and derived values), published on
/// the report signal. Passive: it sends nothing.
///
/// Monitoring path: foreign telegrams (other APCI, length, manufacturer or
/// sender) are dropped silently; a packet that is no KNX packet or no cEMI
/// telegram is logged at error level on "lumora.rpc.ravo2.BusMonitor" and
/// dropped, and so is a Poco exception of a report slot.
///
/// Threads: onPacket and the report slots run on the thread that delivers
/// the port's received packets; attach, detach and setSourceAddress come
/// from the session's thread.
class BusMonitor
{
public:
    using ReportSignal = boost::signals2::signal<void(const lumora::utility::PropertyCollection&)>;

    BusMonitor();
    /// Disconnects from the port, after a running onPacket has returned.
    ~BusMonitor();
    BusMonitor(const BusMonitor&) = delete;
    BusMonitor& operator=(const BusMonitor&) = delete;

    /// Listens to port's received packets (a connection from before is
    /// dropped). The port must outlive the attachment (detach or destruction).
    void attach(lumora::connector::Connector& port);
    /// Stops listening.
    void detach();
    /// 0 accepts reports from any sender, any other address only its own.
    void setSourceAddress(uint16_t address);
    uint16_t getSourceAddress() const;

    ReportSignal& getReportSignal() { return _reportSignal; }

    /// Decodes one received packet (see the class comment).
    void onPacket(const lumora::connector::Packet::Ptr& packet);

    /// Decodes the 14 message bytes into report (the "raw." and "decoded."
    /// keys); the monitoring path's table-driven core.
    static void decodeMessage(const std::vector<uint8_t>& message, lumora::utility::PropertyCollection& report);

private:
    void decode(const lumora::connector::Packet::Ptr& packet);

    boost::signals2::scoped_connection _connection;
    std::atomic<uint16_t> _sourceAddress{0};
    ReportSignal _reportSignal;
    lumora::connector::SlotGuard _slotGuard;
};

} // namespace ravo2

#endif
