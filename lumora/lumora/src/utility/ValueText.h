#ifndef Lumora_Utility_ValueText_INCLUDED
#define Lumora_Utility_ValueText_INCLUDED

#include <Poco/Dynamic/Var.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace lumora {
namespace utility {

/// Texts of values and KNX addresses for logs, property lists and telegram
/// views, and their parsing back. Stateless; callable from any thread.

/// Empty vector: empty text; otherwise bytesToHexString.
std::string toHexString(const std::vector<unsigned char>& bytes);
/// "01 A2 FF": two upper-case digits per byte, one blank between.
std::string bytesToHexString(const unsigned char* data, std::size_t length);
/// Four upper-case digits per value, one blank between.
std::string wordsToHexString(const unsigned short* values, std::size_t count);
/// Signed decimals, one blank between.
std::string intsToString(const int* values, std::size_t count);
/// Blank-separated hexadecimal numbers (with or without "0x"), the low byte
/// of each; an empty part throws Poco::SyntaxException.
std::vector<unsigned char> hexStringToBytes(const std::string& text);

/// Display text of a dynamic value ("is empty", "4660 = 0x1234", hex bytes...);
/// "?" when formatting fails.
std::string formatValue(const Poco::Dynamic::Var& value, bool showHex, bool showDecimal);

/// "1/2/5" (three levels).
std::string formatGroupAddress(unsigned int address);
/// "1.1.1".
std::string formatIndividualAddress(unsigned int address);
/// Poco::Exception / Poco::SyntaxException for malformed texts (see KnxAddressFormatter).
unsigned short parseGroupAddress(const std::string& text);
unsigned short parseIndividualAddress(const std::string& text);

unsigned int individualAddressArea(unsigned int address);
unsigned int individualAddressLine(unsigned int address);
unsigned int addressLowByte(unsigned int address);
unsigned int groupAddressMain(unsigned int address);
unsigned int groupAddressMiddle(unsigned int address);
/// Bits beyond the field widths are cut off; nothing is checked.
unsigned short makeIndividualAddress(unsigned int area, unsigned int line, unsigned int device);
unsigned short makeGroupAddress(unsigned int main, unsigned int middle, unsigned int sub);

} // namespace utility
} // namespace lumora

#endif
