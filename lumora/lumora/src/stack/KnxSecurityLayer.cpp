#include "stack/KnxSecurityLayer.h"

#include "access/core/KnxPacket.h"
#include "connector/SdkKeys.h"
#include "frame/knx/LPDU.h"
#include "frame/knx/MessageCode.h"
#include "frame/knx/SecureApdu.h"
#include "knxsecurity/DataSecurity.h"
#include "knxsecurity/Keyring.h"
#include "knxsecurity/KeyringManager.h"
#include "connector/QueueConnector.h"
#include "connector/ScopedQueueConnectorRxQueue.h"
#include "stack/SecureSyncResponseFilter.h"
#include "stack/StackException.h"
#include "utility/ValueText.h"

#include <openssl/rand.h>

#include <Poco/Format.h>
#include <Poco/Logger.h>
#include <Poco/NumberFormatter.h>

#include <algorithm>

namespace lumora {
namespace stack {

namespace {

Poco::Logger& logger()
{
    static Poco::Logger& instance = Poco::Logger::get("lumora.stack.KnxSecurityLayer");
    return instance;
}

using Bytes = KnxSecurityLayer::Bytes;

const uint32_t SEQUENCE_NUMBER_SIZE = 6;
const Bytes SEQUENCE_NUMBER_ONE = {0, 0, 0, 0, 0, 1};

// Message codes that are passed up untouched: local confirmations and
// management/bus-monitor messages that carry no secured APDU of a remote.
const uint8_t PASS_UP_CODES[] = {frame::knx::mc::L_POLL_DATA_CON, 0x26, frame::knx::mc::L_DATA_CON, frame::knx::mc::L_RAW_CON, 0xEE};

// TPCI octet: bit 7 control telegram, bits 1-0 control code (T_Connect 0)
// or APCI bits 9-8; bits 7-2 are the transport layer's.
const uint8_t TPCI_CONTROL = 0x80;
const uint8_t TPCI_LOW_BITS = 0x03;
const uint8_t TPCI_TRANSPORT_BITS = 0xFC;

// Secure APDU: security control field at byte 2, bit 7 tool access.
const uint32_t SCF_OFFSET = 2;
const uint8_t SCF_TOOL_ACCESS = 0x80;
const uint32_t SECURE_APDU_MINIMUM = 13;

const std::map<std::string, int> MODE_TEXTS = {
    {"disabled", KnxSecurityLayer::MODE_DISABLED},
    {"enabled", KnxSecurityLayer::MODE_ENABLED},
    {"auto", KnxSecurityLayer::MODE_AUTO}};

// Compares two sequence numbers as 48-bit big-endian numbers (shorter ones
// are smaller).
bool isBelow(const Bytes& a, const Bytes& b)
{
    if (a.size() != b.size())
        return a.size() < b.size();
    return a < b;
}

// Adds one, wrapping from all FF to all 00.
Bytes incremented(Bytes value)
{
    for (auto it = value.rbegin(); it != value.rend(); ++it)
    {
        if (++*it != 0)
            break;
    }
    return value;
}

// The header fields that an interface with its own transport layer never
// sees: remembered, cleared before securing or decrypting, restored after.
struct TransportHeader
{
    uint8_t controlField1 = 0;
    uint8_t controlField2 = 0;
    uint16_t source = 0;
    uint16_t destination = 0;
    uint8_t tpci = 0; // bits 7-2 only

    void remember(frame::knx::LPDU& frame)
    {
        controlField1 = frame.getControlField1().getByte(0);
        controlField2 = frame.getControlField2().getByte(0);
        source = frame.getSourceAddress();
        destination = frame.getDestinationAddress();
        tpci = static_cast<uint8_t>(frame.getTpdu().getByte(0) & TPCI_TRANSPORT_BITS);
    }

    static void clear(frame::knx::LPDU& frame)
    {
        frame.getControlField1().setByte(0, 0);
        frame.getControlField2().setByte(0, 0);
        frame.setSourceAddress(0);
        frame.setDestinationAddress(0);
        frame.getTpdu().setByte(0, static_cast<uint8_t>(frame.getTpdu().getByte(0) & TPCI_LOW_BITS));
    }

