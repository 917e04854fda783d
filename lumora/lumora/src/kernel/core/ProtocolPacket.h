#ifndef Lumora_Kernel_ProtocolPacket_INCLUDED
#define Lumora_Kernel_ProtocolPacket_INCLUDED

#include "access/core/KnxPacket.h"
#include "connector/Packet.h"

#include <Poco/Event.h>

#include <memory>
#include <string>

namespace lumora {
namespace kernel {

/// The envelope in which one KNX telegram (or a transport-layer timer event)
/// travels through the kernel's layers: direction, the transport connection
/// it belongs to, the error state that ends its travel, and the completion
/// event on which a sender waits.
///
/// Threads: the sender builds the packet and waits on waitDone; the event
/// thread (the only one that runs the layers) sets the error and signals
/// done. The done event orders the two, so the fields need no lock.
class ProtocolPacket : public connector::Packet
{
public:
    using Ptr = std::shared_ptr<ProtocolPacket>;

    enum EventType
    {
        EVENT_TELEGRAM = 0,
        EVENT_TIMER = 1
    };

    enum Direction
    {
        DIRECTION_UP = 0,   ///< received
        DIRECTION_DOWN = 1  ///< being sent
    };

    /// No KNX packet, healthy, done not set.
    ProtocolPacket(int eventType, int connectionAddress, int direction);
    ~ProtocolPacket() override;

    /// The telegram; Poco::NullPointerException "knxPacket_" when none is set.
    access::KnxPacket::Ptr getKnxPacket() const;
    void setKnxPacket(const access::KnxPacket::Ptr& knxPacket);
    /// The telegram's bytes (a reference into the KNX packet); same check.
    Bytes& getKnxPacketBytes() const;

    int getEventType() const { return _eventType; }
    int getConnectionAddress() const { return _connectionAddress; }
    void setConnectionAddress(int address) { _connectionAddress = address; }
    int getDirection() const { return _direction; }
    void setDirection(int direction) { _direction = direction; }

    /// True while the error code is 0. A packet that is not ok reaches no
    /// further layer and is neither delivered nor reported as sent.
    bool isOk() const { return _errorCode == 0; }
    int getErrorCode() const { return _errorCode; }
    /// Error code, empty text, the layer's name.
    void setError(int code, const std::string& layerName);
    void setError(int code, const std::string& text, const std::string& layerName);
    const std::string& getErrorText() const { return _errorText; }
    const std::string& getLayerName() const { return _layerName; }

    /// Sets done; Poco::SystemException "cannot signal event" on failure.
    void signalDone();
    /// Waits without time limit for done, then returns the error code.
    int waitDone();

private:
    access::KnxPacket::Ptr _knxPacket;
    const int _eventType;
    int _connectionAddress;
    int _direction;
    int _errorCode{0};
    std::string _errorText;
    std::string _layerName;
    Poco::Event _done{Poco::Event::EVENT_AUTORESET};
};

} // namespace kernel
} // namespace lumora

#endif
