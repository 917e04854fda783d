/*
 * Turns completed USB transfers into the packets that listeners receive. Reports enter the
 * assembler one at a time and nothing is signalled until a transfer is complete; its raw reports
 * then go out first, and the protocol id selects the joined packet that follows. Opening and
 * closing the device are left to the derived class.
 */
#include "access/usb/UsbPortTransport.h"

#include "access/core/KnxPacket.h"
#include "access/usb/DeviceFeaturePacket.h"
#include "access/usb/UsbPacket.h"
#include "access/usb/UsbTransfer.h"

namespace lumora {
namespace access {

UsbPortTransport::UsbPortTransport() = default;

UsbPortTransport::~UsbPortTransport() = default;

void UsbPortTransport::close()
{
}

std::string UsbPortTransport::getDescription() const
{
    return std::string();
}

void UsbPortTransport::openImpl()
{
}

void UsbPortTransport::receiveReport(const uint8_t* data, std::size_t count)
{
    UsbReportAssembler::Transfer transfer;
    if (!_assembler.addReport(data, count, transfer))
        return;
    for (const UsbReportAssembler::Bytes& report : transfer.reports)
        notifyRx(std::make_shared<UsbPacket>(report));
    switch (transfer.protocolId)
    {
    case UsbTransfer::PROTOCOL_KNX_TUNNEL:
        notifyRx(std::make_shared<KnxPacket>(transfer.body));
        break;
    case UsbTransfer::PROTOCOL_FEATURE_SERVICE:
    {
        auto feature = std::make_shared<DeviceFeaturePacket>(transfer.body);
        // The service identifier travels in the transfer header, not in the body, so it is handed
        // over separately.
        feature->setServiceIdentifier(transfer.emiId);
        notifyRx(feature);
        break;
    }
    default:
        break;
    }
}

} // namespace access
} // namespace lumora
