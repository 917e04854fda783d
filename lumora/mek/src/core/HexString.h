#ifndef Mek_Core_HexString_INCLUDED
#define Mek_Core_HexString_INCLUDED

// Byte vectors as hexadecimal text and back, each with a chosen separator.

#include <QString>

#include <string>
#include <vector>

namespace mek {

/// Two upper-case hex digits per byte, each followed by separator (also the
/// last one): {0x01, 0xA2} with " " gives "01 A2 ".
std::string toHexString(const std::vector<unsigned char>& bytes, const std::string& separator);
QString toHexString(const std::vector<unsigned char>& bytes, const QString& separator);

/// With a separator: the text split at every character of separator,
/// pieces trimmed, empty pieces dropped, each piece a hex number (optional
/// "0x" prefix) whose low 8 bits become one byte. Without a separator:
/// pairs of hex digits. Poco::Exception "Could not convert hex string to
/// vector" on any malformed input.
std::vector<unsigned char> fromHexString(const std::string& text, const std::string& separator);
std::vector<unsigned char> fromHexString(const QString& text, const QString& separator);

} // namespace mek

#endif
