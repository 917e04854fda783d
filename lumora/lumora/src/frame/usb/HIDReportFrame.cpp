/*
 * Presents a 64-byte USB HID report through named header fields. The header accessors pass the
 * frame itself to the functions of the report namespace, so the byte layout is kept there and not
 * in this class. The default constructor and initialize set the KNX report id; a report built over
 * given bytes keeps the id it came with.
 */
#include "frame/usb/HIDReportFrame.h"

#include "frame/FieldDescription.h"
#include "frame/usb/ReportHeader.h"

namespace lumora {
namespace frame {
namespace usb {

HIDReportFrame::HIDReportFrame() :
    AbstractProtocolFrame(report::REPORT_SIZE)
{
    setByte(report::REPORT_ID_OFFSET, report::KNX_REPORT_ID);
}

HIDReportFrame::HIDReportFrame(const uint8_t* data, std::size_t size, bool attach) :
    AbstractProtocolFrame(data, static_cast<uint32_t>(size), attach)
{
    report::checkReportSize(this->size());
}

HIDReportFrame::~HIDReportFrame() = default;

void HIDReportFrame::toProperties(utility::PropertyCollection& properties) const
{
    report::describeHeader(properties, *this, "HIDReportFrame");
    // Takes all 61 bytes whatever the data length says, so bytes behind the data are shown as
    // well.
    describeField(properties, "report_body",
        [this] { return getVector(report::BODY_OFFSET, report::BODY_SIZE); });
}

void HIDReportFrame::initialize()
{
    AbstractProtocolFrame::initialize();
    // Written after the base call, so the id stands whatever that call does to the bytes.
    setByte(report::REPORT_ID_OFFSET, report::KNX_REPORT_ID);
}

uint8_t HIDReportFrame::getReportId() const
{
    return report::getReportId(*this);
}

uint8_t HIDReportFrame::getSequenceNumber() const
{
    return report::getSequenceNumber(*this);
}

void HIDReportFrame::setSequenceNumber(uint8_t sequenceNumber)
{
    report::setSequenceNumber(*this, sequenceNumber);
}

uint8_t HIDReportFrame::getPacketType() const
{
    return report::getPacketType(*this);
}

void HIDReportFrame::setPacketType(uint8_t packetType)
{
    report::setPacketType(*this, packetType);
}

uint8_t HIDReportFrame::getDataLength() const
{
    return report::getDataLength(*this);
}

void HIDReportFrame::setDataLength(uint8_t dataLength)
{
    report::setDataLength(*this, dataLength);
}

} // namespace usb
} // namespace frame
} // namespace lumora
