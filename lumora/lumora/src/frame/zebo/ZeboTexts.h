#ifndef Lumora_FrameZebo_ZeboTexts_INCLUDED
#define Lumora_FrameZebo_ZeboTexts_INCLUDED

#include <cstdint>
#include <string>

namespace lumora {
namespace frame {
namespace zebo {

/// Texts of the enumerated bytes of object-server bodies, for the
/// object-server describers. Pure; never throw; any thread.

/// Command byte of a set-datapoint-value item: "NoCommand" (0) ...
/// "ClearTransmissionState" (5); "Unknown" otherwise.
std::string getDatapointCommandText(uint8_t command);

/// Filter of a datapoint value request: "GetAll", "GetValid", "GetUpdated";
/// "Unknown" otherwise.
std::string getFilterText(uint8_t filter);

/// Configuration flags of a datapoint description: a two-character mark for
/// each of bits 7 to 2 ("U ", "T ", "I ", "W ", "R ", "C " when set, "- " when
/// clear), then the KNX priority name of bits 1-0 ("System" ... "Low").
std::string getConfigFlagsText(uint8_t flags);

/// State byte of a datapoint value: transmission state (bits 1-0), data
/// request (bit 2), update (bit 3) and validity (bit 4), as
/// "Transmission=Idle/Ok DataRequest= DataRequest Update= Updated Valid= Valid";
/// bits 7-5 are not shown.
std::string getTransmissionStateText(uint8_t state);

/// Datapoint type byte: "<disabled>" (0), "DPT 01 - Binary" ... "DPT 19 - Date & Time",
/// 32 "DPT 20 - 8-Bit Enum", 33 "DPT 232 - 3-Octet RGB Value", 255 "DPT Unknown";
/// "<unknown>" otherwise.
std::string getDptText(unsigned int dpt);

/// Error byte of a response: "No Error" (0) ... "Object server is busy" (11);
/// "<unknown>" otherwise.
std::string getErrorCodeText(unsigned int errorCode);

/// Name of the server item with the id 1 to 50; "<unknown>" otherwise.
std::string getServerItemName(unsigned int itemId);

/// Value-type byte of a datapoint description: "1 bit" (0) ... "14 bytes" (14);
/// "<unknown>" otherwise.
std::string getValueTypeText(unsigned int valueType);

} // namespace zebo
} // namespace frame
} // namespace lumora

#endif
