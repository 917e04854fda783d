#ifndef Lumora_Access_KnxNetIpDescriptionClient_INCLUDED
#define Lumora_Access_KnxNetIpDescriptionClient_INCLUDED

#include "knxnetip-formats/KnxNetIpDeviceRecord.h"

#include <Poco/Net/DatagramSocket.h>

#include <cstdint>
#include <string>
#include <vector>

namespace lumora {
namespace frame {
namespace knxnetip {
class KnxNetIpFrame;
}
}
namespace access {

/// Asks one KNXnet/IP server by unicast UDP what it is: a DESCRIPTION_REQUEST
/// and, for a server with core version 2 or later, a SEARCH_REQUEST_EXTENDED
/// asking for the secured service families and the tunnelling slots. Each
/// request waits at most 1 s for exactly one datagram; the answers fill a
/// KnxNetIpDeviceRecord. Synchronous, no locks: one thread at a time.
class KnxNetIpDescriptionClient
{
public:
    static constexpr long RESPONSE_TIMEOUT_US = 1000000;
    static constexpr std::size_t MAX_DATAGRAM_SIZE = 300;

    KnxNetIpDescriptionClient();
    explicit KnxNetIpDescriptionClient(const std::string& localInterface);
    /// Closes the socket; never throws.
    ~KnxNetIpDescriptionClient();
    KnxNetIpDescriptionClient(const KnxNetIpDescriptionClient&) = delete;
    KnxNetIpDescriptionClient& operator=(const KnxNetIpDescriptionClient&) = delete;

    /// Description (and, for core version 2, extended search) of the server;
    /// the reference is valid until the next operation on this client.
    const KnxNetIpDeviceRecord& describe(const std::string& localInterface, const std::string& remoteHost,
        uint16_t port, bool natMode);
    /// The same with the client's local interface and NAT mode.
    const KnxNetIpDeviceRecord& describe(const std::string& remoteHost, uint16_t port);
    /// Only the extended search on the record's address and port; fields the
    /// answer does not carry keep the record's values.
    const KnxNetIpDeviceRecord& describe(const KnxNetIpDeviceRecord& record);

    const KnxNetIpDeviceRecord& getResult() const { return _result; }

private:
    const KnxNetIpDeviceRecord& describeServer();
    void extendedSearch();
    void bindSocket();
    std::vector<uint8_t> hpai() const;
    void sendDescriptionRequest();
    void sendExtendedSearchRequest();
    void sendFrame(uint16_t serviceType, const std::vector<uint8_t>& body);
    void receiveResponse(frame::knxnetip::KnxNetIpFrame& frame, uint16_t expectedServiceType);
    void processResponse(const frame::knxnetip::KnxNetIpFrame& frame);

    Poco::Net::DatagramSocket _socket;
    std::string _localInterface;
    std::string _remoteHost;
    uint16_t _remotePort = 0;
    bool _natMode = false;
    KnxNetIpDeviceRecord _result;
};

} // namespace access
} // namespace lumora

#endif
