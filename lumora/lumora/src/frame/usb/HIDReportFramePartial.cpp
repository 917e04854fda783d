/*
 * Views or copies one 64-byte continuation report and gives access to its three header bytes and
 * the 61-byte body behind them. Construction checks the size once; later reads and writes go
 * through the shared report functions, which work on this object as a plain buffer. Because it
 * keeps no decoded fields, a changed header byte shows in the next getter, in getReportData and in
 * toProperties.
 */
#include "frame/usb/HIDReportFramePartial.h"

#include "frame/FieldDescription.h"
#include "frame/usb/ReportHeader.h"

namespace lumora {
namespace frame {
namespace usb {

HIDReportFramePartial::HIDReportFramePartial(const uint8_t* data, std::size_t size, bool attach) :
    AbstractProtocolFrame(data, static_cast<uint32_t>(size), attach)
{
    // Tests the size the base class holds; plain size would name the constructor parameter.
    report::checkReportSize(this->size());
}

HIDReportFramePartial::~HIDReportFramePartial() = default;

void HIDReportFramePartial::toProperties(utility::PropertyCollection& properties) const
{
    report::describeHeader(properties, *this, "HIDReportFramePartial");
    // Lists the whole body whatever the data length says, so padding bytes appear too.
    describeField(properties, "report_body",
        [this] { return getVector(report::BODY_OFFSET, report::BODY_SIZE); });
}

void HIDReportFramePartial::initialize()
{
    AbstractProtocolFrame::initialize();
    setByte(report::REPORT_ID_OFFSET, report::KNX_REPORT_ID);
}

uint8_t HIDReportFramePartial::getReportId() const
{
    // The report:: qualifier is needed: an unqualified call would find this member, which takes no
    // argument.
    return report::getReportId(*this);
}

uint8_t HIDReportFramePartial::getSequenceNumber() const
{
    return report::getSequenceNumber(*this);
}

void HIDReportFramePartial::setSequenceNumber(uint8_t sequenceNumber)
{
    report::setSequenceNumber(*this, sequenceNumber);
}

uint8_t HIDReportFramePartial::getPacketType() const
{
    return report::getPacketType(*this);
}

void HIDReportFramePartial::setPacketType(uint8_t packetType)
{
    report::setPacketType(*this, packetType);
}

uint8_t HIDReportFramePartial::getDataLength() const
{
    return report::getDataLength(*this);
}

void HIDReportFramePartial::setDataLength(uint8_t dataLength)
{
    report::setDataLength(*this, dataLength);
}

Buffer HIDReportFramePartial::getReportBody() const
{
    return getBuffer(report::BODY_OFFSET, report::BODY_SIZE);
}

Buffer HIDReportFramePartial::getReportData() const
{
    // The body view is exactly 61 bytes long, so a longer length is refused there.
    return getReportBody().getBuffer(0, getDataLength());
}

} // namespace usb
} // namespace frame
} // namespace lumora
