/*
 * Holds one telegram or timer event with its error state and lets a sender wait for its
 * completion. The event thread sets any error before it calls signalDone, and the sender reads the
 * code after waitDone returns.
 */
#include "kernel/core/ProtocolPacket.h"

namespace lumora {
namespace kernel {

ProtocolPacket::ProtocolPacket(int eventType, int connectionAddress, int direction) :
    _eventType(eventType),
    _connectionAddress(connectionAddress),
    _direction(direction)
{
}

ProtocolPacket::~ProtocolPacket() = default;

access::KnxPacket::Ptr ProtocolPacket::getKnxPacket() const
{
    if (!_knxPacket)
        throw Poco::NullPointerException("knxPacket_");
    return _knxPacket;
}

void ProtocolPacket::setKnxPacket(const access::KnxPacket::Ptr& knxPacket)
{
    _knxPacket = knxPacket;
}

connector::Packet::Bytes& ProtocolPacket::getKnxPacketBytes() const
{
    // The reference stays valid only as long as the KNX packet lives.
    return getKnxPacket()->getBuffer();
}

void ProtocolPacket::setError(int code, const std::string& layerName)
{
    setError(code, std::string(), layerName);
}

void ProtocolPacket::setError(int code, const std::string& text, const std::string& layerName)
{
    // Overwrites an earlier error, so a caller that wants to keep the first one must check isOk
    // before.
    _errorCode = code;
    _errorText = text;
    _layerName = layerName;
}

void ProtocolPacket::signalDone()
{
    try
    {
        _done.set();
    }
    catch (Poco::Exception&)
    {
        throw Poco::SystemException("cannot signal event");
    }
}

int ProtocolPacket::waitDone()
{
    // The event resets itself, so one signal releases one wait; a signal given before the wait is
    // not lost.
    _done.wait();
    return _errorCode;
}

} // namespace kernel
} // namespace lumora
