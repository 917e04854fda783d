/*
 * Couples a test port to a live tunnel in both directions: a rule on the port passes its
 * L_Data.req frames to the tunnel, and a signal slot injects the tunnel's packets into the port.
 * The constructor opens the tunnel before wiring them, because the port's address comes from the
 * connection; the destructor unhooks both before it closes the tunnel.
 */
#include "support/TunnelledTestPort.h"

#include "access/core/KnxPacket.h"
#include "access/ip/tunneling/TunnelingConnector.h"
#include "connector/SdkKeys.h"

#include <Poco/Exception.h>

namespace ravo2 {
namespace test {

namespace cemi = lumora::test::cemi;

TunnelledTestPort::TunnelledTestPort(const std::string& server, uint16_t port)
    : _tunnel(std::make_shared<lumora::access::TunnelingConnector>()),
      _port(std::make_shared<lumora::test::TestKnxPort>())
{
    _tunnel->storeConnectionParameters(server, server, port, 1, false);
    _tunnel->open();
    _address = _tunnel->getTunnelIndividualAddress();
    _port->setProperty(lumora::keys::KNX_INDIVIDUAL_ADDRESS, static_cast<unsigned>(_address));
    _port->setAutoConfirm(false);
    // Holders of portPtr() can outlive this object, so the rule keeps no ownership; once the
    // tunnel is gone, a frame is dropped.
    std::weak_ptr<lumora::access::TunnelingConnector> tunnel = _tunnel;
    _port->addRule([](const Bytes& frame) { return cemi::messageCode(frame) == cemi::L_DATA_REQ; },
        [tunnel](const Bytes& frame) {
            if (auto open = tunnel.lock())
                open->send(std::make_shared<lumora::access::KnxPacket>(frame));
            // No reply from the rule: confirmations arrive through the tunnel.
            return std::vector<Bytes>();
        });
    lumora::test::TestKnxPort* target = _port.get();
    _received = _slotGuard.connect(_tunnel->getRxPacketSignal(), [target](const lumora::connector::Packet::Ptr& packet) {
        if (std::dynamic_pointer_cast<lumora::access::KnxPacket>(packet))
            target->inject(packet->getBuffer());
    });
}

TunnelledTestPort::~TunnelledTestPort()
{
    _slotGuard.close();
    _received.disconnect();
    _port->clearRules();
    try
    {
        _tunnel->close();
    }
    catch (const Poco::Exception&)
    {
        // The server may be gone already; the connection ends either way.
    }
}

} // namespace test
} // namespace ravo2
