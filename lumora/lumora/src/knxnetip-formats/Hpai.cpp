/*
 * Implements the address field and the two small structures that start with their own length, the
 * endpoint information and the connection header.
 */
#include "knxnetip-formats/Hpai.h"

namespace lumora {
namespace knx {

IpAddressFormatter::~IpAddressFormatter() = default;

void IpAddressFormatter::reset()
{
    _address = access::Ipv4Address();
}

int IpAddressFormatter::read(const Buffer& buffer)
{
    _address = access::Ipv4Address(buffer.getRange(0, 4), 4);
    return 4;
}

int IpAddressFormatter::write(Buffer& buffer)
{
    buffer.check(3);
    buffer.setRange(0, _address.data(), 4);
    return 4;
}

Hpai::Hpai()
{
    add(&_length);
    add(&_hostProtocol);
    add(&_address);
    add(&_port);
    reset();
}

Hpai::~Hpai() = default;

void Hpai::reset()
{
    // One byte each for length and protocol, four for the address and two for the port.
    _length.value = 8;
    _hostProtocol.value = IPV4_UDP;
}

void Hpai::setIpAddress(const std::string& text)
{
    _address.setAddress(access::Ipv4Address(text));
}

ConnectionHeader::ConnectionHeader()
{
    add(&_length);
    add(&_channelId);
    add(&_sequenceCounter);
    add(&_status);
    // Must follow the add calls, since reset takes the length from size(), which counts the
    // registered fields.
    reset();
}

ConnectionHeader::~ConnectionHeader() = default;

void ConnectionHeader::reset()
{
    _length.value = static_cast<uint8_t>(size());
    _status.value = 0;
}

} // namespace knx
} // namespace lumora
