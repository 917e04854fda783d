#ifndef Lumora_Tests_Support_CemiTelegrams_INCLUDED
#define Lumora_Tests_Support_CemiTelegrams_INCLUDED

// Raw cEMI telegrams and matchers for tests that script a KNX bus.
//
// Built byte by byte (independent of the formatter library under test):
//   [0] message code  [1] 0 (no additional information)  [2] control field 1
//   [3] control field 2  [4-5] source  [6-7] destination  [8] NPDU length
//   [9] TPCI  [10..] APCI low byte and data

#include "frame/knx/MessageCode.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace lumora {
namespace test {

using Bytes = std::vector<uint8_t>;

namespace cemi {

using frame::knx::mc::L_DATA_REQ;
using frame::knx::mc::L_DATA_IND;
using frame::knx::mc::L_DATA_CON;
constexpr uint8_t CONTROL_FIELD_1 = 0xBC;  // standard, not repeated, broadcast, low priority
constexpr uint8_t CONTROL_FIELD_2_INDIVIDUAL = 0x60;
constexpr uint8_t CONTROL_FIELD_2_GROUP = 0xE0;
constexpr std::size_t TPCI_OFFSET = 9;   // without additional information

// TPCI octets of the transport services (sequence number in bits 5-2).
inline uint8_t tConnect() { return 0x80; }
inline uint8_t tDisconnect() { return 0x81; }
inline uint8_t tAck(uint8_t sequence) { return static_cast<uint8_t>(0xC2 | ((sequence & 0x0F) << 2)); }
inline uint8_t tNak(uint8_t sequence) { return static_cast<uint8_t>(0xC3 | ((sequence & 0x0F) << 2)); }
inline uint8_t tDataConnected(uint8_t sequence) { return static_cast<uint8_t>(0x40 | ((sequence & 0x0F) << 2)); }

/// An L_Data frame; tpdu is the TPCI octet followed by the APDU's remaining
/// bytes (a control telegram: the TPCI octet alone).
Bytes lData(uint8_t messageCode, uint16_t source, uint16_t destination, bool group, const Bytes& tpdu);
/// A data TPDU: TPCI bits 7-2 from tpci, then the 10-bit apci and data.
Bytes apdu(uint8_t tpci, uint16_t apci, const Bytes& data = {});
/// A group telegram request (A_GroupValue_Write with one short value).
Bytes groupWrite(uint16_t source, uint16_t group, uint8_t value);
/// The L_Data.con of a request (error flag set when negative).
Bytes confirmationOf(const Bytes& request, bool positive = true);

uint8_t messageCode(const Bytes& frame);
uint16_t source(const Bytes& frame);
uint16_t destination(const Bytes& frame);
bool isGroup(const Bytes& frame);
/// The TPCI octet (n + 9); 0 for a short frame.
uint8_t tpci(const Bytes& frame);
/// The 10-bit APCI of a data telegram; 0xFFFF when there is none.
uint16_t apci(const Bytes& frame);
/// The bytes from the TPCI octet on.
Bytes tpdu(const Bytes& frame);

} // namespace cemi

/// Predicate over a sent frame.
using Matcher = std::function<bool(const Bytes& frame)>;

Matcher messageCodeIs(uint8_t code);
Matcher destinationIs(uint16_t address);
/// Data telegram whose APCI is apci (short services compare their base code).
Matcher apciIs(uint16_t apci);
/// The transport service of the TPCI octet equals tpci's (data or control,
/// numbered or not, and for control telegrams the control code); the
/// sequence number is not compared.
Matcher tpciServiceIs(uint8_t tpci);
Matcher allOf(std::vector<Matcher> matchers);

} // namespace test
} // namespace lumora

#endif
