/*
 * Turns packets from a port into property collections and publishes them to the report slots.
 * onPacket is the entry and the place where Poco exceptions end; decode parses the telegram,
 * filters it and passes the message bytes to decodeMessage, which fills in the keys with the help
 * of the field table. Each call builds its own collection, while the address filter, which another
 * thread may set meanwhile, is atomic.
 */
#include "ravo2/BusMonitor.h"

#include "access/core/KnxPacket.h"
#include "knx/cemi/Frame.h"
#include "ravo2/BusMonitorConstants.h"
#include "ravo2/GatewayFamily.h"
#include "utility/ValueText.h"

#include <Poco/Logger.h>

#include <array>

namespace ravo2 {

using namespace BusMonitorConstants;

namespace {

Poco::Logger& logger()
{
    return Poco::Logger::get("lumora.rpc.ravo2.BusMonitor");
}

// The record kinds, as bits so that one field row can serve several.
enum Kind : unsigned
{
    NONE = 0,
    ENOCEAN = 1,
    KNX = 2,
    TEACH_IN = 4
};

// An unlisted type gives NONE, which matches no row of FIELDS: the report then carries the type as
// a number and as "Unknown", but no record fields.
unsigned kindOf(uint8_t recordType)
{
    switch (recordType)
    {
    case ENO_UP:
    case ENO_DOWN:
        return ENOCEAN;
    case KNX_UP:
    case KNX_DOWN:
    case KNX_MARKER:
        return KNX;
    case ENO_TEACH_IN:
    case ENO_SECURITY_TEACH_IN:
        return TEACH_IN;
    default:
        return NONE;
    }
}

enum class Format
{
    Byte,   // raw and decoded: the byte as int
    Word,   // raw and decoded: big-endian 16 bits as int
    Bytes,  // raw: the bytes; decoded: their hex text
    Rssi    // raw: the byte as int; decoded: its signal level
};

// One row per report field: "raw.<name>" and "decoded.<name>" for the kinds
// that carry it, from the offset in the 14-byte message.
struct Field
{
    const char* name;
    unsigned kinds;
    std::size_t offset;
    Format format;
};

// RORG has two rows because its offset depends on the kind: 8 in an ENOCEAN record, 4 in a
// TEACH_IN record. kindOf returns a single kind, so just one of them applies. The last byte
// touched is 13, the end of Id; decodeField checks no bounds, so a new row must stay within the 14
// bytes.
const std::array<Field, 10> FIELDS = {{
    {"Data", ENOCEAN | KNX, 4, Format::Bytes},
    {"RORG", ENOCEAN, 8, Format::Byte},
    {"RORG", TEACH_IN, 4, Format::Byte},
    {"FUNC", TEACH_IN, 5, Format::Byte},
    {"TYPE", TEACH_IN, 6, Format::Byte},
    {"RSSI", ENOCEAN | TEACH_IN, 9, Format::Rssi},
    {"Id", ENOCEAN | TEACH_IN, 10, Format::Bytes},
    {"GO", KNX, 8, Format::Word},
    {"Size", KNX, 10, Format::Byte},
    {"GroupAddress", KNX, 11, Format::Word},
}};

constexpr std::size_t FIELD_BYTES = 4;

void decodeField(const Field& field, const std::vector<uint8_t>& message, lumora::utility::PropertyCollection& report)
{
    const std::string raw = std::string("raw.") + field.name;
    const std::string decoded = std::string("decoded.") + field.name;
    const std::size_t at = field.offset;
    switch (field.format)
    {
    case Format::Byte:
        report.setProperty(raw, int(message[at]));
        report.setProperty(decoded, int(message[at]));
        break;
    case Format::Word:
        // The bytes are promoted to int before the shift, so 0x12 0x34 gives 0x1234, that is 4660.
        report.setProperty(raw, int(message[at] << 8 | message[at + 1]));
        report.setProperty(decoded, int(message[at] << 8 | message[at + 1]));
        break;
    case Format::Bytes:
    {
        const std::vector<uint8_t> bytes(message.begin() + at, message.begin() + at + FIELD_BYTES);
        report.setProperty(raw, bytes);
        report.setProperty(decoded, lumora::utility::toHexString(bytes));
        break;
    }
    case Format::Rssi:
        report.setProperty(raw, int(message[at]));
        report.setProperty(decoded, signalLevel(message[at]));
        break;
    }
}

} // namespace

BusMonitor::BusMonitor() = default;

BusMonitor::~BusMonitor()
{
    // Disconnecting a Boost.Signals2 connection does not wait for a slot that is already running
    // on another thread, so the guard is closed first.
    _slotGuard.close();
    detach();
}

void BusMonitor::attach(lumora::connector::Connector& port)
{
    _connection = _slotGuard.connect(port.getRxPacketSignal(),
        [this](const lumora::connector::Packet::Ptr& packet) { onPacket(packet); });
}

void BusMonitor::detach()
{
    _connection.disconnect();
}

void BusMonitor::setSourceAddress(uint16_t address)
{
    _sourceAddress = address;
}

uint16_t BusMonitor::getSourceAddress() const
{
    return _sourceAddress;
}

void BusMonitor::onPacket(const lumora::connector::Packet::Ptr& packet)
{
    try
    {
        // Report slots run inside this call, so their exceptions arrive here too; the slots after
        // the one that threw then miss that report.
        decode(packet);
    }
    catch (Poco::Exception& exception)
    {
        logger().error("Bus monitor report dropped: %s", exception.displayText());
    }
}

void BusMonitor::decode(const lumora::connector::Packet::Ptr& packet)
{
    auto knxPacket = lumora::connector::castPacket<lumora::access::KnxPacket>(packet, true);
    const std::vector<uint8_t> bytes = knxPacket->getBuffer();
    lumora::knx::cemi::L_Data telegram;
    telegram.read(bytes);

    // Read once, so that the report and the sender check use the same address even if
    // setSourceAddress runs in between.
    const uint16_t expectedSource = _sourceAddress;
    lumora::utility::PropertyCollection report;
    report.setProperty("Source Address", expectedSource);

    const std::vector<uint8_t>& message = telegram.getData();
    if (telegram.getApci() != APCI_USER_MESSAGE || message.size() != REPORT_SIZE)
        return;
    if ((message[0] << 8 | message[1]) != family::MANUFACTURER_CODE)
        return;
    if (expectedSource != 0 && telegram.getSource() != expectedSource)
        return;

    decodeMessage(message, report);
    report.setProperty("packet.buffer", bytes);
    // The slots get a reference to a local object; one that needs the report after it returns must
    // copy it.
    _reportSignal(report);
}

// Needs REPORT_SIZE bytes: decode checks that beforehand, a direct caller has to see to it.
void BusMonitor::decodeMessage(const std::vector<uint8_t>& message, lumora::utility::PropertyCollection& report)
{
    const uint8_t messageType = message[2];
    if (messageType == MESSAGE_RECORD)
    {
        const uint8_t recordType = message[3];
        report.setProperty("raw.TelegramType", int(recordType));
        report.setProperty("decoded.TelegramType", telegramTypeText(recordType));
        const unsigned kind = kindOf(recordType);
        for (const Field& field : FIELDS)
        {
            if ((field.kinds & kind) != 0)
                decodeField(field, message, report);
        }
    }
    report.setProperty("raw.Message", message);
    report.setProperty("raw.MessageType", int(messageType));
    // Records and unlisted message types get no "decoded.MessageType", so readers cannot count on
    // that key.
    if (messageType == MESSAGE_NEGATIVE_RESPONSE)
        report.setProperty("decoded.MessageType", std::string("Negative Response"));
    else if (messageType == MESSAGE_POSITIVE_RESPONSE)
        report.setProperty("decoded.MessageType", std::string("Positive Response"));
}

} // namespace ravo2
