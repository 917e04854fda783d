#ifndef Lumora_Tests_Support_ConnectorProbe_INCLUDED
#define Lumora_Tests_Support_ConnectorProbe_INCLUDED

#include "connector/Connector.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace lumora {
namespace test {

/// Records a connector's events and received packets from its signals (on
/// the notification thread) for bounded checks on the test's thread.
class ConnectorProbe
{
public:
    explicit ConnectorProbe(connector::Connector& connector)
    {
        _eventConnection = connector.getEventSignal().connect([this](unsigned long event) {
            std::lock_guard<std::mutex> lock(_mutex);
            _events.push_back(event);
        });
        _packetConnection = connector.getPacketSignal().connect([this](connector::Packet::Ptr packet, int direction) {
            std::lock_guard<std::mutex> lock(_mutex);
            (direction == 0 ? _received : _sent).push_back(packet->getBuffer());
        });
    }
    ~ConnectorProbe()
    {
        _eventConnection.disconnect();
        _packetConnection.disconnect();
    }

    std::vector<unsigned long> events() const
    {
        std::lock_guard<std::mutex> lock(_mutex);
        return _events;
    }
    bool hasEvent(unsigned long event) const
    {
        std::lock_guard<std::mutex> lock(_mutex);
        return std::find(_events.begin(), _events.end(), event) != _events.end();
    }
    void clear()
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _events.clear();
        _received.clear();
        _sent.clear();
    }
    /// Received packets (direction 0), bytes only.
    std::vector<std::vector<uint8_t>> received() const
    {
        std::lock_guard<std::mutex> lock(_mutex);
        return _received;
    }
    std::vector<std::vector<uint8_t>> sent() const
    {
        std::lock_guard<std::mutex> lock(_mutex);
        return _sent;
    }
    /// Received packets whose first byte is the cEMI message code.
    std::size_t countReceived(uint8_t messageCode) const
    {
        std::lock_guard<std::mutex> lock(_mutex);
        return static_cast<std::size_t>(std::count_if(_received.begin(), _received.end(),
            [messageCode](const std::vector<uint8_t>& b) { return !b.empty() && b[0] == messageCode; }));
    }

private:
    mutable std::mutex _mutex;
    std::vector<unsigned long> _events;
    std::vector<std::vector<uint8_t>> _received;
    std::vector<std::vector<uint8_t>> _sent;
    boost::signals2::connection _eventConnection;
    boost::signals2::connection _packetConnection;
};

} // namespace test
} // namespace lumora

#endif
