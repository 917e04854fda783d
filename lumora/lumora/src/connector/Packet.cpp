/*
 * Keeps a packet's bytes in a vector and its descriptive values in a property collection beside
 * it. A process-wide flag decides in the constructors and the descriptive setters whether those
 * values are written; the getters do not look at it. Subclasses may hold their data in another
 * form by overriding size, read and write, and getBuffer then refreshes the vector through size
 * and write.
 */
#include "connector/Packet.h"

#include "connector/SdkKeys.h"
#include "utility/DescriptionWriter.h"

#include <atomic>
#include <cstring>

namespace lumora {
namespace connector {

namespace {

// A plain flag in effect: written rarely (once at start-up), read for every
// packet. Atomic only so that the rare write is well-defined.
std::atomic<bool> propertiesEnabled{true};

} // namespace

Packet::Packet()
{
    if (isPropertiesEnabled())
        initProperties();
}

Packet::Packet(std::size_t count) :
    _bytes(count, 0)
{
    if (isPropertiesEnabled())
        initProperties();
}

Packet::Packet(const Bytes& bytes) :
    _bytes(bytes)
{
    if (isPropertiesEnabled())
        initProperties();
}

Packet::~Packet() = default;

void Packet::initProperties()
{
    _properties.setProperty(keys::FRAME_TIMESTAMP, Poco::Timestamp());
    _properties.setProperty(keys::FRAME_PROTOCOL, std::string());
    _properties.setProperty(keys::FRAME_CONNECTOR_DESCRIPTION, std::string());
}

void Packet::toProperties(utility::PropertyCollection& properties)
{
    const Bytes& bytes = getBuffer();
    utility::DescriptionWriter::setBytes(properties, "frame.data", bytes.data(), bytes.size());
    utility::DescriptionWriter::setNumber(properties, "frame.size", static_cast<unsigned int>(bytes.size()));
}

std::size_t Packet::size() const
{
    return _bytes.size();
}

std::size_t Packet::read(const unsigned char* data, std::size_t length)
{
    // data must not point into this packet's own vector, which assign does not allow. Called
    // directly with length 0, this empties the packet.
    _bytes.assign(data, data + length);
    return length;
}

std::size_t Packet::write(unsigned char* buffer, std::size_t length) const
{
    // A longer buffer is fine: 4 bytes into a buffer of 10 copies 4, returns 4 and leaves the
    // other 6 untouched.
    if (length < _bytes.size())
        throw Poco::Exception("Invalid Buffer");
    // An empty vector may give a null data pointer, which memcpy must not get even for 0 bytes.
    if (!_bytes.empty())
        std::memcpy(buffer, _bytes.data(), _bytes.size());
    return _bytes.size();
}

Packet::Bytes& Packet::getBuffer()
{
    // A subclass that keeps its data elsewhere serialises itself here; with
    // the base's size and write the vector stays as it is.
    std::size_t wanted = size();
    if (wanted != 0 && wanted != _bytes.size())
    {
        // Written to a separate vector and swapped in last, so a write that throws leaves the old
        // bytes in place. The swap invalidates data pointers taken from the vector earlier.
        Bytes serialised(wanted, 0);
        write(serialised.data(), serialised.size());
        _bytes.swap(serialised);
    }
    return _bytes;
}

std::size_t Packet::setBuffer(const unsigned char* data, std::size_t length)
{
    // Refused input keeps the old bytes, so this call cannot be used to empty a packet.
    if (data == nullptr || length == 0)
        return 0;
    return read(data, length);
}

void Packet::assignBuffer(const Bytes& bytes)
{
    if (&bytes != &_bytes)
        _bytes = bytes;
}

utility::PropertyCollection& Packet::getProperties()
{
    return _properties;
}

const utility::PropertyCollection& Packet::getProperties() const
{
    return _properties;
}

utility::PropertyCollection Packet::toPropertyCollection()
{
    // toProperties fills the copy, so the byte dump never lands in the packet's own properties.
    utility::PropertyCollection description(_properties);
    toProperties(description);
    return description;
}

void Packet::setTimestamp()
{
    // The flag counts as it is now: a packet made while it was off gains just this key once it is
    // on.
    if (isPropertiesEnabled())
        _properties.setProperty(keys::FRAME_TIMESTAMP, Poco::Timestamp());
}

Poco::Timestamp Packet::getTimestamp() const
{
    return _properties.getProperty(keys::FRAME_TIMESTAMP).extract<Poco::Timestamp>();
}

void Packet::setProtocol(const std::string& protocol)
{
    if (isPropertiesEnabled())
        _properties.setProperty(keys::FRAME_PROTOCOL, protocol);
}

std::string Packet::getProtocol() const
{
    return _properties.getPropertyString(keys::FRAME_PROTOCOL);
}

void Packet::setConnectorDescription(const std::string& description)
{
    if (isPropertiesEnabled())
        _properties.setProperty(keys::FRAME_CONNECTOR_DESCRIPTION, description);
}

std::string Packet::getConnectorDescription() const
{
    return _properties.getPropertyString(keys::FRAME_CONNECTOR_DESCRIPTION);
}

void Packet::setPropertiesEnabled(bool enabled)
{
    // Relaxed order is enough because the flag publishes no other data; packets that already exist
    // keep the properties they have.
    propertiesEnabled.store(enabled, std::memory_order_relaxed);
}

bool Packet::isPropertiesEnabled()
{
    return propertiesEnabled.load(std::memory_order_relaxed);
}

} // namespace connector
} // namespace lumora
