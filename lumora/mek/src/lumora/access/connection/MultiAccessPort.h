#ifndef Mek_Access_MultiAccessPort_INCLUDED
#define Mek_Access_MultiAccessPort_INCLUDED

#include "core/MetaTypes.h"

#include <boost/signals2/connection.hpp>

#include <QObject>

#include <functional>
#include <map>
#include <memory>
#include <mutex>

namespace mek {

/// A set of ports, chosen by id from the multi-port manager, whose packets
/// are merged into one stream: one packet callback, or, without one, the
/// packetIndication signal. Packets pass one at a time (on the ports'
/// delivery threads); the slots run on the GUI thread. The set does not
/// follow the manager's changes by itself.
class MultiAccessPort : public QObject
{
    Q_OBJECT

public:
    using PacketCallback = std::function<void(PacketPtr, int)>;

    MultiAccessPort();
    /// Disconnects every port.
    ~MultiAccessPort() override;

    /// Installs or replaces the callback (an empty one brings the signal back).
    void setPacketCallback(const PacketCallback& callback);
    /// The first open port by ascending id; empty, or Poco::Exception
    /// "Unable to find an open access port" when throwIfNone.
    ConnectorPtr getOpenAccessPort(bool throwIfNone) const;
    bool hasOpenAccessPort() const;
    const std::map<int, ConnectorPtr>& ports() const { return _ports; }

public slots:
    /// error("Invalid Access Port Index") for an id the manager does not know.
    void addAccessPort(int portId);
    /// error(display text of "Unable to find access port") for an id not in the set.
    void removeAccessPort(int portId);
    void clearAccessPorts();

signals:
    void packetIndication(PacketPtr packet, int direction);
    void error(QString error);

protected:
    virtual void onPacket(PacketPtr packet, int direction);

private:
    std::map<int, ConnectorPtr> _ports;
    std::map<int, std::unique_ptr<boost::signals2::scoped_connection>> _connections;
    PacketCallback _packetCallback;
    mutable std::mutex _mutex;
};

} // namespace mek

#endif
