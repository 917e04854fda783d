/*
 * Questions one KNXnet/IP server and turns the blocks of its answers into a device record. Every
 * exchange takes the same path: bind a new socket, send a request that carries the local endpoint,
 * wait for a datagram, check it, and write its blocks into _result. The first answer decides
 * whether a second exchange follows, and the second adds to the record instead of starting it
 * again. Target, interface and NAT mode are members, so they carry over to later calls. A failure
 * leaves as an exception, and _result then holds what was written before it.
 */
#include "access/ip/details/KnxNetIpDescriptionClient.h"

#include "frame/knxnetip/KnxNetIpFrame.h"
#include "frame/knxnetip/body/DescriptionResponseBody.h"
#include "frame/knxnetip/body/ExtendedSearchResponseBody.h"
#include "frame/knxnetip/dib/DeviceInformationDIB.h"
#include "frame/knxnetip/dib/ExtendedDeviceInformationDIB.h"
#include "frame/knxnetip/dib/SecureServicesDIB.h"
#include "frame/knxnetip/dib/SupportedServicesDIB.h"
#include "frame/knxnetip/dib/TunnellingInformationDIB.h"

#include <Poco/Exception.h>
#include <Poco/Net/SocketAddress.h>

#include <optional>

namespace lumora {
namespace access {

namespace {

constexpr uint16_t DESCRIPTION_REQUEST = 0x0203;
constexpr uint16_t DESCRIPTION_RESPONSE = 0x0204;
constexpr uint16_t SEARCH_REQUEST_EXTENDED = 0x020B;
constexpr uint16_t SEARCH_RESPONSE_EXTENDED = 0x020C;
// Id of the service family whose version decides whether the extended search is sent.
constexpr uint8_t CORE_FAMILY = 2;

// Copies the families as (id, version) pairs in the order of the block; duplicates stay and an
// empty block gives an empty list.
KnxNetIpDeviceRecord::Services toServices(frame::knxnetip::SupportedServicesDIB& block)
{
    KnxNetIpDeviceRecord::Services services;
    for (const auto& family : block.getServiceFamilies())
        services.emplace_back(family.getId(), family.getVersion());
    return services;
}

/// Writes the blocks that are there into record; absent ones leave their fields.
void fillRecord(KnxNetIpDeviceRecord& record, const std::optional<frame::knxnetip::DeviceInformationDIB>& device,
    std::optional<frame::knxnetip::SupportedServicesDIB> supported,
    std::optional<frame::knxnetip::SecureServicesDIB> secured,
    const std::optional<frame::knxnetip::ExtendedDeviceInformationDIB>& extended,
    std::optional<frame::knxnetip::TunnellingInformationDIB> tunnelling)
{
    if (device)
    {
        record.setMedium(device->getMedium());
        record.setDeviceStatus(device->getDeviceStatus());
        record.setIndividualAddress(device->getIndividualAddress());
        record.setProjectInstallationId(device->getProjectInstallationId());
        record.setSerialNumber(knx::SixByteArray(device->getSerialNumber()));
        record.setMulticastAddress(Ipv4Address(device->getRoutingMulticastAddress()));
        record.setMacAddress(knx::SixByteArray(device->getMacAddress()));
        record.setFriendlyName(device->getDeviceFriendlyName());
    }
    // The parameters taken by value are this function's own copies; that is what lets toServices
    // take them by non-const reference.
    if (supported)
        record.setSupportedServices(toServices(*supported));
    if (secured)
        record.setSecureServices(toServices(*secured));
    if (extended)
    {
        record.setMediumStatus(extended->getMediumStatus());
        record.setMaxLocalApduLength(extended->getMaximalLocalApduLength());
        record.setMaskVersion(extended->getDeviceDescriptorType0());
    }
    if (tunnelling)
    {
        record.setTunnelingMaxApduLength(tunnelling->getMaximalApduLength());
        // The list is built completely first, so the record gets all slots of the block in one
        // call.
        std::vector<TunnelingSlotInfo> slots;
        for (const auto& slot : tunnelling->getTunnellingSlots())
            slots.emplace_back(slot.getIndividualAddress(), slot.getStatus());
        record.setTunnelingSlots(slots);
    }
}

} // namespace

KnxNetIpDescriptionClient::KnxNetIpDescriptionClient() = default;

KnxNetIpDescriptionClient::KnxNetIpDescriptionClient(const std::string& localInterface) :
    _localInterface(localInterface)
{
}

KnxNetIpDescriptionClient::~KnxNetIpDescriptionClient()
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

const KnxNetIpDeviceRecord& KnxNetIpDescriptionClient::describe(const std::string& localInterface,
    const std::string& remoteHost, uint16_t port, bool natMode)
{
    // Interface and NAT mode stay set for later calls of the shorter overloads, even when this
    // call ends in an exception.
    _localInterface = localInterface;
    _remoteHost = remoteHost;
    _remotePort = port;
    _natMode = natMode;
    return describeServer();
}

const KnxNetIpDeviceRecord& KnxNetIpDescriptionClient::describe(const std::string& remoteHost, uint16_t port)
{
    _remoteHost = remoteHost;
    _remotePort = port;
    return describeServer();
}

const KnxNetIpDeviceRecord& KnxNetIpDescriptionClient::describe(const KnxNetIpDeviceRecord& record)
{
    _remoteHost = record.getIpAddress().toString();
    _remotePort = record.getPort();
    // Has to come before the search: processResponse writes into _result, and copying the record
    // afterwards would wipe out the answer.
    _result = record;
    extendedSearch();
    return _result;
}

const KnxNetIpDeviceRecord& KnxNetIpDescriptionClient::describeServer()
{
    // Starts from an empty record, so that no field of a server described earlier shows through
    // where this one sends no block.
    _result = KnxNetIpDeviceRecord();
    bindSocket();
    sendDescriptionRequest();
    frame::knxnetip::KnxNetIpFrame frame;
    receiveResponse(frame, DESCRIPTION_RESPONSE);
    processResponse(frame);
    // Judged by the answer just written to _result. A server that lists the family with version 1,
    // or does not list it, ends with the description alone. When the extended search throws, the
    // caller gets the exception, but getResult still returns what the description had filled in.
    if (_result.hasService(CORE_FAMILY) && _result.getServiceVersion(CORE_FAMILY) >= 2)
        extendedSearch();
    return _result;
}

void KnxNetIpDescriptionClient::extendedSearch()
{
    // Binding again replaces the socket of the description exchange, and datagrams still queued
    // there go with it. The request is built afterwards and so carries the new local port.
    bindSocket();
    sendExtendedSearchRequest();
    frame::knxnetip::KnxNetIpFrame frame;
    receiveResponse(frame, SEARCH_RESPONSE_EXTENDED);
    processResponse(frame);
}

void KnxNetIpDescriptionClient::bindSocket()
{
    _socket.close();
    // A fresh socket each time: a closed POCO socket cannot be bound again.
    _socket = Poco::Net::DatagramSocket(Poco::Net::SocketAddress::IPv4);
    const std::string local = _localInterface.empty() ? std::string("0.0.0.0") : _localInterface;
    // Port 0 lets the system pick a free port, which hpai reads back from the socket. The false
    // asks for no address reuse, so the port is not shared.
    _socket.bind(Poco::Net::SocketAddress(local, 0), false);
}

std::vector<uint8_t> KnxNetIpDescriptionClient::hpai() const
{
    Ipv4Address address;
    uint16_t port = 0;
    if (_natMode)
        address = Ipv4Address(_localInterface.empty() ? std::string("0.0.0.0") : _localInterface);
    else
    {
        const Poco::Net::SocketAddress local = _socket.address();
        address = Ipv4Address(local.host().toString());
        port = local.port();
    }
    std::vector<uint8_t> bytes{8, 0x01};
    bytes.insert(bytes.end(), address.data(), address.data() + 4);
    bytes.push_back(static_cast<uint8_t>(port >> 8));
    bytes.push_back(static_cast<uint8_t>(port & 0xFF));
    return bytes;
}

void KnxNetIpDescriptionClient::sendDescriptionRequest()
{
    sendFrame(DESCRIPTION_REQUEST, hpai());
}

void KnxNetIpDescriptionClient::sendExtendedSearchRequest()
{
    std::vector<uint8_t> body = hpai();
    // Search request parameter "request DIBs": secured service families, tunnelling information.
    const uint8_t srp[] = {4, 0x04, 0x06, 0x07};
    // The first byte of the block counts the whole block: length, type and two requested block
    // types make 4. Asking for one more type means raising it as well.
    body.insert(body.end(), srp, srp + sizeof(srp));
    sendFrame(SEARCH_REQUEST_EXTENDED, body);
}

void KnxNetIpDescriptionClient::sendFrame(uint16_t serviceType, const std::vector<uint8_t>& body)
{
    const frame::knxnetip::KnxNetIpFrame frame(serviceType, body);
    const std::vector<uint8_t> bytes = frame.getVector();
    _socket.sendTo(bytes.data(), static_cast<int>(bytes.size()), Poco::Net::SocketAddress(_remoteHost, _remotePort));
}

// Runs the datagram through checks that build on each other: arrival in time, valid frame,
// expected service type, valid body. The first one that fails throws, so processResponse sees just
// frames that passed them all. A datagram of another service type is not skipped; it ends the
// exchange.
void KnxNetIpDescriptionClient::receiveResponse(frame::knxnetip::KnxNetIpFrame& frame, uint16_t expectedServiceType)
{
    if (!_socket.poll(Poco::Timespan(RESPONSE_TIMEOUT_US), Poco::Net::Socket::SELECT_READ))
        throw Poco::Exception("Timeout KNXnet/IP description response frame", 0);
    std::vector<uint8_t> buffer(MAX_DATAGRAM_SIZE);
    Poco::Net::SocketAddress sender;
    const int received = _socket.receiveFrom(buffer.data(), static_cast<int>(buffer.size()), sender);
    // Cuts the buffer to what arrived, so that the unused zero bytes behind the datagram are not
    // parsed as part of the frame.
    buffer.resize(received > 0 ? static_cast<std::size_t>(received) : 0);
    frame = frame::knxnetip::KnxNetIpFrame(buffer);
    if (!frame.isValid())
        throw Poco::Exception("Rcvd invalid KNXnet/IP frame", 0);
    if (frame.getServiceType() != expectedServiceType)
        throw Poco::Exception("Unexpected KNXnet/IP frame", 0);
    // This body is created for the check alone; processResponse parses the frame's body again into
    // the class it needs.
    const std::shared_ptr<frame::AbstractProtocolFrame> body = frame.createBody();
    if (!body || !body->isValid())
        throw Poco::Exception("Rcvd invalid KNXnet/IP response frame", 0);
}

void KnxNetIpDescriptionClient::processResponse(const frame::knxnetip::KnxNetIpFrame& frame)
{
    // Interface, address and port come from the socket and the target of the request, not from the
    // answer, so they are set for both kinds of response.
    _result.setNetworkInterface(Ipv4Address(_socket.address().host().toString()));
    _result.setIpAddress(Ipv4Address(_remoteHost));
    _result.setPort(_remotePort);
    if (frame.getServiceType() == DESCRIPTION_RESPONSE)
    {
        const frame::knxnetip::DescriptionResponseBody body(frame.getBody());
        // A description response is read for two kinds of block. The empty optionals make
        // fillRecord leave the secure services, the extended device information and the tunnelling
        // fields alone.
        fillRecord(_result, body.getDeviceInformationDIB(), body.getSupportedServicesDIB(), std::nullopt,
            std::nullopt, std::nullopt);
        return;
    }
    // receiveResponse lets through just the two service types its callers ask for, so what is left
    // here is the extended search response.
    const frame::knxnetip::ExtendedSearchResponseBody body(frame.getBody());
    fillRecord(_result, body.getDeviceInformationDIB(), body.getSupportedServicesDIB(), body.getSecureServicesDIB(),
        body.getExtendedDeviceInformationDIB(), body.getTunnellingInformationDIB());
}

} // namespace access
} // namespace lumora
