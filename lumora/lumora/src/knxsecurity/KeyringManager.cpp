/*
 * Maps text ids to shared keyrings for the whole process. Changes are made in a short locked scope
 * and announced after it. Another thread may therefore change the registry before a listener runs,
 * so a listener should not assume that the announced state still holds.
 */
#include "knxsecurity/KeyringManager.h"

#include <Poco/Exception.h>

namespace lumora {
namespace knxsecurity {

KeyringManager::KeyringManager() = default;
KeyringManager::~KeyringManager() = default;

KeyringManager& KeyringManager::instance()
{
    // A function-local static is initialised once even under concurrent first calls.
    static KeyringManager manager;
    return manager;
}

KeyringManager::KeyringPtr KeyringManager::getKeyring(const std::string& id) const
{
    std::lock_guard<std::mutex> lock(_mutex);
    const auto it = _keyrings.find(id);
    return it == _keyrings.end() ? KeyringPtr() : it->second;
}

bool KeyringManager::hasKeyrings() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return !_keyrings.empty();
}

KeyringManager::KeyringMap KeyringManager::getKeyrings() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    // Only the map is copied; its pointers still lead to the shared keyrings.
    return _keyrings;
}

void KeyringManager::addKeyring(const std::string& id, const KeyringPtr& keyring)
{
    // Rejecting null here lets an empty result of getKeyring mean that the id is unknown.
    if (!keyring)
        throw Poco::InvalidArgumentException("Keyring is empty");
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _keyrings[id] = keyring;
    }
    _eventSignal(EVENT_ADDED, id);
}

void KeyringManager::removeKeyring(const std::string& id)
{
    bool removed = false;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        removed = _keyrings.erase(id) != 0;
    }
    // An unknown id raises no event.
    if (removed)
        _eventSignal(EVENT_REMOVED, id);
}

void KeyringManager::removeAllKeyrings()
{
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _keyrings.clear();
    }
    // Raised even if the registry was already empty.
    _eventSignal(EVENT_ALL_REMOVED, std::string());
}

} // namespace knxsecurity
} // namespace lumora