    void restore(frame::knx::LPDU& frame) const
    {
        frame.getControlField1().setByte(0, controlField1);
        frame.getControlField2().setByte(0, controlField2);
        frame.setSourceAddress(source);
        frame.setDestinationAddress(destination);
        frame.getTpdu().setByte(0, static_cast<uint8_t>(frame.getTpdu().getByte(0) | tpci));
    }
};

// Six bytes from the system's CSPRNG: the challenge must not be guessable.
Bytes createChallenge()
{
    Bytes challenge(SEQUENCE_NUMBER_SIZE);
    if (RAND_bytes(challenge.data(), static_cast<int>(challenge.size())) != 1)
        throw Poco::Exception("Sync challenge could not be generated");
    return challenge;
}

// The secured APDU of an L_Data frame, as a view of its bytes;
// BufferTooSmallException when the frame carries fewer than 13 APDU bytes.
frame::knx::SecureApdu secureApduOf(const frame::knx::LPDU& frame)
{
    frame::Buffer apdu = frame.getApdu(false);
    return frame::knx::SecureApdu(apdu.getData(), apdu.size(), true);
}

// The answer's sequence-number field carries the responder's number XOR the
// challenge; undone, the frame verifies and its payload holds (remote
// sequence number, own next sequence number).
std::pair<Bytes, Bytes> readSyncResponse(Bytes response, const Bytes& challenge, const Bytes& key)
{
    {
        frame::knx::LPDU frame(response.data(), static_cast<uint32_t>(response.size()), true);
        frame::Buffer sequence = secureApduOf(frame).getSeqNr();
        for (uint32_t i = 0; i < SEQUENCE_NUMBER_SIZE; ++i)
            sequence.setByte(i, static_cast<uint8_t>(sequence.getByte(i) ^ challenge[i]));
    }
    Bytes plain = knxsecurity::DataSecurity::decryptFrame(response, key);
    frame::knx::LPDU plainFrame(plain.data(), static_cast<uint32_t>(plain.size()), true);
    const frame::Buffer payload = secureApduOf(plainFrame).getData();
    if (payload.size() < 2 * SEQUENCE_NUMBER_SIZE)
        throw Poco::Exception("Invalid sync response");
    return {payload.getVector(SEQUENCE_NUMBER_SIZE, SEQUENCE_NUMBER_SIZE), payload.getVector(0, SEQUENCE_NUMBER_SIZE)};
}

} // namespace

KnxSecurityLayer::KnxSecurityLayer(AbstractStack* stack) :
    KnxLayer(ID, stack),
    _ownSequenceNumber(SEQUENCE_NUMBER_ONE)
{
}

KnxSecurityLayer::~KnxSecurityLayer() = default;

int KnxSecurityLayer::getSecurityMode(const connector::Packet& packet) const
{
    std::string text;
    // A key registered without a value counts as absent.
    if (!packet.getProperties().isPropertyEmpty(keys::FRAME_SECURITY))
        text = packet.getProperties().getPropertyString(keys::FRAME_SECURITY);
    else if (!getPort()->isPropertyEmpty(keys::KNX_USE_DATA_SEC))
        text = getPort()->getPropertyString(keys::KNX_USE_DATA_SEC);
    else
        return MODE_AUTO;
    auto it = MODE_TEXTS.find(text);
    return it == MODE_TEXTS.end() ? MODE_AUTO : it->second;
}

int KnxSecurityLayer::getSecurityOverhead(uint16_t address, bool toolAccess) const
{
    KeyringPtr keyring = getKeyring();
    if (!keyring)
        return 0;
    const Bytes key = toolAccess ? keyring->getToolKey(address) : keyring->getGroupKey(address);
    return key.empty() ? 0 : SECURITY_OVERHEAD;
}

void KnxSecurityLayer::setLocalTransport(bool local)
{
    _localTransport = local;
}

KnxSecurityLayer::KeyringPtr KnxSecurityLayer::getKeyring() const
{
    return knxsecurity::KeyringManager::instance().getKeyring(getKeyringId());
}

Bytes KnxSecurityLayer::getRemoteSequenceNumber(uint16_t address) const
{
    std::lock_guard<std::mutex> lock(_mutex);
    auto it = _remoteSequenceNumbers.find(address);
    return it == _remoteSequenceNumbers.end() ? Bytes() : it->second;
}

void KnxSecurityLayer::setRemoteSequenceNumber(uint16_t address, const Bytes& sequenceNumber)
{
    KeyringPtr keyring = getKeyring();
    std::lock_guard<std::mutex> lock(_mutex);
    setRemoteSequenceNumberUnlocked(keyring, address, sequenceNumber);
}

void KnxSecurityLayer::setRemoteSequenceNumberUnlocked(const KeyringPtr& keyring, uint16_t address,
    const Bytes& sequenceNumber)
{
    if (keyring && keyring->hasSequenceNumber(address))
        keyring->setSequenceNumber(address, sequenceNumber);
    _remoteSequenceNumbers[address] = sequenceNumber;
    _syncedAddresses.erase(address);
}

Bytes KnxSecurityLayer::getOwnSequenceNumber() const
{
    KeyringPtr keyring = getKeyring();
    std::lock_guard<std::mutex> lock(_mutex);
    return getOwnSequenceNumberUnlocked(keyring);
}

Bytes KnxSecurityLayer::getOwnSequenceNumberUnlocked(const KeyringPtr& keyring) const
{
    const uint16_t source = static_cast<uint16_t>(getSourceAddress());
    if (keyring && keyring->hasSequenceNumber(source))
        return keyring->getSequenceNumber(source);
    return _ownSequenceNumber;
}

void KnxSecurityLayer::setOwnSequenceNumber(const Bytes& sequenceNumber)
{
    KeyringPtr keyring = getKeyring();
    std::lock_guard<std::mutex> lock(_mutex);
    setOwnSequenceNumberUnlocked(keyring, sequenceNumber);
}

void KnxSecurityLayer::setOwnSequenceNumberUnlocked(const KeyringPtr& keyring, const Bytes& sequenceNumber)
{
    const uint16_t source = static_cast<uint16_t>(getSourceAddress());
    if (keyring && keyring->hasSequenceNumber(source))
        keyring->setSequenceNumber(source, sequenceNumber);
    _ownSequenceNumber = sequenceNumber;
}

KnxSecurityLayer::Bytes KnxSecurityLayer::takeOwnSequenceNumber(const KeyringPtr& keyring)
{
    // Read and advanced under one lock: two senders must never both see the
    // same number, or the receiver refuses the second telegram as a replay.
    std::lock_guard<std::mutex> lock(_mutex);
    const Bytes taken = getOwnSequenceNumberUnlocked(keyring);
    setOwnSequenceNumberUnlocked(keyring, incremented(taken));
    return taken;
}

void KnxSecurityLayer::loadOwnSequenceNumber(const KeyringPtr& keyring, uint16_t source)
{
    std::lock_guard<std::mutex> lock(_mutex);
    const bool sameSource = _loadedFor != 0 && _loadedFor == source;
    if (sameSource && _loadedKeyring.lock() == keyring)
        return;
    Bytes largest = SEQUENCE_NUMBER_ONE;
    if (keyring->hasSequenceNumber(source))
    {
        const Bytes stored = keyring->getSequenceNumber(source);
        if (isBelow(largest, stored))
            largest = stored;
    }
    const Bytes own = getOwnSequenceNumberUnlocked(keyring);
    if (isBelow(largest, own))
        largest = own;
    // A keyring registered again under the same id may hold an older number
    // than the one in use: the numbers this source has used stay used, or
    // the devices would drop the next telegrams as replays.
    if (sameSource && isBelow(largest, _ownSequenceNumber))
        largest = _ownSequenceNumber;
    setOwnSequenceNumberUnlocked(keyring, largest);
    _loadedFor = source;
    _loadedKeyring = keyring;
}

bool KnxSecurityLayer::acceptRemoteSequenceNumber(uint16_t address, const Bytes& sequenceNumber)
{
    KeyringPtr keyring = getKeyring();
    std::lock_guard<std::mutex> lock(_mutex);
    auto it = _remoteSequenceNumbers.find(address);
    if (it != _remoteSequenceNumbers.end() && !it->second.empty())
    {
        // A synchronisation stores the number the device sends next; a
        // received telegram stores the last one accepted.
        const bool synced = _syncedAddresses.count(address) != 0;
        const bool fresh = synced ? !isBelow(sequenceNumber, it->second) : isBelow(it->second, sequenceNumber);
        if (!fresh)
            return false;
    }
    setRemoteSequenceNumberUnlocked(keyring, address, sequenceNumber);
    return true;
}

Bytes KnxSecurityLayer::synchroniseAndStore(uint16_t keyAddress, const Bytes& key)
{
    std::pair<Bytes, Bytes> result = synchronise(keyAddress, key, false, true);
    KeyringPtr keyring = getKeyring();
    std::lock_guard<std::mutex> lock(_mutex);
    setRemoteSequenceNumberUnlocked(keyring, keyAddress, result.second);
    _syncedAddresses.insert(keyAddress);
    // The device names the least number it accepts from us next; a number
    // already used must not come again (the device would drop it as a
    // replay, and it may have seen it): the own number never moves back.
    Bytes own = getOwnSequenceNumberUnlocked(keyring);
    if (own.empty() || isBelow(own, result.first))
        own = result.first;
    setOwnSequenceNumberUnlocked(keyring, own);
    return own;
}

std::pair<Bytes, Bytes> KnxSecurityLayer::synchronise(uint16_t remote, const Bytes& key, bool groupAddressed,
    bool toolAccess)
{
    // Registered before the request leaves, so that the answer cannot be missed.
    connector::ScopedQueueConnectorRxQueue queue(*getPort());
    const bool localTransport = _localTransport;
    const uint16_t source = static_cast<uint16_t>(getSourceAddress());
    Bytes own;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        own = _ownSequenceNumber.empty() ? SEQUENCE_NUMBER_ONE : _ownSequenceNumber;
    }
    const Bytes challenge = createChallenge();
    // The request always addresses one device; a group sync is never sent.
    (void)groupAddressed;
    Bytes request = knxsecurity::DataSecurity::createSyncRequestFrame(
        source, remote, Bytes(SEQUENCE_NUMBER_SIZE, 0), challenge, own, false, 0, toolAccess);
    frame::knx::LPDU requestFrame(request.data(), static_cast<uint32_t>(request.size()), true);
    if (localTransport)
    {
        requestFrame.setSourceAddress(0);
        requestFrame.setDestinationAddress(0);
    }
    Bytes secured = knxsecurity::DataSecurity::encrypt(request, key, Bytes());
    if (secured.empty())
        throw Poco::Exception("Sync failed");
    if (localTransport)
    {
        frame::knx::LPDU securedFrame(secured.data(), static_cast<uint32_t>(secured.size()), true);
        securedFrame.setSourceAddress(source);
        securedFrame.setDestinationAddress(remote);
    }
    sendDown(std::make_shared<access::KnxPacket>(secured));

