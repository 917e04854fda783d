#include "stack/SecureSyncResponseFilter.h"

#include "frame/knx/LPDU.h"
#include "frame/knx/SecureApdu.h"
#include "frame/knx/Transport.h"
#include "utility/ExceptionText.h"
#include "utility/ReceivePacketIf.h"
#include "utility/ValueText.h"

#include <Poco/Exception.h>
#include <Poco/Logger.h>

namespace lumora {
namespace stack {

namespace {

Poco::Logger& logger()
{
    static Poco::Logger& instance = Poco::Logger::get("lumora.stack.SecureSyncResponseFilter");
    return instance;
}

// Secure APDU: APCI 0x3F1 in bits 1-0 of byte 0 and byte 1, SCF at byte 2.
const uint8_t SECURE_APCI_HIGH = 0x03;
const uint8_t SECURE_APCI_LOW = 0xF1;
const uint32_t SCF_OFFSET = 2;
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
    catch (const Poco::TimeoutException&)
    {
        // Nothing arrived in time: no answer, and the caller's deadline decides.
        return connector::Packet::Ptr();
    }
    catch (...)
    {
        // The wait goes on for the answer behind it; this line tells why this
        // telegram was not it.
        poco_information(logger(), "A telegram was skipped while waiting for the sync response of "
            + utility::formatIndividualAddress(_remote) + ": " + utility::currentExceptionText());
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
    // Both frame kinds put the TPCI octet at the same place; fewer than 13
    // APDU bytes throw here and end this attempt.
    const frame::Buffer apdu = lpdu.getApdu(false);
    const frame::knx::SecureApdu secure(apdu.getData(), apdu.size(), true);
    if ((secure.getByte(0) & SECURE_APCI_HIGH) != SECURE_APCI_HIGH || secure.getByte(1) != SECURE_APCI_LOW)
        return false;
    const uint8_t scf = secure.getByte(SCF_OFFSET);
    return (scf & SCF_ALGORITHM_MASK) == SCF_ALGORITHM_CCM && (scf & SCF_SERVICE_MASK) == SCF_SYNC_RESPONSE;
}

access::KnxPacket::Ptr receiveSecureSyncResponse(SecureSyncResponseFilter& filter, long timeoutMs)
{
    return std::static_pointer_cast<access::KnxPacket>(utility::receiveUntil(timeoutMs, [&filter, timeoutMs]() {
        return connector::Packet::Ptr(std::dynamic_pointer_cast<access::KnxPacket>(filter.receiveOne(timeoutMs)));
    }));
}

} // namespace stack
} // namespace lumora
