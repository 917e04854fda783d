/*
 * Stores the secrets of one installation in maps and answers lookups under a single mutex. Devices
 * are found by their own address, while tunnelling interfaces are stored under their host's
 * address and are searched either by host and user id or by the tunnel's own address. Sequence
 * numbers and authentication codes are looked up on the device first and on an interface second.
 * The private helpers take no lock, because the public methods that call them already hold it and
 * std::mutex cannot be locked twice by one thread.
 */
#include "knxsecurity/Keyring.h"

#include "knxsecurity/KnxSecurityException.h"

#include <Poco/Exception.h>

namespace lumora {
namespace knxsecurity {

namespace {

constexpr int MANAGEMENT_USER_ID = 1;

} // namespace

Keyring::Keyring() = default;
Keyring::~Keyring() = default;

void Keyring::addDevice(uint16_t address, const Device& device)
{
    std::lock_guard<std::mutex> lock(_mutex);
    // Assignment replaces the whole record, so the sequence number and passwords of an earlier
    // device at this address are lost too.
    _devices[address] = device;
}

void Keyring::addTunnelingInterface(uint16_t hostAddress, const TunnelingInterface& tunnel)
{
    std::lock_guard<std::mutex> lock(_mutex);
    // A multimap keeps several users per host, and emplace puts an equal key after the existing
    // ones. Nothing is replaced, so the first of two entries with the same user id keeps winning
    // lookups.
    _interfaces.emplace(hostAddress, tunnel);
}

void Keyring::setGroupKey(uint16_t groupAddress, const Bytes& key)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _groupKeys[groupAddress] = key;
}

void Keyring::setBackboneKey(const std::string& multicastAddress, const Bytes& key)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _backboneKeys[multicastAddress] = key;
}

Keyring::Bytes Keyring::getToolKey(uint16_t address) const
{
    std::lock_guard<std::mutex> lock(_mutex);
    const auto it = _devices.find(address);
    return it == _devices.end() ? Bytes() : it->second.toolKey;
}

Keyring::Bytes Keyring::getGroupKey(uint16_t groupAddress) const
{
    std::lock_guard<std::mutex> lock(_mutex);
    const auto it = _groupKeys.find(groupAddress);
    return it == _groupKeys.end() ? Bytes() : it->second;
}

Keyring::Bytes Keyring::getBackboneKey(const std::string& multicastAddress) const
{
    std::lock_guard<std::mutex> lock(_mutex);
    const auto it = _backboneKeys.find(multicastAddress);
    if (it == _backboneKeys.end())
        throw KnxSecurityException("Backbone key not found", 0);
    return it->second;
}

Keyring::Bytes Keyring::getSequenceNumber(uint16_t address) const
{
    std::lock_guard<std::mutex> lock(_mutex);
    const auto it = _devices.find(address);
    // A known device settles the answer even with an empty sequence number; interfaces are
    // consulted only for addresses without a device.
    if (it != _devices.end())
        return it->second.sequenceNumber;
    if (const TunnelingInterface* tunnel = findTunnelingInterface(address))
        return tunnel->sequenceNumber;
    throw KnxSecurityException("Sequence number not found", 0);
}

bool Keyring::hasSequenceNumber(uint16_t address) const
{
    std::lock_guard<std::mutex> lock(_mutex);
    const auto it = _devices.find(address);
    if (it != _devices.end())
        return !it->second.sequenceNumber.empty();
    const TunnelingInterface* tunnel = findTunnelingInterface(address);
    // Gives false for an unknown address, where getSequenceNumber throws.
    return tunnel != nullptr && !tunnel->sequenceNumber.empty();
}

void Keyring::setSequenceNumber(uint16_t address, const Bytes& sequenceNumber)
{
    std::lock_guard<std::mutex> lock(_mutex);
    // Testing for existence first keeps the throwing getters from failing, so an unknown address
    // falls through both branches silently.
    if (_devices.count(address) != 0)
    {
        getDevice(address).sequenceNumber = sequenceNumber;
        // Listeners run synchronously here with the mutex held and the new value already stored.
        // They receive only the address, and reading the value back from this keyring would
        // deadlock.
        _deviceSequenceSignal(address);
    }
    else if (hasTunnelingInterface(address))
    {
        getTunnelingInterface(address).sequenceNumber = sequenceNumber;
        _interfaceSequenceSignal(address);
    }
}

