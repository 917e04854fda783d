#ifndef Lumora_Knx_KnxTexts_INCLUDED
#define Lumora_Knx_KnxTexts_INCLUDED

#include <cstdint>
#include <string>

namespace lumora {
namespace knx {

/// Fixed texts and bit tests of KNX values: programming mode, media, return
/// codes, property error codes, KNXnet/IP service types, EMI types and layers,
/// and the KNX 2-octet float. Pure; callable from any thread. Only
/// decodeKnxFloat throws; every text function has an answer for every value.

/// The programming-mode byte with bit 0 replaced by on; other bits kept.
uint8_t setProgMode(uint8_t value, bool on);
/// Bit 0 of the programming-mode byte.
bool isProgMode(uint8_t value);

/// Bits of the media-types set: 1 TP1, 2 PL110, 4 RF, 5 KNX IP.
bool isMediumTp(uint8_t mediaTypes);
bool isMediumPl(uint8_t mediaTypes);
bool isMediumRf(uint8_t mediaTypes);
bool isMediumIp(uint8_t mediaTypes);

/// The supported media as "TP", "PL", "RF", "IP" in this order, joined by
/// ", "; "none" when none of the four bits is set. Other bits are ignored.
std::string getMediumText(uint16_t mediaTypes);

/// Value of a KNX 2-octet float (high byte first on the wire): mantissa times
/// 2 to the exponent over 100, rounded once to float.
/// Throws Poco::Exception "Invalid KNX float value" (code 0) for 0x7F 0xFF,
/// the pattern that marks an invalid value; no other pattern is rejected.
float decodeKnxFloat(uint8_t highByte, uint8_t lowByte);

/// Long text of a KNX return code ("Update success"); "Unknown" for others.
std::string getReturnCodeText(uint8_t returnCode);
/// Short text of a KNX return code ("Success"); "Unknown" for others.
std::string getReturnCodeShortText(uint8_t returnCode);

/// Short name of a KNXnet/IP service type ("Tunneling.req"); "Unknown" for others.
std::string getKnxNetIpServiceName(uint16_t serviceType);

/// Long text of a cEMI property error code 0 to 10; "Unknown error (<code>)" otherwise.
std::string getPropertyErrorText(uint8_t errorCode);
/// Short text of a cEMI property error code 0 to 10; "Unknown (<code>)" otherwise.
std::string getPropertyErrorShortText(uint8_t errorCode);

/// Name of one EMI protocol value (1 "EMI 1", 2 "EMI 2", 4 "cEMI", 16 "None");
/// "Unknown" for others, combinations of bits included.
std::string getEmiTypeName(uint32_t emiType);

/// Name of one layer value (1 "Link Layer" ... 32 "Transport Layer Local",
/// 0x8000 "None", 0x01000000 "Dravenhol ZEBO"); "Unknown" for others,
/// combinations of bits included.
std::string getLayerName(uint32_t layer);

} // namespace knx
} // namespace lumora

#endif
