/*
 * Decides whether raw bytes form a plausible report and picks the class that describes them. Both
 * functions lay a HIDReportFrame view over the caller's bytes to read the header without copying.
 * They are independent: reportToProperties does not call isValidReport, so it also describes
 * reports with an unusual id, packet type or length.
 */
#include "frame/usb/ReportDescription.h"

#include "frame/usb/HIDReportFrame.h"
#include "frame/usb/HIDReportFramePartial.h"
#include "frame/usb/HIDReportFrameStart.h"
#include "frame/usb/ReportHeader.h"

namespace lumora {
namespace frame {
namespace usb {

namespace {

const uint8_t FIRST_SEQUENCE_NUMBER = 1;
const uint8_t LAST_SEQUENCE_NUMBER = 5;
const uint8_t FIRST_PACKET_TYPE = 3;
const uint8_t LAST_PACKET_TYPE = 6;

bool inRange(uint8_t value, uint8_t low, uint8_t high)
{
    return value >= low && value <= high;
}

} // namespace

bool isValidReport(const Buffer& bytes)
{
    try
    {
        // Refuses longer buffers as well as shorter ones, before any view is made.
        if (bytes.size() != report::REPORT_SIZE)
            return false;
        const HIDReportFrame frame(bytes.getData(), bytes.size(), true);
        return frame.getReportId() == report::KNX_REPORT_ID
            && inRange(frame.getSequenceNumber(), FIRST_SEQUENCE_NUMBER, LAST_SEQUENCE_NUMBER)
            && inRange(frame.getPacketType(), FIRST_PACKET_TYPE, LAST_PACKET_TYPE)
            && inRange(frame.getDataLength(), 1, static_cast<uint8_t>(report::BODY_SIZE));
    }
    catch (...)
    {
        // An exception counts as "not a report", which keeps the promise never to throw.
        return false;
    }
}

void reportToProperties(utility::PropertyCollection& properties, const Buffer& bytes)
{
    const HIDReportFrame frame(bytes.getData(), bytes.size(), true);
    // A byte 1 of 0x13 holds sequence number 1 and selects the start layout; 0x23 holds 2 and
    // selects the partial one.
    if (frame.getSequenceNumber() == FIRST_SEQUENCE_NUMBER)
        HIDReportFrameStart(bytes.getData(), bytes.size(), true).toProperties(properties);
    else
        HIDReportFramePartial(bytes.getData(), bytes.size(), true).toProperties(properties);
}

} // namespace usb
} // namespace frame
} // namespace lumora
