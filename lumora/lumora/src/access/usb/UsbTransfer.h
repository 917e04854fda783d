#ifndef Lumora_Access_Usb_UsbTransfer_INCLUDED
#define Lumora_Access_Usb_UsbTransfer_INCLUDED

// The KNX USB port.
//
// UsbTransfer            transfer values of the KNX USB standard; splitting a
//                        transfer body into 64-byte HID reports
// UsbReportAssembler     joins received reports into transfers (receive worker)
// UsbPacket              one raw received report (global namespace)
// DeviceFeaturePacket    one joined device feature transfer
// UsbPortTransport       queue connector over the HID driver; reads reports
//                        on its receive worker, joins them, writes reports
// UsbPortTransportDriver the transport on io::usb::UsbDriverImpl
// UsbPort                the KNX port for a KNX USB interface
// UsbPortEnumerator      finds and probes the accepted KNX USB interfaces
//
// Calling sequence:
//   send:    UsbPort::txImpl -> convertFromCemi -> splitIntoReports
//            -> transport send/txImpl -> driver write (sender's thread)
//   receive: transport receive worker -> driver read (<= 200 ms)
//            -> UsbReportAssembler -> notifyRx: UsbPacket per report, then one
//            KnxPacket (tunnel) or DeviceFeaturePacket (feature service)
//            -> UsbPort::onTransportRx (same thread: the transport's handler
//            is synchronous) -> convertToCemi -> KnxPort::notifyRx
//   feature: UsbPort::sendDeviceFeatureGet registers a scoped queue on the
//            transport, sends Get, waits for the Response packet
// Ownership: the port owns its transport, the transport owns its driver, the
// driver owns its HID device; the transport reaches the port only through
// its signals.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace lumora {
namespace access {

/// Values of the KNX USB transfer protocol and the splitting of a transfer
/// into reports. Stateless.
class UsbTransfer
{
public:
    using Bytes = std::vector<uint8_t>;

    // packet type bits (4 bits in the report header)
    static constexpr uint8_t PACKET_START = 0x01;
    static constexpr uint8_t PACKET_END = 0x02;
    static constexpr uint8_t PACKET_PARTIAL = 0x04;
    static constexpr uint8_t TYPE_SINGLE = PACKET_START | PACKET_END;      // 3
    static constexpr uint8_t TYPE_FIRST = PACKET_START | PACKET_PARTIAL;   // 5
    static constexpr uint8_t TYPE_MIDDLE = PACKET_PARTIAL;                 // 4
    static constexpr uint8_t TYPE_LAST = PACKET_END | PACKET_PARTIAL;      // 6

    // transfer protocol header
    static constexpr uint8_t PROTOCOL_VERSION = 0x00;
    static constexpr uint8_t HEADER_LENGTH = 8;
    static constexpr uint8_t PROTOCOL_KNX_TUNNEL = 0x01;
    static constexpr uint8_t PROTOCOL_FEATURE_SERVICE = 0x0F;

    // EMI ids of the KNX tunnel
    static constexpr uint8_t EMI_ID_NONE = 0x00;
    static constexpr uint8_t EMI_ID_EMI1 = 0x01;
    static constexpr uint8_t EMI_ID_EMI2 = 0x02;
    static constexpr uint8_t EMI_ID_CEMI = 0x03;

    // service identifiers of the feature service (in the EMI id byte)
    static constexpr uint8_t FEATURE_GET = 0x01;
    static constexpr uint8_t FEATURE_RESPONSE = 0x02;
    static constexpr uint8_t FEATURE_SET = 0x03;
    static constexpr uint8_t FEATURE_INFO = 0x04;

    // feature identifiers (first body byte of a feature transfer)
    static constexpr uint8_t FEATURE_SUPPORTED_EMI_TYPES = 0x01;
    static constexpr uint8_t FEATURE_MASK_VERSION = 0x02;
    static constexpr uint8_t FEATURE_BUS_STATUS = 0x03;
    static constexpr uint8_t FEATURE_MANUFACTURER_CODE = 0x04;
    static constexpr uint8_t FEATURE_ACTIVE_EMI_TYPE = 0x05;

    // capacities
    static constexpr std::size_t START_BODY_SIZE = 53;
    static constexpr std::size_t PARTIAL_BODY_SIZE = 61;
    static constexpr std::size_t MAX_REPORTS = 5;
    static constexpr std::size_t MAX_BODY_SIZE = START_BODY_SIZE + (MAX_REPORTS - 1) * PARTIAL_BODY_SIZE; // 297

    /// The reports (64 bytes each, in sequence order) that carry body with
    /// the given protocol id and EMI id (service identifier). A body longer
    /// than MAX_BODY_SIZE, which no receiver of five reports could join,
    /// throws Poco::InvalidArgumentException "KNX USB transfer body too long".
    static std::vector<Bytes> splitIntoReports(const Bytes& body, uint8_t protocolId, uint8_t emiId);
    /// How many reports a body of bodySize bytes needs.
    static std::size_t reportCount(std::size_t bodySize);
};

} // namespace access
} // namespace lumora

#endif
