#ifndef Lumora_Tests_Support_ConnectorProbe_INCLUDED
#define Lumora_Tests_Support_ConnectorProbe_INCLUDED

#include "connector/Connector.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

namespace lumora {
namespace test {

/// Records a connector's events and received packets from its signals (on
/// the notification thread) for bounded checks on the test's thread.
///
/// The slots share the record with the probe: disconnecting does not wait for
/// a delivery already under way, so a probe that goes before its still open
/// connector must not take the record (and its mutex) with it.
class ConnectorProbe
{
public:
    explicit ConnectorProbe(connector::Connector& connector) :
        _record(std::make_shared<Record>())
    {
        std::shared_ptr<Record> record = _record;
        _eventConnection = connector.getEventSignal().connect([record](unsigned long event) {
            std::lock_guard<std::mutex> lock(record->mutex);
            record->events.push_back(event);
        });
        _packetConnection = connector.getPacketSignal().connect([record](connector::Packet::Ptr packet, int direction) {
            std::lock_guard<std::mutex> lock(record->mutex);
            (direction == 0 ? record->received : record->sent).push_back(packet->getBuffer());
        });
    }
    ~ConnectorProbe()
    {
        _eventConnection.disconnect();
        _packetConnection.disconnect();
    }
    ConnectorProbe(const ConnectorProbe&) = delete;
    ConnectorProbe& operator=(const ConnectorProbe&) = delete;

    std::vector<unsigned long> events() const
    {
        std::lock_guard<std::mutex> lock(_record->mutex);
        return _record->events;
    }
    bool hasEvent(unsigned long event) const
    {
        std::lock_guard<std::mutex> lock(_record->mutex);
        return std::find(_record->events.begin(), _record->events.end(), event) != _record->events.end();
    }
    void clear()
    {
        std::lock_guard<std::mutex> lock(_record->mutex);
        _record->events.clear();
        _record->received.clear();
        _record->sent.clear();
    }
    /// Received packets (direction 0), bytes only.
    std::vector<std::vector<uint8_t>> received() const
    {
        std::lock_guard<std::mutex> lock(_record->mutex);
        return _record->received;
    }
    std::vector<std::vector<uint8_t>> sent() const
    {
        std::lock_guard<std::mutex> lock(_record->mutex);
        return _record->sent;
    }
    /// Received packets whose first byte is the cEMI message code.
    std::size_t countReceived(uint8_t messageCode) const
    {
        std::lock_guard<std::mutex> lock(_record->mutex);
        return static_cast<std::size_t>(std::count_if(_record->received.begin(), _record->received.end(),
            [messageCode](const std::vector<uint8_t>& b) { return !b.empty() && b[0] == messageCode; }));
    }

private:
    struct Record
    {
        std::mutex mutex;
        std::vector<unsigned long> events;
        std::vector<std::vector<uint8_t>> received;
        std::vector<std::vector<uint8_t>> sent;
    };

    std::shared_ptr<Record> _record;
    boost::signals2::connection _eventConnection;
    boost::signals2::connection _packetConnection;
};

} // namespace test
} // namespace lumora

#endif
