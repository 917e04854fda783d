#ifndef Lumora_KnxnetipFormats_Hpai_INCLUDED
#define Lumora_KnxnetipFormats_Hpai_INCLUDED

#include "knx/ByteFormatter.h"
#include "knx/Formatter.h"
#include "knx/WordFormatter.h"
#include "knxnetip-formats/Ipv4Address.h"

#include <string>

namespace lumora {
namespace knx {

/// Four address bytes in order; always valid; reset gives 0.0.0.0.
class IpAddressFormatter : public AbstractFormatter
{
public:
    ~IpAddressFormatter() override;
    int size() const override { return 4; }
    bool isValid() const override { return true; }
    void reset() override;
    int read(const Buffer& buffer) override;
    int write(Buffer& buffer) override;

    const access::Ipv4Address& getAddress() const { return _address; }
    void setAddress(const access::Ipv4Address& address) { _address = address; }

private:
    access::Ipv4Address _address;
};

/// Host protocol address information, 8 bytes: structure length (8), host
/// protocol code (1 UDP, 2 TCP), IPv4 address, port. Always valid: neither
/// the length nor the code is compared on reading.
class Hpai : public Formatter
{
public:
    enum HostProtocol : uint8_t
    {
        IPV4_UDP = 1,
        IPV4_TCP = 2
    };

    Hpai();
    ~Hpai() override;
    /// Structure length 8, host protocol 1; address and port stay.
    void reset() override;

    uint8_t getHostProtocolCode() const { return _hostProtocol.value; }
    void setHostProtocolCode(uint8_t code) { _hostProtocol.value = code; }
    const access::Ipv4Address& getIpAddress() const { return _address.getAddress(); }
    /// Dotted decimal text (Ipv4Address's rules and exceptions).
    void setIpAddress(const std::string& text);
    void setIpAddress(const access::Ipv4Address& address) { _address.setAddress(address); }
    uint16_t getPort() const { return _port.value; }
    void setPort(uint16_t port) { _port.value = port; }

private:
    ByteFormatter _length;
    ByteFormatter _hostProtocol;
    IpAddressFormatter _address;
    WordFormatter _port;
};

/// Connection header of data requests and acknowledgements, 4 bytes:
/// structure length (4), channel id, sequence counter, status. Always valid.
class ConnectionHeader : public Formatter
{
public:
    ConnectionHeader();
    ~ConnectionHeader() override;
    /// Structure length 4, status 0.
    void reset() override;

    uint8_t getChannelId() const { return _channelId.value; }
    void setChannelId(uint8_t id) { _channelId.value = id; }
    uint8_t getSequenceCounter() const { return _sequenceCounter.value; }
    void setSequenceCounter(uint8_t counter) { _sequenceCounter.value = counter; }
    uint8_t getStatus() const { return _status.value; }
    void setStatus(uint8_t status) { _status.value = status; }

private:
    ByteFormatter _length;
    ByteFormatter _channelId;
    ByteFormatter _sequenceCounter;
    ByteFormatter _status;
};

} // namespace knx
} // namespace lumora

#endif
