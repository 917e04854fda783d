#ifndef Lumora_Frame_FrameDescriber_INCLUDED
#define Lumora_Frame_FrameDescriber_INCLUDED

// The entry points of the frame description.
//
// describeFrame            bytes of a named or numbered protocol -> named fields
// getProtocolType          protocol name -> number (ProtocolType)
// detectProtocol           bytes -> number of the first protocol that accepts them
//                          (ProtocolDetection.h)
// getFrameFieldNames,      the field catalogue of a frame type, by protocol
// getFrameFieldAttributes
//
// Every frame object built here views the caller's bytes and lives only for
// the call: the bytes stay valid and unchanged until it returns. Stateless
// and reentrant; any thread, with a collection or map the caller does not
// share during the call.

#include "frame/ProtocolType.h"
#include "utility/PropertyCollection.h"

#include <Poco/Dynamic/Var.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace lumora {
namespace frame {

/// Describes the bytes as a frame of the protocol (ProtocolType) into
/// properties: 1 cEMI (an object-server frame in a cEMI frame again as
/// object-server service), 2 KNXnet/IP, 3 USB report, 4 stack RPC packet,
/// 5 object server over TCP, 6 object-server service, 7 FT1.2 (nothing for
/// bytes that are no FT1.2 frame); any other number only "frame.data" and
/// "frame.size". Exceptions of the frame classes pass to the caller
/// (BufferTooSmallException, OutOfBoundsException, Poco::Exception of the
/// KNXnet/IP factory); the keys written before stay.
void describeFrame(utility::PropertyCollection& properties, const uint8_t* data, std::size_t size, int protocol);

/// As the number form for the names "knx", "KNXnet/IP", "usb", "stack_rpc",
/// "zebo", "zebo.tcp" and "ft12" (compared whole, case-sensitive); any other
/// name detects the protocol from the bytes.
void describeFrame(utility::PropertyCollection& properties, const uint8_t* data, std::size_t size,
    const std::string& protocol);

/// The number of a protocol name; 0 for any other text. Never throws.
int getProtocolType(const std::string& protocol);

/// The field names of the frame type in frame order, from the catalogue of
/// the protocol (5 and 6 share one); empty for other protocols and for
/// names the catalogue does not hold.
std::vector<std::string> getFrameFieldNames(int protocol, const std::string& frameName);

/// Adds the field attributes of the frame type to attributes ("<field>.<attribute>");
/// nothing for other protocols and for names the catalogue does not hold.
void getFrameFieldAttributes(int protocol, const std::string& frameName,
    std::map<std::string, Poco::Dynamic::Var>& attributes);

} // namespace frame
} // namespace lumora

#endif
