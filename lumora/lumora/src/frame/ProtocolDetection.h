#ifndef Lumora_Frame_ProtocolDetection_INCLUDED
#define Lumora_Frame_ProtocolDetection_INCLUDED

#include <cstddef>
#include <cstdint>

namespace lumora {
namespace frame {

/// Recognising the protocol of bytes whose protocol is not named (see
/// FrameDescriber.h). Each validator views the bytes and answers false for
/// anything a frame class refuses; none throws. Stateless; any thread.

/// The number (ProtocolType) of the first validator that accepts the bytes,
/// in the order knx, KNXnet/IP, usb, stack RPC, object server over TCP,
/// object server, FT1.2; 0 when none does. Never throws.
int detectProtocol(const uint8_t* data, std::size_t size);

/// A valid cEMI frame.
bool isKnxFrame(const uint8_t* data, std::size_t size);
/// Header length 6, version 0x10, total length equal to the byte count.
bool isKnxNetIpFrame(const uint8_t* data, std::size_t size);
/// One 64-byte report of a KNX USB transfer.
bool isUsbFrame(const uint8_t* data, std::size_t size);
/// A well-formed stack RPC packet.
bool isStackRpcFrame(const uint8_t* data, std::size_t size);
/// A valid object-server frame over TCP.
bool isZeboTcpFrame(const uint8_t* data, std::size_t size);
/// A valid object-server service frame.
bool isZeboFrame(const uint8_t* data, std::size_t size);
/// An FT1.2 acknowledgement, fixed-length or variable-length frame.
bool isFt12Frame(const uint8_t* data, std::size_t size);

} // namespace frame
} // namespace lumora

#endif
