/*
 * Searches for devices by multicast on one interface after another and gathers the answers in
 * _devices. Each interface gets a socket of its own; the request names that socket as the reply
 * endpoint, answers are read until the wait runs out, and devices with a recent enough core
 * version are then asked for details from the same local address. The records of an interface
 * reach _devices after all these steps, so an interface that fails adds none. The send, receive
 * and record steps share _socket and depend on it being bound first.
 */
#include "access/ip/details/KnxNetIpDeviceEnumerator.h"

#include "access/ip/details/KnxNetIpDescriptionClient.h"
#include "knx/AbstractFormatter.h"
#include "knxnetip-formats/KnxNetIpFrames.h"

#include <Poco/Exception.h>
#include <Poco/Format.h>
#include <Poco/Logger.h>
#include <Poco/Net/SocketAddress.h>
#include <Poco/Timestamp.h>

namespace lumora {
namespace access {

namespace {

const char* const SEARCH_ADDRESS = "224.0.23.12";
constexpr uint16_t SEARCH_PORT = 3671;
constexpr uint8_t CORE_FAMILY = 2;
constexpr uint8_t MFR_DATA = 0xFE;

Poco::Logger& logger()
{
    return Poco::Logger::get("knx.access.KnxNetIpDeviceEnumerator");
}

// The description client goes straight to the extended search when it is handed a record and does
// not test the version itself. This check is what keeps that request from devices below version 2.
bool isDescribable(const KnxNetIpDeviceRecord& record)
{
    return record.hasService(CORE_FAMILY) && record.getServiceVersion(CORE_FAMILY) >= 2;
}

} // namespace

KnxNetIpDeviceEnumerator::KnxNetIpDeviceEnumerator() = default;

KnxNetIpDeviceEnumerator::~KnxNetIpDeviceEnumerator()
{
    try
    {
        _socket.close();
    }
    catch (...)
    {
        // A destructor must not throw; the socket goes with this object.
    }
}

const std::vector<KnxNetIpDeviceRecord>& KnxNetIpDeviceEnumerator::search()
{
    // search starts afresh, whereas a direct call of searchOnInterface appends to what is there.
    // The returned reference is to this same list, so the next search changes it under the caller.
    _devices.clear();
    for (const Poco::Net::NetworkInterface& networkInterface :
        Poco::Net::NetworkInterface::list(true, true))
    {
        if (isSearchInterface(networkInterface))
            searchOnInterface(networkInterface, false);
    }
    return _devices;
}

bool KnxNetIpDeviceEnumerator::isSearchInterface(const Poco::Net::NetworkInterface& networkInterface)
{
    const auto& addresses = networkInterface.addressList();
    if (addresses.empty())
        return false;
    // The first address alone decides, because searchOnInterface binds to exactly that one. An
    // interface that lists IPv6 first is refused even if an IPv4 address follows.
    const Poco::Net::IPAddress& first = addresses.front().get<Poco::Net::NetworkInterface::IP_ADDRESS>();
    return !first.isLoopback() && first.family() == Poco::Net::IPAddress::IPv4;
}

void KnxNetIpDeviceEnumerator::searchOnInterface(const Poco::Net::NetworkInterface& networkInterface, bool passErrors)
{
    try
    {
        const std::string address =
            networkInterface.addressList().front().get<Poco::Net::NetworkInterface::IP_ADDRESS>().toString();
        if (logger().information())
            logger().information(
                Poco::format("Search devices on interface: %s (%s)", networkInterface.displayName(), address));
        // A new socket for each interface also drops late answers still queued from the interface
        // before.
        _socket.close();
        _socket = Poco::Net::MulticastSocket(Poco::Net::SocketAddress::IPv4);
        _socket.bind(Poco::Net::SocketAddress(address, 0), false);
        // Multicast leaves with a time to live of 1 by default, which ends at the first router; 16
        // lets the request pass multicast routers.
        _socket.setTimeToLive(SEARCH_TTL);
        // Searching on a veth or dummy interface: the request leaves where we bound.
        _socket.setInterface(networkInterface);
        sendSearchRequest();
        std::vector<KnxNetIpDeviceRecord> found;
        receiveSearchResponses(found);
        // Only the records of this interface, described through this interface.
        KnxNetIpDescriptionClient client(address);
        for (KnxNetIpDeviceRecord& record : found)
        {
            // Such a device stays in the list with what its search response said.
            if (!isDescribable(record))
                continue;
            try
            {
                // The assignment happens after describe has returned, so when it throws the record
                // keeps the data of the search response. The inner catch then lets the remaining
                // devices have their turn.
                record = client.describe(record);
            }
            catch (const Poco::Exception& exception)
            {
                logger().warning(Poco::format("Description search failed with error: %s", exception.displayText()));
            }
        }
        _devices.insert(_devices.end(), found.begin(), found.end());
    }
    catch (const Poco::Exception& exception)
    {
        logger().warning(Poco::format("Device search failed with error: %s", exception.displayText()));
        // search passes false and goes on with the next interface; a caller that passes true gets
        // the exception after it was logged.
        if (passErrors)
            throw;
    }
}

void KnxNetIpDeviceEnumerator::sendSearchRequest()
{
    knx::SearchRequestFrame frame;
    // The socket was bound to port 0, so the port the system chose has to be read back here. The
    // devices send their answers to this endpoint.
    const Poco::Net::SocketAddress local = _socket.address();
    frame.getBody().getHpai().setIpAddress(local.host().toString());
    frame.getBody().getHpai().setPort(local.port());
    std::vector<uint8_t> bytes;
    knx::writeTo(frame, bytes);
    _socket.sendTo(bytes.data(), static_cast<int>(bytes.size()), Poco::Net::SocketAddress(SEARCH_ADDRESS, SEARCH_PORT));
}

// Collects answers until none arrives within the wait. A valid one sets the wait back to 500 ms.
// With no valid answer yet, an invalid datagram after 200 ms leaves 300 ms, and another one at 250
// ms takes off 250 and leaves 50 ms. At a wait of 0 the poll still picks up a datagram that is
// already queued.
void KnxNetIpDeviceEnumerator::receiveSearchResponses(std::vector<KnxNetIpDeviceRecord>& found)
{
    long wait = RESPONSE_WAIT_US;
    Poco::Timestamp last;
    std::vector<uint8_t> buffer(MAX_DATAGRAM_SIZE);
    while (_socket.poll(Poco::Timespan(wait), Poco::Net::Socket::SELECT_READ))
    {
        // The last pass shrank the buffer to its datagram; without the full size a longer answer
        // would be cut off.
        buffer.resize(MAX_DATAGRAM_SIZE);
        Poco::Net::SocketAddress sender;
        const int received = _socket.receiveFrom(buffer.data(), static_cast<int>(buffer.size()), sender);
        buffer.resize(received > 0 ? static_cast<std::size_t>(received) : 0);
        knx::SearchResponseFrame frame;
        if (readFrame(buffer, frame))
        {
            addDevice(frame, found);
            last.update();
            wait = RESPONSE_WAIT_US;
            continue;
        }
        // Invalid datagrams do not extend the wait; each takes off the time since the last valid one.
        const long elapsed = static_cast<long>(last.elapsed());
        wait = wait > elapsed ? wait - elapsed : 0;
    }
}

// A parser exception means the same as an invalid frame here: a stray datagram must not end the
// search of the whole interface.
bool KnxNetIpDeviceEnumerator::readFrame(const std::vector<uint8_t>& bytes, knx::SearchResponseFrame& frame)
{
    try
    {
        knx::readFrom(frame, bytes);
        return frame.isValid();
    }
    catch (...)
    {
        return false;
    }
}

void KnxNetIpDeviceEnumerator::addDevice(knx::SearchResponseFrame& frame, std::vector<KnxNetIpDeviceRecord>& found)
{
    KnxNetIpDeviceRecord record;
    record.setNetworkInterface(Ipv4Address(_socket.address().host().toString()));
    knx::SearchResponseBody& body = frame.getBody();
    // Address and port are those of the control endpoint inside the response, not of the
    // datagram's sender. The description client later sends its request there.
    record.setIpAddress(body.getControlEndpoint().getIpAddress());
    record.setPort(body.getControlEndpoint().getPort());
    record.setDeviceInformation(body.getDeviceInformation());
    record.setSupportedServices(body.getSupportedServices().getServices());
    record.setManufacturerServices(readManufacturerServices(body.getAdditionalDibs()));
    found.push_back(record);
}

KnxNetIpDeviceRecord::Services KnxNetIpDeviceEnumerator::readManufacturerServices(const std::vector<uint8_t>& blocks)
{
    KnxNetIpDeviceRecord::Services services;
    std::size_t offset = 0;
    while (offset < blocks.size())
    {
        const std::size_t length = blocks[offset];
        // A block needs at least its length and type byte, and a length of 0 would keep the loop
        // on the same spot for good. A length beyond the rest would read past the end. Either one
        // stops the walk, since the start of the next block is then unknown; entries found so far
        // are kept.
        if (length < 2 || length > blocks.size() - offset)
        {
            if (logger().warning())
                logger().warning("Invalid additional DIP (Structure Length). Ignore it.");
            break;
        }
        const uint8_t* block = blocks.data() + offset;
        // The code stands in bytes 2 and 3, high byte first: 00 FA gives 0x00FA. A block too short
        // to hold it gets 0, which does not match.
        const uint16_t manufacturer = length > 3 ? static_cast<uint16_t>((block[2] << 8) | block[3]) : 0;
        // The length test comes first and covers the reads up to block[7]. The block 08 FE 00 FA
        // 01 04 07 01 passes all tests and adds the pair (7, 1). A longer block still yields one
        // pair.
        if (length > 7 && block[1] == MFR_DATA && manufacturer == OWN_MANUFACTURER_CODE && block[4] == 1
            && block[5] == 4)
            services.emplace_back(block[6], block[7]);
        offset += length;
    }
    return services;
}

} // namespace access
} // namespace lumora
