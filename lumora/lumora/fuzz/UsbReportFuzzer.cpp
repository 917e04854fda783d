// KNX USB HID reports as the USB transport receives them: the input cut into
// 64-byte reports (a shorter tail is a report of the wrong size), joined into
// transfers; every completed transfer's reports are described again.

#include "FuzzSupport.h"

#include "access/usb/UsbReportAssembler.h"
#include "frame/FrameDescriber.h"
#include "utility/PropertyCollection.h"

#include <algorithm>

LUMORA_FUZZ_QUIET_LOGGING

namespace {

const std::size_t REPORT_SIZE = 64;
const int USB_PROTOCOL = 3;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    lumora::access::UsbReportAssembler assembler;
    for (std::size_t offset = 0; offset < size; offset += REPORT_SIZE)
    {
        const std::size_t count = std::min(REPORT_SIZE, size - offset);
        lumora::access::UsbReportAssembler::Transfer transfer;
        if (!assembler.addReport(data + offset, count, transfer))
            continue;
        for (const lumora::fuzz::Bytes& report : transfer.reports)
            lumora::fuzz::tolerate([&] {
                lumora::utility::PropertyCollection properties;
                lumora::frame::describeFrame(properties, report.data(), report.size(), USB_PROTOCOL);
            });
    }
    return 0;
}
