#ifndef Lumora_KnxSecurity_KeyringManager_INCLUDED
#define Lumora_KnxSecurity_KeyringManager_INCLUDED

#include "knxsecurity/Keyring.h"

#include <boost/signals2/signal.hpp>

#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace lumora {
namespace knxsecurity {

/// The process-wide registry of keyrings, each under a text id.
///
/// A port names its keyring in its property "knx.keyring_id". The registry
/// starts empty; a loader registers keyrings. Keyrings are held by shared
/// pointer, so a holder keeps its keyring after it leaves the registry.
/// All operations take the manager's mutex; the event signal is raised after
/// the mutex is released, on the thread that changed the registry, so a
/// listener may call back into the manager. The manager's mutex and a
/// keyring's mutex are never held together.
class KeyringManager
{
public:
    using KeyringPtr = std::shared_ptr<Keyring>;
    using KeyringMap = std::map<std::string, KeyringPtr>;
    using EventSignal = boost::signals2::signal<void(int, std::string)>;

    /// Event codes of the event signal.
    enum Event
    {
        EVENT_ALL_REMOVED = 0,   ///< every keyring left the registry (id argument unused)
        EVENT_ADDED = 1,         ///< the keyring with the id argument was registered
        EVENT_REMOVED = 2        ///< the keyring with the id argument left the registry
    };

    /// The process-wide manager, created on the first call (thread-safe).
    static KeyringManager& instance();

    /// The keyring with this id; empty when there is none.
    KeyringPtr getKeyring(const std::string& id) const;
    /// Whether any keyring is registered.
    bool hasKeyrings() const;
    /// A copy of the registry, ordered by id (byte-wise), taken under the mutex.
    KeyringMap getKeyrings() const;
    /// For connecting listeners of registry changes.
    EventSignal& getEventSignal() { return _eventSignal; }

    /// Registers keyring under id, replacing one of the same id; raises EVENT_ADDED.
    /// Poco::InvalidArgumentException for an empty pointer.
    void addKeyring(const std::string& id, const KeyringPtr& keyring);
    /// Removes the keyring of id; raises EVENT_REMOVED when there was one.
    void removeKeyring(const std::string& id);
    /// Removes every keyring; raises EVENT_ALL_REMOVED.
    void removeAllKeyrings();

private:
    KeyringManager();
    ~KeyringManager();
    KeyringManager(const KeyringManager&) = delete;
    KeyringManager& operator=(const KeyringManager&) = delete;

    KeyringMap _keyrings;
    EventSignal _eventSignal;
    mutable std::mutex _mutex;
};

} // namespace knxsecurity
} // namespace lumora

#endif
