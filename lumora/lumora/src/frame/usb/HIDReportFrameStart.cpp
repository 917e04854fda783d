/*
 * Builds, views and describes the report that opens a transfer, where an 8-byte transfer header
 * sits between the report header and a 53-byte body. The three report header fields go through the
 * shared report functions; the transfer header is read and written here by fixed offsets. Nothing
 * is cached or derived: a sender sets data length, header length and body length itself, and
 * getReportData trusts only the data length byte, after checking it at both ends.
 */
#include "frame/usb/HIDReportFrameStart.h"

#include "frame/FieldDescription.h"
#include "frame/usb/ReportHeader.h"

namespace lumora {
namespace frame {
namespace usb {

namespace {

// Transfer protocol header, bytes 3-10 of the report.
const uint32_t PROTOCOL_VERSION_OFFSET = 3;
// Single-byte fields use getByte and setByte; the two 16-bit fields take two offsets each, which
// is why the numbering skips 6 and 10.
const uint32_t HEADER_LENGTH_OFFSET = 4;
const uint32_t BODY_LENGTH_OFFSET = 5; // 2 bytes, big-endian
const uint32_t PROTOCOL_ID_OFFSET = 7;
const uint32_t EMI_ID_OFFSET = 8;
const uint32_t MANUFACTURER_CODE_OFFSET = 9; // 2 bytes, big-endian
// 3 report header bytes plus 8 transfer header bytes; with the 53 body bytes this fills the
// 64-byte report.
const uint32_t START_BODY_OFFSET = 11;

} // namespace

HIDReportFrameStart::HIDReportFrameStart() :
    AbstractProtocolFrame(report::REPORT_SIZE)
{
    // No size check is needed here, since the base is asked for exactly REPORT_SIZE bytes.
    setByte(report::REPORT_ID_OFFSET, report::KNX_REPORT_ID);
}

HIDReportFrameStart::HIDReportFrameStart(const uint8_t* data, std::size_t size, bool attach) :
    AbstractProtocolFrame(data, static_cast<uint32_t>(size), attach)
{
    report::checkReportSize(this->size());
}

HIDReportFrameStart::~HIDReportFrameStart() = default;

void HIDReportFrameStart::toProperties(utility::PropertyCollection& properties) const
{
    report::describeHeader(properties, *this, "HIDReportFrameStart");
    describeField(properties, "protocol_version", [this] { return getByte(PROTOCOL_VERSION_OFFSET); });
    describeField(properties, "header_length", [this] { return getByte(HEADER_LENGTH_OFFSET); });
    // Read straight from the bytes, as the class offers a setter but no getter for this field.
    describeField(properties, "body_length", [this] { return readUInt16(*this, BODY_LENGTH_OFFSET); });
    describeField(properties, "protocol_id", [this] { return getProtocolId(); });
    describeField(properties, "emiid", [this] { return getEmiId(); });
    describeField(properties, "manufacturer_code", [this] { return readUInt16(*this, MANUFACTURER_CODE_OFFSET); });
    // Shows all 53 body bytes, including those beyond the announced data length.
    describeField(properties, "report_body", [this] { return getVector(START_BODY_OFFSET, BODY_SIZE); });
}

void HIDReportFrameStart::initialize()
{
    AbstractProtocolFrame::initialize();
    // Written after the base call, so the report id is 1 whatever that call does.
    setByte(report::REPORT_ID_OFFSET, report::KNX_REPORT_ID);
}

uint8_t HIDReportFrameStart::getReportId() const
{
    return report::getReportId(*this);
}

uint8_t HIDReportFrameStart::getSequenceNumber() const
{
    return report::getSequenceNumber(*this);
}

void HIDReportFrameStart::setSequenceNumber(uint8_t sequenceNumber)
{
    report::setSequenceNumber(*this, sequenceNumber);
}

uint8_t HIDReportFrameStart::getPacketType() const
{
    return report::getPacketType(*this);
}

void HIDReportFrameStart::setPacketType(uint8_t packetType)
{
    report::setPacketType(*this, packetType);
}

uint8_t HIDReportFrameStart::getDataLength() const
{
    return report::getDataLength(*this);
}

void HIDReportFrameStart::setDataLength(uint8_t dataLength)
{
    report::setDataLength(*this, dataLength);
}

void HIDReportFrameStart::setProtocolVersion(uint8_t version)
{
    setByte(PROTOCOL_VERSION_OFFSET, version);
}

void HIDReportFrameStart::setHeaderLength(uint8_t length)
{
    setByte(HEADER_LENGTH_OFFSET, length);
}

void HIDReportFrameStart::setBodyLength(uint16_t length)
{
    // A length of 0x0123 puts 0x01 in byte 5 and 0x23 in byte 6.
    writeUInt16(*this, BODY_LENGTH_OFFSET, length);
}

uint8_t HIDReportFrameStart::getProtocolId() const
{
    return getByte(PROTOCOL_ID_OFFSET);
}

void HIDReportFrameStart::setProtocolId(uint8_t protocolId)
{
    setByte(PROTOCOL_ID_OFFSET, protocolId);
}

uint8_t HIDReportFrameStart::getEmiId() const
{
    return getByte(EMI_ID_OFFSET);
}

void HIDReportFrameStart::setEmiId(uint8_t emiId)
{
    setByte(EMI_ID_OFFSET, emiId);
}

void HIDReportFrameStart::setManufacturerCode(uint16_t code)
{
    writeUInt16(*this, MANUFACTURER_CODE_OFFSET, code);
}

Buffer HIDReportFrameStart::getReportBody() const
{
    return getBuffer(START_BODY_OFFSET, BODY_SIZE);
}

Buffer HIDReportFrameStart::getReportData() const
{
    // The data length counts the transfer header as well as the body bytes, so the header's 8
    // bytes must come off before it can be used as a body length.
    const uint8_t dataLength = getDataLength();
    // Must come before the subtraction: a data length of 5 would give -3, which is no usable byte
    // count. A length of 8 asks for 0 bytes, 20 for 12 and 61 for the full 53, while 62 asks for
    // 54 and is refused by the body view.
    if (dataLength < TRANSFER_HEADER_SIZE)
        throwOutOfBounds();
    // The body view is exactly 53 bytes long, so a longer length is refused there.
    return getReportBody().getBuffer(0, dataLength - TRANSFER_HEADER_SIZE);
}

} // namespace usb
} // namespace frame
} // namespace lumora
