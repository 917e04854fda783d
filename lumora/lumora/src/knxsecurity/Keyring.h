#ifndef Lumora_KnxSecurity_Keyring_INCLUDED
#define Lumora_KnxSecurity_Keyring_INCLUDED

// KNX security.
//
// Keyring         the secrets of one secured installation (tool keys, group
//                 keys, backbone keys, sequence numbers, passwords)
// KeyringManager  the process-wide registry of keyrings by text id
// DataSecurity    KNX Data Secure (S-A_Data) on cEMI L_Data frames
// KnxCrypt        the KNX Data Secure cipher on a 255-byte work buffer
// IpSecurity      KNX IP Secure: hashes, session key and MACs, SECURE_WRAPPER,
//                 TIMER_NOTIFY
// KnxIpCrypt      the KNX IP Secure block functions
// CryptoPrimitives  X25519, PBKDF2-HMAC-SHA256, SHA-256, private keys (OpenSSL)
//
// The cipher functions keep no state and run on their callers' threads. A port
// names its keyring in "knx.keyring_id" and holds it by shared pointer. Keys
// are never written to a log.

#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace lumora {
namespace knxsecurity {

/// The secrets of one secured KNX installation.
///
/// Shared by pointer between the registry, the ports and the stack. Every
/// operation takes the keyring's own mutex for its whole run, also while a
/// sequence signal is raised: a listener of those signals must not call back
/// into the same keyring. Keys and sequence numbers are returned as copies.
/// Errors are Poco::Exception with code 0.
class Keyring
{
public:
    using Bytes = std::vector<uint8_t>;
    using SequenceSignal = boost::signals2::signal<void(uint16_t)>;

    /// A secured device, keyed by its individual address.
    struct Device
    {
        Bytes toolKey;                                  ///< 16 bytes or empty
        Bytes sequenceNumber;                           ///< 6 bytes or empty
        std::optional<std::string> managementPassword;
        std::optional<std::string> authenticationCode;  ///< device authentication code
    };

    /// A tunnelling user of a KNXnet/IP interface, keyed by its host's address.
    struct TunnelingInterface
    {
        uint16_t address = 0;                           ///< the tunnel's own individual address
        Bytes sequenceNumber;
        std::optional<int> userId;                      ///< 1 is the management user
        std::optional<std::string> password;
        std::optional<std::string> authenticationCode;
    };

    Keyring();
    ~Keyring();
    Keyring(const Keyring&) = delete;
    Keyring& operator=(const Keyring&) = delete;

    /// Filling (the loader's side): adds or replaces the device at address.
    void addDevice(uint16_t address, const Device& device);
    /// Adds a tunnelling interface hosted by the device at hostAddress, after
    /// the ones already there.
    void addTunnelingInterface(uint16_t hostAddress, const TunnelingInterface& tunnel);
    /// Adds or replaces the group key of a group address.
    void setGroupKey(uint16_t groupAddress, const Bytes& key);
    /// Adds or replaces the backbone key of a routing multicast address text.
    void setBackboneKey(const std::string& multicastAddress, const Bytes& key);

    /// The device's tool key; empty when the device is unknown.
    Bytes getToolKey(uint16_t address) const;
    /// The group key; empty when the group address has none.
    Bytes getGroupKey(uint16_t groupAddress) const;
    /// Throws "Backbone key not found".
    Bytes getBackboneKey(const std::string& multicastAddress) const;

    /// A known device's sequence number (even when empty), else that of the
    /// first tunnelling interface with this own address; throws
    /// "Sequence number not found".
    Bytes getSequenceNumber(uint16_t address) const;
    /// Whether the device (or else the first interface) has a non-empty one.
    bool hasSequenceNumber(uint16_t address) const;
    /// Replaces the device's sequence number and raises the device signal,
    /// else the first interface's and raises the interface signal; an unknown
    /// address changes nothing and raises nothing.
    void setSequenceNumber(uint16_t address, const Bytes& sequenceNumber);

    /// The device's code when it has one, else the first interface's (empty
    /// text when that has none); throws "Authentication code not found".
    std::string getAuthenticationCode(uint16_t address) const;
    bool hasAuthenticationCode(uint16_t address) const;

    /// User id 1: the host device's management password (throws "Management
    /// passwort not found"); other ids: the password of the host's first
    /// interface with that user id, or empty text when there is none but the
    /// host is a known device (throws "Tunneling password not found" otherwise).
    std::string getPassword(uint16_t hostAddress, int userId) const;
    bool hasPassword(uint16_t hostAddress, int userId) const;

    /// Raised, under the keyring's mutex, after a device's sequence number is stored.
    SequenceSignal& getDeviceSequenceSignal() { return _deviceSequenceSignal; }
    /// Raised, under the keyring's mutex, after an interface's sequence number is stored.
    SequenceSignal& getInterfaceSequenceSignal() { return _interfaceSequenceSignal; }

private:
    using DeviceMap = std::map<uint16_t, Device>;
    using InterfaceMap = std::multimap<uint16_t, TunnelingInterface>;

    // These run with _mutex already held. getDevice throws "No device found
    // in keyring", getTunnelingInterface "No tunneling interface found in keyring".
    Device& getDevice(uint16_t address);
    TunnelingInterface& getTunnelingInterface(uint16_t address);
    bool hasTunnelingInterface(uint16_t address) const;
    const TunnelingInterface* findTunnelingInterface(uint16_t address) const;
    const TunnelingInterface* findHostInterface(uint16_t hostAddress, int userId) const;

    DeviceMap _devices;
    InterfaceMap _interfaces;
    std::map<uint16_t, Bytes> _groupKeys;
    std::map<std::string, Bytes> _backboneKeys;
    SequenceSignal _deviceSequenceSignal;
    SequenceSignal _interfaceSequenceSignal;
    mutable std::mutex _mutex;
};

} // namespace knxsecurity
} // namespace lumora

#endif
