/*
 * Cuts a transfer body into the 64-byte HID reports that carry it. splitIntoReports gets the
 * number of reports from reportCount and then fills them in order: the first holds the transfer
 * header and up to 53 body bytes, each later one up to 61 body bytes. Nothing is kept between
 * calls.
 */
#include "access/usb/UsbTransfer.h"

#include "frame/usb/HIDReportFrame.h"
#include "frame/usb/HIDReportFramePartial.h"
#include "frame/usb/HIDReportFrameStart.h"
#include "frame/usb/ReportHeader.h"

#include <Poco/Exception.h>

#include <algorithm>

namespace lumora {
namespace access {

namespace {

using frame::usb::HIDReportFrame;
using frame::usb::HIDReportFramePartial;
using frame::usb::HIDReportFrameStart;
namespace report = frame::usb::report;

void writeTransferHeader(HIDReportFrameStart& start, std::size_t bodySize, uint8_t protocolId, uint8_t emiId)
{
    start.setProtocolVersion(UsbTransfer::PROTOCOL_VERSION);
    start.setHeaderLength(UsbTransfer::HEADER_LENGTH);
    // The length of the whole body, not of the part in this report. The caller has limited it to
    // 297, so the cast loses nothing.
    start.setBodyLength(static_cast<uint16_t>(bodySize));
    start.setProtocolId(protocolId);
    start.setEmiId(emiId);
    start.setManufacturerCode(0);
}

} // namespace

std::size_t UsbTransfer::reportCount(std::size_t bodySize)
{
    if (bodySize <= START_BODY_SIZE)
        return 1;
    // Rounds up what the first report cannot hold: 54 bytes need 1 + (1 + 60) / 61 = 2 reports,
    // 114 still need 2, and 115 need 3.
    return 1 + (bodySize - START_BODY_SIZE + PARTIAL_BODY_SIZE - 1) / PARTIAL_BODY_SIZE;
}

std::vector<UsbTransfer::Bytes> UsbTransfer::splitIntoReports(const Bytes& body, uint8_t protocolId, uint8_t emiId)
{
    if (body.size() > MAX_BODY_SIZE)
        throw Poco::InvalidArgumentException("KNX USB transfer body too long");

    const std::size_t count = reportCount(body.size());
    std::vector<Bytes> reports;
    std::size_t taken = 0;
    // A body of 120 bytes gives three reports with 53, 61 and 6 body bytes, packet types 5, 4 and
    // 6, and data lengths 61, 61 and 6.
    for (std::size_t i = 0; i < count; ++i)
    {
        HIDReportFrame frame; // 64 bytes, report id 1
        frame.setSequenceNumber(static_cast<uint8_t>(i + 1));
        if (count == 1)
            frame.setPacketType(TYPE_SINGLE);
        else
            frame.setPacketType(i == 0 ? TYPE_FIRST : (i + 1 < count ? TYPE_MIDDLE : TYPE_LAST));

        if (i == 0)
        {
            const std::size_t n = std::min(body.size(), START_BODY_SIZE);
            // The transfer header counts as data, so an empty body still gives one single report,
            // with data length 8.
            frame.setDataLength(static_cast<uint8_t>(n + HEADER_LENGTH));
            HIDReportFrameStart start(frame.getData(), frame.size(), true);
            writeTransferHeader(start, body.size(), protocolId, emiId);
            std::copy_n(body.begin(), n, start.getReportBody().getData());
            taken = n;
        }
        else
        {
            const std::size_t n = std::min(body.size() - taken, PARTIAL_BODY_SIZE);
            frame.setDataLength(static_cast<uint8_t>(n));
            HIDReportFramePartial partial(frame.getData(), frame.size(), true);
            std::copy_n(body.begin() + static_cast<std::ptrdiff_t>(taken), n, partial.getReportBody().getData());
            taken += n;
        }
        reports.emplace_back(frame.getData(), frame.getData() + report::REPORT_SIZE);
    }
    return reports;
}

} // namespace access
} // namespace lumora
