/*
 * Joins KNX HID reports into whole transfers, one report per call. The packet type decides whether
 * a report starts, continues or ends a transfer; each report is checked for order and length
 * before it is stored, and the result is built from all stored reports. Collecting lasts from an
 * accepted first report until its transfer ends or fails, so state carries over between calls,
 * without a lock.
 */
#include "access/usb/UsbReportAssembler.h"

#include "access/usb/UsbTransfer.h"
#include "frame/usb/HIDReportFramePartial.h"
#include "frame/usb/HIDReportFrameStart.h"
#include "frame/usb/ReportHeader.h"

namespace lumora {
namespace access {

namespace report = frame::usb::report;

bool UsbReportAssembler::addReport(const uint8_t* data, std::size_t count, Transfer& transfer)
{
    // The size is tested first, so the id byte is read only when it exists; the fixed size also
    // keeps the later header reads in bounds.
    if (count != report::REPORT_SIZE || data[report::REPORT_ID_OFFSET] != report::KNX_REPORT_ID)
        return false;
    const Bytes bytes(data, data + count);
    const uint8_t packetType = bytes[report::PACKET_INFO_OFFSET] & 0x0F; // 4 bits packet type

    if (_collecting)
    {
        switch (packetType)
        {
        case UsbTransfer::TYPE_MIDDLE:
            // One refused report drops the transfer. Its remaining reports are then ignored until
            // a single or first report arrives.
            if (!accept(bytes))
                _collecting = false;
            return false;
        case UsbTransfer::TYPE_LAST:
            _collecting = false;
            if (!accept(bytes))
                return false;
            complete(transfer);
            return true;
        case UsbTransfer::TYPE_SINGLE:
        case UsbTransfer::TYPE_FIRST:
            _collecting = false; // the old transfer is dropped, this one starts anew
            break;
        default:
            _collecting = false;
            return false;
        }
    }

    // Emptying the store makes accept expect sequence number 1 again.
    _pending.clear();
    if (packetType == UsbTransfer::TYPE_SINGLE && accept(bytes))
    {
        complete(transfer);
        return true;
    }
    if (packetType == UsbTransfer::TYPE_FIRST && accept(bytes))
        _collecting = true;
    return false;
}

bool UsbReportAssembler::accept(const Bytes& report)
{
    const uint8_t sequence = report[report::PACKET_INFO_OFFSET] >> 4; // 4 bits sequence number
    const uint8_t dataLength = report[report::DATA_LENGTH_OFFSET];
    // The next number follows from what is stored: after two reports only 3 passes, while a
    // repeated 2 or a skipped-to 4 is refused.
    if (sequence < 1 || sequence > UsbTransfer::MAX_REPORTS || sequence != _pending.size() + 1)
        return false;
    if (dataLength > report::BODY_SIZE)
        return false;
    // The opening report must hold the whole transfer header and at least one body byte.
    if (sequence == 1 && dataLength < UsbTransfer::HEADER_LENGTH + 1)
        return false;
    _pending.push_back(report);
    return true;
}

// Needs at least one stored report; both callers get here only right after accept has stored one.
void UsbReportAssembler::complete(Transfer& transfer) const
{
    transfer.reports = _pending;
    transfer.body.clear();
    const Bytes& first = _pending.front();
    frame::usb::HIDReportFrameStart start(first.data(), first.size(), true);
    transfer.protocolId = start.getProtocolId();
    transfer.emiId = start.getEmiId();
    // Only protocol id and EMI id of the header are read; the body length is
    // not trusted, each report's data length says what it carries.
    const frame::Buffer startData = start.getReportData();
    transfer.body.insert(transfer.body.end(), startData.getData(), startData.getData() + startData.size());
    // Starts at 1 because the first report, which carries the transfer header, is already
    // appended. Stored order is sequence order, so the body needs no sorting.
    for (std::size_t i = 1; i < _pending.size(); ++i)
    {
        frame::usb::HIDReportFramePartial partial(_pending[i].data(), _pending[i].size(), true);
        const frame::Buffer data = partial.getReportData();
        transfer.body.insert(transfer.body.end(), data.getData(), data.getData() + data.size());
    }
}

} // namespace access
} // namespace lumora
