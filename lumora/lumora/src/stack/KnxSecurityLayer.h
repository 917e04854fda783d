#ifndef Lumora_Stack_KnxSecurityLayer_INCLUDED
#define Lumora_Stack_KnxSecurityLayer_INCLUDED

#include "stack/KnxLayer.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

namespace lumora {
namespace knxsecurity {
class Keyring;
}
namespace stack {

/// Layer 2, the top of a KnxStack: KNX Data Security on the port's telegrams.
///
/// Down: an application telegram is secured with the tool key (individual
/// destination) or group key of its destination from the port's keyring
/// ("knx.keyring_id"), with the own sequence number, which then grows by one.
/// Before the first secured individual telegram or T_Connect to a device the
/// layer synchronises sequence numbers with it (S-A_Sync_Req / S-A_Sync_Res).
/// Up: secured telegrams are decrypted and passed on unwrapped; a secured
/// tool-access telegram whose sequence number is not above the one last
/// accepted from its source is dropped (replay).
///
/// Mode per telegram: the packet's "frame.security", else the port's
/// "knx.use_data_sec", else "auto". "disabled" passes everything, "enabled"
/// throws when a telegram cannot be secured, "auto" sends it plain then.
/// Without a keyring every telegram passes unchanged both ways.
///
/// Threads: send on the stack's transmit path, receive on the port's receive
/// thread, synchronise on the sender's thread while the receive thread fills
/// its scoped queue. The mutex guards the sequence-number stores and their
/// keyring copies; it is never held while a telegram is sent or awaited.
/// Errors of the cipher (Poco::Exception) pass to the stack.
class KnxSecurityLayer : public KnxLayer
{
public:
    using Bytes = std::vector<uint8_t>;

    static constexpr uint32_t ID = 2;
    /// Security modes.
    static constexpr int MODE_DISABLED = 0;
    static constexpr int MODE_ENABLED = 1;
    static constexpr int MODE_AUTO = 3;
    /// Bytes a secured APDU adds to a plain one.
    static constexpr int SECURITY_OVERHEAD = 13;
    /// Time limit of the wait for a synchronisation response.
    static constexpr long SYNC_TIMEOUT_MS = 1000;

    explicit KnxSecurityLayer(AbstractStack* stack);
    ~KnxSecurityLayer() override;

    /// Secures a "knx" telegram when its mode and the keyring call for it.
    /// KeyNotFoundException "Key for data security not found in keyring"
    /// (0x102001) in mode "enabled" without key; StackException "Data
    /// security encryption failed" in mode "enabled" when securing yields
    /// nothing; synchronise's and the cipher's errors. Nothing is sent then.
    void send(connector::Packet::Ptr packet) override;
    /// Decrypts and unwraps secured telegrams; drops replayed ones. A wrong
    /// MAC throws Poco::Exception "DataSecurity::decryptFrame failed".
    void receive(connector::Packet::Ptr packet) override;

    /// MODE_DISABLED, MODE_ENABLED or MODE_AUTO for packet (texts compared exactly).
    int getSecurityMode(const connector::Packet& packet) const;
    /// 13 when the port's keyring has the tool key (toolAccess) or group key
    /// of address, else 0.
    int getSecurityOverhead(uint16_t address, bool toolAccess) const;
    /// The port's interface carries the transport layer itself (KnxStack::setLocalTransportLayer).
    void setLocalTransport(bool local);

    /// The stored sequence number of a remote device; empty when none.
    Bytes getRemoteSequenceNumber(uint16_t address) const;
    /// Stores it (and in the keyring when that has one for address).
    void setRemoteSequenceNumber(uint16_t address, const Bytes& sequenceNumber);
    /// The keyring's sequence number of the source address, else the layer's own.
    Bytes getOwnSequenceNumber() const;
    /// Stores the own sequence number (and in the keyring when that has one).
    void setOwnSequenceNumber(const Bytes& sequenceNumber);

    /// Runs the synchronisation with remote: sends an S-A_Sync_Req with a
    /// fresh random challenge and waits up to 1000 ms for the S-A_Sync_Res
    /// of remote. Returns (own next sequence number, remote sequence number).
    /// Poco::Exception "Sync failed" when the request cannot be secured,
    /// Poco::TimeoutException without answer, decryption errors.
    std::pair<Bytes, Bytes> synchronise(uint16_t remote, const Bytes& key, bool groupAddressed, bool toolAccess);

private:
    using KeyringPtr = std::shared_ptr<knxsecurity::Keyring>;

    KeyringPtr getKeyring() const;
    Bytes getOwnSequenceNumberUnlocked(const KeyringPtr& keyring) const;
    void setOwnSequenceNumberUnlocked(const KeyringPtr& keyring, const Bytes& sequenceNumber);
    void setRemoteSequenceNumberUnlocked(const KeyringPtr& keyring, uint16_t address, const Bytes& sequenceNumber);
    /// Synchronises with keyAddress and stores both results; the own number
    /// takes the answer only when that is larger (it never moves back).
    /// Returns the own number now in force.
    Bytes synchroniseAndStore(uint16_t keyAddress, const Bytes& key);
    /// Raises the own sequence number to the keyring's when the source or the
    /// keyring changed; for the same source it never moves back (a keyring
    /// registered again under the same id with an older number).
    void loadOwnSequenceNumber(const KeyringPtr& keyring, uint16_t source);
    /// Replay check and store of a received tool-access sequence number.
    bool acceptRemoteSequenceNumber(uint16_t address, const Bytes& sequenceNumber);
    void sendSecured(connector::Packet::Ptr packet, int mode, const KeyringPtr& keyring);
    /// The own sequence number for the next telegram, advanced by one in the
    /// same step (one lock), so that concurrent senders never share one.
    Bytes takeOwnSequenceNumber(const KeyringPtr& keyring);

    mutable std::mutex _mutex;
    Bytes _ownSequenceNumber;
    std::map<uint16_t, Bytes> _remoteSequenceNumbers;
    /// Addresses whose stored number came from a synchronisation: the next
    /// telegram of that device may carry exactly that number.
    std::set<uint16_t> _syncedAddresses;
    /// The source and the keyring the own number was last loaded for (under _mutex).
    uint16_t _loadedFor = 0;
    std::weak_ptr<knxsecurity::Keyring> _loadedKeyring;
    std::atomic<bool> _localTransport{false};
};

} // namespace stack
} // namespace lumora

#endif
