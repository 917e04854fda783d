#ifndef Lumora_Connector_Packet_INCLUDED
#define Lumora_Connector_Packet_INCLUDED

#include "utility/PropertyCollection.h"

#include <Poco/Exception.h>
#include <Poco/Timestamp.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace lumora {
namespace connector {

/// Everything that travels through connectors: a byte vector plus a small
/// property collection of its own ("frame.timestamp", "frame.protocol",
/// "frame.connector_description").
///
/// Packets are always held by std::shared_ptr. A packet is filled by one
/// thread before it is handed on and then read by others; the byte vector is
/// not locked, the property collection has its own lock. The three packet
/// properties exist only when the process-wide switch
/// (setPropertiesEnabled) was on when the packet was made.
class Packet
{
public:
    using Ptr = std::shared_ptr<Packet>;
    using Bytes = std::vector<unsigned char>;

    /// No bytes.
    Packet();
    /// count zero bytes.
    explicit Packet(std::size_t count);
    /// A copy of bytes.
    explicit Packet(const Bytes& bytes);
    virtual ~Packet();

    /// Brings the bytes up to date (as getBuffer) and sets "frame.data" (a
    /// copy of the bytes) and "frame.size" (unsigned int) in properties.
    /// Subclasses call it first and add their own keys.
    virtual void toProperties(utility::PropertyCollection& properties);
    /// The number of bytes.
    virtual std::size_t size() const;
    /// The bytes become exactly length bytes copied from data; returns length.
    virtual std::size_t read(const unsigned char* data, std::size_t length);
    /// Copies all bytes to buffer and returns their number. Throws
    /// Poco::Exception "Invalid Buffer" (nothing copied) when length is
    /// shorter than the packet.
    virtual std::size_t write(unsigned char* buffer, std::size_t length) const;

    /// The byte vector after a subclass that keeps its data in another form
    /// has written itself into it (size, then write).
    Bytes& getBuffer();
    /// read(data, length) when data is not null and length not 0; else 0.
    std::size_t setBuffer(const unsigned char* data, std::size_t length);
    /// Replaces the bytes by a copy.
    void assignBuffer(const Bytes& bytes);

    utility::PropertyCollection& getProperties();
    const utility::PropertyCollection& getProperties() const;
    /// A copy of the packet's properties with toProperties added: the full
    /// description of the packet.
    utility::PropertyCollection toPropertyCollection();

    /// "frame.timestamp" = now, when the switch is on.
    void setTimestamp();
    /// Poco::NotFoundException when absent, Poco::InvalidAccessException when
    /// empty, Poco::BadCastException when it holds another type.
    Poco::Timestamp getTimestamp() const;
    /// "frame.protocol" = protocol, when the switch is on.
    void setProtocol(const std::string& protocol);
    /// "frame.protocol" (getPropertyString errors).
    std::string getProtocol() const;
    /// "frame.connector_description" = description, when the switch is on.
    void setConnectorDescription(const std::string& description);
    /// "frame.connector_description" (getPropertyString errors).
    std::string getConnectorDescription() const;

    /// The process-wide switch, on at program start. Any thread; read
    /// without locking.
    static void setPropertiesEnabled(bool enabled);
    static bool isPropertiesEnabled();

protected:
    /// Stamps now and sets the protocol and connector description empty.
    void initProperties();

private:
    Bytes _bytes;
    utility::PropertyCollection _properties;
};

/// The shared pointer under which packets cross into the user interface.
using PacketPtr = Packet::Ptr;

/// packet as a T, sharing ownership, when it is one; otherwise an empty
/// pointer, or Poco::Exception "Packet conversion failed" when mustConvert.
template <typename T>
std::shared_ptr<T> castPacket(const Packet::Ptr& packet, bool mustConvert)
{
    std::shared_ptr<T> result = std::dynamic_pointer_cast<T>(packet);
    if (!result && mustConvert)
        throw Poco::Exception("Packet conversion failed");
    return result;
}

} // namespace connector
} // namespace lumora

#endif
