#ifndef Lumora_Access_Usb_UsbPacket_INCLUDED
#define Lumora_Access_Usb_UsbPacket_INCLUDED

#include "access/core/TransportPacket.h"

/// One raw 64-byte KNX USB HID report as received from an interface
/// (protocol "usb"). Deliberately in the global namespace, where the port
/// management and the bus monitor look for it.
class UsbPacket : public lumora::access::TransportPacket
{
public:
    using Ptr = std::shared_ptr<UsbPacket>;

    /// A copy of the report's bytes.
    explicit UsbPacket(const Bytes& report);
    ~UsbPacket() override;
};

#endif
