#ifndef Lumora_Tests_SignalRecorder_INCLUDED
#define Lumora_Tests_SignalRecorder_INCLUDED

#include "connector/Connector.h"

#include <boost/signals2/connection.hpp>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace lumora {
namespace test {

/// Records everything a connector's five signals raise, in order, from any
/// thread. The slots share the record, so the recorder may go while a
/// handler worker is still delivering. Every wait is bounded.
class SignalRecorder
{
public:
    struct Record;

    explicit SignalRecorder(connector::Connector& connector);
    ~SignalRecorder();

    std::vector<unsigned long> events() const;
    /// The packet signal: (packet, direction).
    std::vector<std::pair<connector::Packet::Ptr, int>> packets() const;
    std::vector<connector::Packet::Ptr> rxPackets() const;
    std::vector<connector::Packet::Ptr> txPackets() const;
    /// The notification signal: (now, was).
    std::vector<std::pair<int, int>> notifications() const;
    /// One line per emission, in order: "event 1", "packet 0", "rx", "tx",
    /// "notification 25 0".
    std::vector<std::string> trace() const;

    /// Waits up to timeoutMs until predicate (called under the record's
    /// lock) holds; returns whether it did.
    bool waitUntil(const std::function<bool(const SignalRecorder&)>& predicate, int timeoutMs) const;
    bool waitForEvent(unsigned long event, int timeoutMs) const;
    bool waitForEventCount(std::size_t count, int timeoutMs) const;

private:
    std::shared_ptr<Record> _record;
    std::vector<boost::signals2::scoped_connection> _connections;
};

} // namespace test
} // namespace lumora

#endif
