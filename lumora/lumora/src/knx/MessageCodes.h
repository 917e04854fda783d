#ifndef Lumora_Knx_MessageCodes_INCLUDED
#define Lumora_Knx_MessageCodes_INCLUDED

#include <cstdint>
#include <string>

namespace lumora {
namespace knx {

/// Names and classes of EMI/cEMI message codes (the first byte of an EMI or
/// cEMI frame). Pure; callable from any thread.

/// Service name of the message code ("L-Data.req", "M-PropRead.con" ...) for
/// the 79 known codes; "Unknown" for any other. Never throws.
std::string getMessageCodeName(uint8_t messageCode);

/// True for the cEMI local device management codes 0xF0, 0xF1 and 0xF5 to 0xFC.
bool isManagementMessageCode(uint8_t messageCode);

/// True for connected and individual transport data, request and indication:
/// 0x41, 0x4A, 0x89 and 0x94.
bool isTransportMessageCode(uint8_t messageCode);

/// Returns normally for the 75 named codes that may be converted to another
/// EMI (every named code except 0x86, 0x88, 0x8E and 0x8F).
/// Throws Poco::InvalidArgumentException "Invalid cEMI code" (code 0) for any
/// other code.
void checkMessageCode(uint8_t messageCode);

} // namespace knx
} // namespace lumora

#endif
