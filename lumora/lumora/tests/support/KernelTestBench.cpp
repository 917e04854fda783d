/*
 * Builds a kernel on a test port and gives tests both of its ends. Frames go in through sendRaw,
 * what the kernel sends downward is read from the port's record, and what it passes upward gathers
 * in a receive queue. The static builders make the telegrams for either direction. Both kinds of
 * wait take a Matcher over the whole frame, so one matcher serves the port's record and the queue
 * alike.
 */
#include "support/KernelTestBench.h"

#include "support/ApciCodes.h"
#include "support/Eventually.h"
#include "utility/ReceivePacketIf.h"

#include <Poco/Exception.h>

namespace lumora {
namespace test {

namespace {

using apci::A_PROPERTY_VALUE_READ;

} // namespace

KernelTestBench::KernelTestBench(const kernel::TransportTimeouts& timeouts, bool withTransportLayer) :
    _port(std::make_shared<TestKnxPort>()),
    _kernel(new kernel::KernelManager)
{
    _kernel->setKnxPort(_port, withTransportLayer, timeouts);
    _delivered.reset(new connector::ScopedQueueConnectorRxQueue(*_kernel));
}

KernelTestBench::~KernelTestBench()
{
    // The queue was made on this kernel, so it goes while the kernel still exists, and the kernel
    // is stopped before either is taken apart.
    _kernel->stop();
    _delivered.reset();
    _kernel.reset();
}

void KernelTestBench::start()
{
    _kernel->start();
}

void KernelTestBench::sendRaw(const Bytes& frame)
{
    // The qualified call bypasses any send that KernelManager has of its own, and virtual dispatch
    // with it.
    _kernel->connector::QueueConnector::send(std::make_shared<access::KnxPacket>(frame));
}

Bytes KernelTestBench::connectRequest(uint16_t to)
{
    return cemi::lData(cemi::L_DATA_REQ, 0, to, false, {cemi::tConnect()});
}

Bytes KernelTestBench::disconnectRequest(uint16_t to)
{
    return cemi::lData(cemi::L_DATA_REQ, 0, to, false, {cemi::tDisconnect()});
}

Bytes KernelTestBench::dataRequest(uint16_t to)
{
    // In the A_PropertyValue_Read layout the four bytes are object index 0, property 11, then a
    // count of 1 and start index 1 packed into 0x1001.
    return cemi::lData(cemi::L_DATA_REQ, 0, to, false,
        cemi::apdu(cemi::tDataConnected(0), A_PROPERTY_VALUE_READ, {0x00, 0x0B, 0x10, 0x01}));
}

Bytes KernelTestBench::partnerTelegram(uint16_t from, uint8_t tpci, bool data)
{
    const Bytes tpdu = data ? cemi::apdu(tpci, A_PROPERTY_VALUE_READ, {0x00, 0x0B, 0x10, 0x01}) : Bytes{tpci};
    return cemi::lData(cemi::L_DATA_IND, from, 0, false, tpdu);
}

std::vector<Bytes> KernelTestBench::sentMatching(const Matcher& match) const
{
    std::vector<Bytes> result;
    for (const Bytes& frame : _port->sentFrames())
    {
        if (match(frame))
            result.push_back(frame);
    }
    return result;
}

bool KernelTestBench::waitForSentMatching(const Matcher& match, std::size_t count, long timeoutMs) const
{
    // Each poll rescans the whole record, so frames sent before the call count too: to await one
    // more, pass the earlier number plus one.
    return eventually([&] { return sentMatching(match).size() >= count; }, static_cast<int>(timeoutMs));
}

Bytes KernelTestBench::nextDelivered(const Matcher& match, long timeoutMs)
{
    // Only the timeout becomes a return value; other exceptions reach the test.
    try
    {
        return utility::receivePacketIf(*_delivered, timeoutMs,
            [&match](const connector::Packet::Ptr& packet) { return match(packet->getBuffer()); })->getBuffer();
    }
    catch (Poco::TimeoutException&)
    {
        return Bytes();
    }
}

Matcher tpciIs(uint8_t tpci)
{
    return [tpci](const Bytes& frame) { return cemi::tpci(frame) == tpci; };
}

} // namespace test
} // namespace lumora
