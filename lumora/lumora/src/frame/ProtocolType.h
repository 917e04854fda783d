#ifndef Lumora_Frame_ProtocolType_INCLUDED
#define Lumora_Frame_ProtocolType_INCLUDED

namespace lumora {
namespace frame {

/// The protocol families whose frames the system describes. The name of
/// each is the text its frames write under "frame.protocol" (in brackets).
enum ProtocolType
{
    PROTOCOL_UNKNOWN = 0,   ///< not recognised; described as plain bytes
    PROTOCOL_KNX = 1,       ///< cEMI frames ("knx")
    PROTOCOL_KNXNETIP = 2,  ///< KNXnet/IP datagrams ("KNXnet/IP")
    PROTOCOL_USB = 3,       ///< KNX USB HID reports ("usb")
    PROTOCOL_STACK_RPC = 4, ///< stack RPC packets ("stack_rpc")
    PROTOCOL_ZEBO_TCP = 5,  ///< object-server frames over TCP ("zebo.tcp")
    PROTOCOL_ZEBO = 6,      ///< object-server frames ("zebo")
    PROTOCOL_FT12 = 7       ///< FT1.2 frames ("ft12")
};

} // namespace frame
} // namespace lumora

#endif
