#ifndef Lumora_Access_KnxNetIpDeviceEnumerator_INCLUDED
#define Lumora_Access_KnxNetIpDeviceEnumerator_INCLUDED

#include "knxnetip-formats/KnxNetIpDeviceRecord.h"

#include <Poco/Net/MulticastSocket.h>
#include <Poco/Net/NetworkInterface.h>

#include <vector>

namespace lumora {
namespace knx {
class SearchResponseFrame;
}
namespace access {

/// Finds the KNXnet/IP devices reachable from this host: a SEARCH_REQUEST to
/// 224.0.23.12:3671 on every IPv4 interface that is up and not loopback, the
/// SEARCH_RESPONSEs collected into records (interface after interface, in
/// arrival order, nothing merged), core version 2 devices completed by the
/// description client on the interface where they were found.
/// Blocks the caller for at least 500 ms per interface; one thread at a time.
class KnxNetIpDeviceEnumerator
{
public:
    static constexpr long RESPONSE_WAIT_US = 500000;
    static constexpr std::size_t MAX_DATAGRAM_SIZE = 300;
    static constexpr int SEARCH_TTL = 16;
    /// The maker's own KNX manufacturer code that marks its MFR_DATA block.
    static constexpr uint16_t OWN_MANUFACTURER_CODE = 0x00FA;

    KnxNetIpDeviceEnumerator();
    ~KnxNetIpDeviceEnumerator();
    KnxNetIpDeviceEnumerator(const KnxNetIpDeviceEnumerator&) = delete;
    KnxNetIpDeviceEnumerator& operator=(const KnxNetIpDeviceEnumerator&) = delete;

    /// A complete search; errors of one interface are logged and skip it.
    const std::vector<KnxNetIpDeviceRecord>& search();
    /// True for an interface a search or description goes out on: it has an
    /// IPv4 address and its first address is IPv4 and not loopback.
    static bool isSearchInterface(const Poco::Net::NetworkInterface& networkInterface);
    /// One interface (its first address); errors passed on when asked.
    void searchOnInterface(const Poco::Net::NetworkInterface& networkInterface, bool passErrors);
    const std::vector<KnxNetIpDeviceRecord>& getDevices() const { return _devices; }

    /// (family, version) entries of the maker's MFR_DATA blocks among the
    /// additional blocks of a search response.
    static KnxNetIpDeviceRecord::Services readManufacturerServices(const std::vector<uint8_t>& blocks);

private:
    void sendSearchRequest();
    void receiveSearchResponses(std::vector<KnxNetIpDeviceRecord>& found);
    static bool readFrame(const std::vector<uint8_t>& bytes, knx::SearchResponseFrame& frame);
    void addDevice(knx::SearchResponseFrame& frame, std::vector<KnxNetIpDeviceRecord>& found);

    Poco::Net::MulticastSocket _socket;
    std::vector<KnxNetIpDeviceRecord> _devices;
};

} // namespace access
} // namespace lumora

#endif
