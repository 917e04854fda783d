#ifndef Lumora_Frame_Zebo_ZeboServiceCodes_INCLUDED
#define Lumora_Frame_Zebo_ZeboServiceCodes_INCLUDED

#include "frame/Buffer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace lumora {
namespace frame {
namespace zebo {

/// The object-server service codes (the sub service, byte 1 of a service
/// frame): requests 1 to 12, responses 129 to 140, indications 193 and 194.
/// Their names, the field names their bodies yield and the validity checks
/// of service and TCP frames. Stateless; never throw; any thread.

/// "GetServerItem.req" ... "ServerItem.ind"; "Unknown Zebo Service" for an
/// unknown code.
std::string getServiceName(uint8_t service);

/// The 26 known codes in ascending order.
std::vector<uint8_t> getServiceCodes();

/// The field names of the service's body in order ("error_code", "#_item",
/// "#_dp", "#_byte", "filter"); empty for codes without body fields and for
/// unknown codes.
std::vector<std::string> getServiceFieldNames(uint8_t service);

/// Whether the bytes are a valid service frame: at least 6 bytes, main
/// service 0xF0, a known code and, for codes with a fixed length, exactly
/// that length.
bool isValidService(const Buffer& bytes);

/// Whether the bytes are a valid TCP frame: at least 10 bytes, header size
/// 6, version 0x20, service type 0xF080, at least as many bytes as the frame
/// size says, and a valid service frame from offset 10 to the end.
bool isValidServiceTcp(const Buffer& bytes);

} // namespace zebo
} // namespace frame
} // namespace lumora

#endif
