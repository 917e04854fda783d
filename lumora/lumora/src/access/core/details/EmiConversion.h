#ifndef Lumora_Access_EmiConversion_INCLUDED
#define Lumora_Access_EmiConversion_INCLUDED

// Translation of whole messages between EMI1/EMI2 and cEMI. Above the port
// everything speaks cEMI; a port whose interface speaks EMI1 or EMI2 runs
// every received message through convertEmi1ToEmiC / convertEmi2ToEmiC and
// every sent one through convertEmiCToEmi1 / convertEmiCToEmi2.
//
// The message code goes through a fixed table; L_Data messages (cEMI 0x11,
// 0x29, 0x2E) are rebuilt field by field, an EMI L_Busmon.ind becomes a
// cEMI one with status and time-stamp blocks, every other message is copied
// with the new code. Protocol path: a code outside the protocol or the
// tables throws Poco::InvalidArgumentException (code 0), an invalid L_Data
// body Poco::Exception; out may then be partly written. Pure functions,
// any thread.

#include <cstdint>
#include <vector>

namespace lumora {
namespace access {

using EmiBytes = std::vector<uint8_t>;

/// EMI1 to cEMI; layer (1 link layer, 2 bus monitor, 8 transport layer, 16
/// application layer) decides the codes 0x49, 0x4D and 0x4E.
void convertEmi1ToEmiC(const EmiBytes& in, EmiBytes& out, uint32_t layer);
void convertEmi2ToEmiC(const EmiBytes& in, EmiBytes& out);
void convertEmiCToEmi1(const EmiBytes& in, EmiBytes& out);
void convertEmiCToEmi2(const EmiBytes& in, EmiBytes& out);

/// An EMI1/EMI2 L_Data message rebuilt as cEMI with messageCode.
void convertLDataEmi1Emi2ToEmiC(const EmiBytes& in, EmiBytes& out, uint8_t messageCode);
/// A cEMI L_Data message rebuilt as EMI1/EMI2 with messageCode.
void convertLDataEmiCToEmi1Emi2(const EmiBytes& in, EmiBytes& out, uint8_t messageCode);
/// An EMI L_Busmon.ind (status, 2-byte time stamp, raw frame) as cEMI;
/// std::out_of_range for fewer than 4 bytes (out left empty).
void convertBusmonEmiToEmiC(const EmiBytes& in, EmiBytes& out, uint8_t messageCode);
/// out = in with its first byte set to messageCode.
void replaceMessageCode(const EmiBytes& in, EmiBytes& out, uint8_t messageCode);

} // namespace access
} // namespace lumora

#endif