std::string Keyring::getAuthenticationCode(uint16_t address) const
{
    std::lock_guard<std::mutex> lock(_mutex);
    const auto it = _devices.find(address);
    // Unlike the sequence number, a device without a code does not end the search: an interface
    // with the same own address may still supply one.
    if (it != _devices.end() && it->second.authenticationCode)
        return *it->second.authenticationCode;
    // An interface without a code yields empty text rather than an exception, so
    // hasAuthenticationCode is the way to tell a missing code from an empty one.
    if (const TunnelingInterface* tunnel = findTunnelingInterface(address))
        return tunnel->authenticationCode.value_or(std::string());
    throw KnxSecurityException("Authentication code not found", 0);
}

bool Keyring::hasAuthenticationCode(uint16_t address) const
{
    std::lock_guard<std::mutex> lock(_mutex);
    const auto it = _devices.find(address);
    if (it != _devices.end() && it->second.authenticationCode)
        return true;
    const TunnelingInterface* tunnel = findTunnelingInterface(address);
    return tunnel != nullptr && tunnel->authenticationCode.has_value();
}

std::string Keyring::getPassword(uint16_t hostAddress, int userId) const
{
    std::lock_guard<std::mutex> lock(_mutex);
    const auto device = _devices.find(hostAddress);
    // The management user is answered from the device record alone; an interface entry with user
    // id 1 is not consulted.
    if (userId == MANAGEMENT_USER_ID)
    {
        if (device == _devices.end() || !device->second.managementPassword)
            throw KnxSecurityException("Management passwort not found", 0);
        return *device->second.managementPassword;
    }
    // With users 2 and 3 stored for a host, id 3 returns the second entry's password. Id 4 finds
    // no entry and gives empty text if the host is a known device, otherwise an exception.
    if (const TunnelingInterface* tunnel = findHostInterface(hostAddress, userId))
        return tunnel->password.value_or(std::string());
    if (device != _devices.end())
        return std::string();
    throw KnxSecurityException("Tunneling password not found", 0);
}

bool Keyring::hasPassword(uint16_t hostAddress, int userId) const
{
    std::lock_guard<std::mutex> lock(_mutex);
    if (userId == MANAGEMENT_USER_ID)
    {
        const auto device = _devices.find(hostAddress);
        return device != _devices.end() && device->second.managementPassword.has_value();
    }
    // True only for a stored password, so it can be false where getPassword returns empty text.
    const TunnelingInterface* tunnel = findHostInterface(hostAddress, userId);
    return tunnel != nullptr && tunnel->password.has_value();
}

Keyring::Device& Keyring::getDevice(uint16_t address)
{
    const auto it = _devices.find(address);
    if (it == _devices.end())
        throw KnxSecurityException("No device found in keyring", 0);
    return it->second;
}

Keyring::TunnelingInterface& Keyring::getTunnelingInterface(uint16_t address)
{
    // The map key is the host's address, so the tunnel's own address needs a scan of all entries.
    // The order is that of findTunnelingInterface, so a write reaches the same entry that a read
    // returns.
    for (auto& entry : _interfaces)
    {
        if (entry.second.address == address)
            return entry.second;
    }
    throw KnxSecurityException("No tunneling interface found in keyring", 0);
}

bool Keyring::hasTunnelingInterface(uint16_t address) const
{
    return findTunnelingInterface(address) != nullptr;
}

// The pointer refers into the map and is valid only while the caller holds the mutex.
const Keyring::TunnelingInterface* Keyring::findTunnelingInterface(uint16_t address) const
{
    // Multimap order: ascending host address, then insertion order.
    for (const auto& entry : _interfaces)
    {
        if (entry.second.address == address)
            return &entry.second;
    }
    return nullptr;
}

const Keyring::TunnelingInterface* Keyring::findHostInterface(uint16_t hostAddress, int userId) const
{
    const auto range = _interfaces.equal_range(hostAddress);
    for (auto it = range.first; it != range.second; ++it)
    {
        // An entry without a user id matches no request.
        if (it->second.userId && *it->second.userId == userId)
            return &it->second;
    }
    return nullptr;
}

} // namespace knxsecurity
} // namespace lumora
