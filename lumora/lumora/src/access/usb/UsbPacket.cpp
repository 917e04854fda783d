/*
 * Builds a transport packet from one raw report, labelled "usb".
 */
#include "access/usb/UsbPacket.h"

UsbPacket::UsbPacket(const Bytes& report) :
    TransportPacket(report)
{
    setProtocol("usb");
}

UsbPacket::~UsbPacket() = default;