    frame::knx::LPDU responseFrame;
    SecureSyncResponseFilter filter(queue, responseFrame, remote, localTransport);
    Bytes response = receiveSecureSyncResponse(filter, SYNC_TIMEOUT_MS)->getBuffer();
    return readSyncResponse(response, challenge, key);
}

void KnxSecurityLayer::send(connector::Packet::Ptr packet)
{
    if (!isKnx(*packet))
    {
        sendDown(packet);
        return;
    }
    const int mode = getSecurityMode(*packet);
    KeyringPtr keyring = mode == MODE_DISABLED ? KeyringPtr() : getKeyring();
    if (!keyring)
    {
        sendDown(packet);
        return;
    }
    sendSecured(packet, mode, keyring);
}

void KnxSecurityLayer::sendSecured(connector::Packet::Ptr packet, int mode, const KeyringPtr& keyring)
{
    frame::knx::LPDU frame(packet->getBuffer());
    if (!frame.isValid())
    {
        sendDown(packet);
        return;
    }
    const bool localTransport = _localTransport;
    const bool individual = frame.getControlField2().getDestinationAddressType() == 0;
    const uint16_t keyAddress = individual && localTransport ? static_cast<uint16_t>(getIndividualAddress())
                                                             : frame.getDestinationAddress();
    const Bytes key = individual ? keyring->getToolKey(keyAddress) : keyring->getGroupKey(keyAddress);
    if (key.empty())
    {
        if (mode == MODE_ENABLED)
            throw KeyNotFoundException("Key for data security not found in keyring");
        sendDown(packet);
        return;
    }
    if (!frame.hasApdu())
    {
        const uint8_t tpci = frame.getTpdu().getByte(0);
        const bool tConnect = (tpci & TPCI_CONTROL) != 0 && (tpci & TPCI_LOW_BITS) == 0;
        if (individual && tConnect && getRemoteSequenceNumber(keyAddress).empty())
            synchroniseAndStore(keyAddress, key);
        sendDown(packet);
        return;
    }

    const uint16_t source = static_cast<uint16_t>(getSourceAddress());
    frame.setSourceAddress(source);
    TransportHeader header;
    header.remember(frame);
    if (localTransport)
        TransportHeader::clear(frame);
    loadOwnSequenceNumber(keyring, source);

    // The own number is used up by every telegram secured here, even by one
    // that carries its own number or that fails later: a number is never
    // handed out twice, a gap is harmless.
    const bool synchronise = individual && getRemoteSequenceNumber(keyAddress).empty();
    if (synchronise)
        synchroniseAndStore(keyAddress, key);
    Bytes sequence = takeOwnSequenceNumber(keyring);
    if (!synchronise && packet->getProperties().hasProperty(keys::FRAME_SECURITY_SEQUENCE_NUMBER))
        sequence = packet->getProperties().getProperty(keys::FRAME_SECURITY_SEQUENCE_NUMBER).extract<Bytes>();

    Bytes secured = knxsecurity::DataSecurity::encrypt(frame.getVector(), key, sequence);
    if (secured.empty())
    {
        // Only "auto" may let a telegram go plain; "enabled" promised security.
        if (mode == MODE_ENABLED)
            throw StackException("Data security encryption failed");
        sendDown(packet);
        return;
    }
    if (localTransport)
    {
        frame::knx::LPDU securedFrame(secured.data(), static_cast<uint32_t>(secured.size()), true);
        header.destination = keyAddress;
        header.restore(securedFrame);
    }
    poco_trace(logger(), "secured telegram for 0x" + Poco::NumberFormatter::formatHex(keyAddress, 4));
    sendDown(std::make_shared<access::KnxPacket>(secured));
}

void KnxSecurityLayer::receive(connector::Packet::Ptr packet)
{
    if (!isKnx(*packet) || packet->getBuffer().empty())
    {
        sendUp(packet);
        return;
    }
    const uint8_t code = packet->getBuffer()[0];
    KeyringPtr keyring = std::find(std::begin(PASS_UP_CODES), std::end(PASS_UP_CODES), code) != std::end(PASS_UP_CODES)
        ? KeyringPtr() : getKeyring();
    if (!keyring)
    {
        sendUp(packet);
        return;
    }
    const bool localTransport = _localTransport;
    frame::knx::LPDU frame(packet->getBuffer());
    TransportHeader header;
    const bool strip = localTransport && frame.isValid() && frame.hasApdu();
    if (strip)
    {
        header.remember(frame);
        TransportHeader::clear(frame);
    }
    Bytes decrypted = knxsecurity::DataSecurity::decrypt(frame.getVector(), *keyring, strip ? header.source : 0);
    if (decrypted.empty())
    {
        sendUp(packet);
        return;
    }
    frame::knx::LPDU plain(decrypted.data(), static_cast<uint32_t>(decrypted.size()), true);
    if (plain.isValid())
    {
        if (strip)
            header.restore(plain);
        if (plain.hasApdu() && plain.getApdu(false).size() >= SECURE_APDU_MINIMUM)
        {
            const frame::knx::SecureApdu apdu = secureApduOf(plain);
            if (apdu.getByte(SCF_OFFSET) & SCF_TOOL_ACCESS)
            {
                const uint16_t address = strip ? static_cast<uint16_t>(getIndividualAddress()) : plain.getSourceAddress();
                if (!acceptRemoteSequenceNumber(address, apdu.getSeqNr().getVector()))
                {
                    logger().warning(Poco::format("Dropped secured telegram from %s: sequence number not above the last one",
                        utility::formatIndividualAddress(address)));
                    return;
                }
            }
        }
    }
    sendUp(std::make_shared<access::KnxPacket>(knxsecurity::DataSecurity::unwrapFrame(decrypted)));
}

} // namespace stack
} // namespace lumora
