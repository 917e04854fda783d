#ifndef Mek_Access_AccessPortManager_INCLUDED
#define Mek_Access_AccessPortManager_INCLUDED

#include "core/MetaTypes.h"

#include "access/core/KnxPortHolder.h"

#include <boost/signals2/connection.hpp>

#include <QObject>

namespace mek {

/// The process-wide single-port manager: the SDK's port holder (the scan's
/// description lists and the port in use) with the holder's packets and
/// events as Qt signals. It always lives on the GUI thread, whichever
/// thread asks for it first, so that its terminated() reaches closePort()
/// through the GUI event loop.
class AccessPortManager : public QObject, public lumora::access::KnxPortHolder
{
    Q_OBJECT

public:
    /// The one manager, created on the first call (thread-safe), deleted at exit.
    static AccessPortManager* instance();
    ~AccessPortManager() override;

    /// The holder's description lists, for the scan (pool thread; the scan
    /// is the only writer while it runs).
    Descriptions& usbPorts() { return _usbPorts; }
    Descriptions& tunnelingPorts() { return _tunnelingPorts; }
    Descriptions& routingPorts() { return _routingPorts; }

signals:
    void opening();
    void opened();
    void opened(bool isOpen);
    void closing();
    void closed();
    void terminated();
    void packetIndication(PacketPtr packet, int direction);

public slots:
    /// The holder's releasePort.
    void closePort();

protected:
    AccessPortManager();
    void onPortEvent(unsigned long event);
    void onPacket(PacketPtr packet, int direction);

private:
    boost::signals2::scoped_connection _packetConnection;
    boost::signals2::scoped_connection _eventConnection;
};

} // namespace mek

#endif
