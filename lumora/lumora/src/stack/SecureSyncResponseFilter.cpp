#include "stack/SecureSyncResponseFilter.h"

#include "frame/knx/LPDU.h"
#include "frame/knx/Transport.h"

#include <Poco/Timestamp.h>

namespace lumora {
namespace stack {

namespace {

// Offsets behind the additional information (n = byte 1) of an L_Data or
// transport-layer frame.
const std::size_t TPCI_OFFSET = 9;
// Secure APDU, from the TPCI octet: APCI 0x3F1 in bits 1-0 of byte 0 and
// byte 1, SCF at byte 2; at least 13 bytes.
const std::size_t SECURE_APDU_MINIMUM = 13;
const uint8_t SECURE_APCI_HIGH = 0x03;
const uint8_t SECURE_APCI_LOW = 0xF1;
const std::size_t SCF_OFFSET = 2;
const uint8_t SCF_ALGORITHM_MASK = 0x70;   // bits 6-4
const uint8_t SCF_ALGORITHM_CCM = 0x10;    // 001: authentication and confidentiality
const uint8_t SCF_SERVICE_MASK = 0x03;     // bits 1-0
const uint8_t SCF_SYNC_RESPONSE = 0x03;

} // namespace

SecureSyncResponseFilter::SecureSyncResponseFilter(connector::Connector& queue, frame::knx::LPDU& frameTemplate,
    uint16_t remote, bool localTransport) :
    _queue(queue),
    _template(frameTemplate),
    _remote(remote),
    _localTransport(localTransport)
{
}

connector::Packet::Ptr SecureSyncResponseFilter::receiveOne(long timeoutMs)
{
    try
    {
        connector::Packet::Ptr packet = _queue.receive(static_cast<int>(timeoutMs));
        if (!packet || !isSyncResponse(packet->getBuffer()))
            return connector::Packet::Ptr();
        _template.assign(packet->getBuffer());
        return packet;
    }
    catch (...)
    {
        return connector::Packet::Ptr();
    }
}

bool SecureSyncResponseFilter::isSyncResponse(const std::vector<uint8_t>& bytes) const
{
    frame::knx::LPDU lpdu(bytes.data(), static_cast<uint32_t>(bytes.size()), true);
    frame::knx::Transport transport(bytes.data(), static_cast<uint32_t>(bytes.size()), true);
    // Any device may answer on the bus; only the remote's answer counts.
    const bool fromRemote = lpdu.isValid() && lpdu.getSourceAddress() == _remote;
    const bool fromInterface = _localTransport && transport.isValid();
    if (!(fromRemote || fromInterface) || !lpdu.hasApdu())
        return false;
    const std::size_t tpci = lpdu.getAdditionalInfoLength() + TPCI_OFFSET;
    if (bytes.size() < tpci + SECURE_APDU_MINIMUM)
        return false;
    if ((bytes[tpci] & SECURE_APCI_HIGH) != SECURE_APCI_HIGH || bytes[tpci + 1] != SECURE_APCI_LOW)
        return false;
    const uint8_t scf = bytes[tpci + SCF_OFFSET];
    return (scf & SCF_ALGORITHM_MASK) == SCF_ALGORITHM_CCM && (scf & SCF_SERVICE_MASK) == SCF_SYNC_RESPONSE;
}

access::KnxPacket::Ptr receiveSecureSyncResponse(SecureSyncResponseFilter& filter, long timeoutMs)
{
    const Poco::Timestamp start;
    const Poco::Timestamp::TimeDiff limit = static_cast<Poco::Timestamp::TimeDiff>(timeoutMs) * 1000;
    while (start.elapsed() <= limit)
    {
        auto packet = std::dynamic_pointer_cast<access::KnxPacket>(filter.receiveOne(timeoutMs));
        if (packet)
            return packet;
    }
    throw Poco::TimeoutException();
}

} // namespace stack
} // namespace lumora
