/*
 * Holds an endpoint as protocol code, IPv4 address and port, decoded from the frame's bytes on
 * each call. Construction over given bytes checks only their number; the length byte and the
 * protocol code are taken as they come, so a caller that depends on them has to compare them
 * itself.
 */
#include "frame/knxnetip/structure/Hpai.h"

#include "frame/BigEndian.h"
#include "frame/FieldDescription.h"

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
    // Bytes 01 02 03 04 give 0x01020304.
    return readUInt32(*this, 2);
}

uint16_t Hpai::getPort() const
{
    // Bytes 0E 57 give 14 * 256 + 87 = 3671.
    return readUInt16(*this, 6);
}

void Hpai::setHostProtocolCode(uint8_t code)
{
    setByte(1, code);
}

void Hpai::setIpAddress(uint32_t address)
{
    writeBigEndian(*this, 2, 4, address);
}

void Hpai::setPort(uint16_t port)
{
    writeUInt16(*this, 6, port);
}

void Hpai::toProperties(utility::PropertyCollection& properties) const
{
    describeFrameHeader(properties, *this, "knxnetip", "Hpai");
    describeField(properties, "structure_length", [this] { return getStructureLength(); });
    describeField(properties, "host_protocol_code", [this] { return getHostProtocolCode(); });
    describeField(properties, "ip_address", [this] { return getIpAddress(); });
    describeField(properties, "port_number", [this] { return getPort(); });
}

void Hpai::initialize()
{
    // Code, address and port survive, so a reused structure still names its old endpoint.
    setByte(0, MINIMUM_SIZE);
}

} // namespace knxnetip
} // namespace frame
} // namespace lumora
