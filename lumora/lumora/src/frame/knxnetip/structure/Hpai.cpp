#include "frame/knxnetip/structure/Hpai.h"

#include "frame/BigEndian.h"
#include "frame/FieldGuard.h"

namespace lumora {
namespace frame {
namespace knxnetip {

Hpai::Hpai(const uint8_t* data, uint32_t size, bool attach) :
    AbstractProtocolFrame(data, size, attach)
{
    if (size < MINIMUM_SIZE)
        throw BufferTooSmallException();
}

Hpai::Hpai() :
    AbstractProtocolFrame(MINIMUM_SIZE)
{
    setByte(0, MINIMUM_SIZE);
}

uint8_t Hpai::getStructureLength() const
{
    return getByte(0);
}

uint8_t Hpai::getHostProtocolCode() const
{
    return getByte(1);
}

uint32_t Hpai::getIpAddress() const
{
    return readUint32(*this, 2);
}

uint16_t Hpai::getPort() const
{
    return readUint16(*this, 6);
}

void Hpai::setHostProtocolCode(uint8_t code)
{
    setByte(1, code);
}

void Hpai::setIpAddress(uint32_t address)
{
    writeUint32(*this, 2, address);
}

void Hpai::setPort(uint16_t port)
{
    writeUint16(*this, 6, port);
}

void Hpai::toProperties(utility::PropertyCollection& properties) const
{
    Buffer::toProperties(properties);
    properties.setProperty("frame.protocol", std::string("knxnetip"));
    properties.setProperty("frame.name", std::string("Hpai"));
    describeField(properties, "structure_length", [this] { return getStructureLength(); });
    describeField(properties, "host_protocol_code", [this] { return getHostProtocolCode(); });
    describeField(properties, "ip_address", [this] { return getIpAddress(); });
    describeField(properties, "port_number", [this] { return getPort(); });
}

void Hpai::initialize()
{
    setByte(0, MINIMUM_SIZE);
}

} // namespace knxnetip
} // namespace frame
} // namespace lumora
