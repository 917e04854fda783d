/*
 * Writes bytes as hex text and reads them back, either as pieces between separator characters or
 * as unbroken digit pairs. Malformed input ends in conversionFailed, so a caller never gets a
 * partial result.
 */
#include "core/HexString.h"

#include "utility/NumberText.h"

#include <Poco/Exception.h>
#include <Poco/String.h>

#include <cstdint>

namespace mek {

namespace {

const char* const HEX_DIGITS = "0123456789ABCDEF";

[[noreturn]] void conversionFailed()
{
    throw Poco::Exception("Could not convert hex string to vector");
}

int hexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    // Marks a character that is no hex digit; no real digit has a negative value.
    return -1;
}

// One piece as an unsigned 32-bit hex number with an optional "0x" prefix.
std::uint32_t parsePiece(const std::string& piece)
{
    unsigned int number = 0;
    if (!lumora::utility::tryParseHexNumber(piece, number))
        conversionFailed();
    return number;
}

std::vector<unsigned char> parsePairs(const std::string& text)
{
    // Checked first, since the loop reads text[i + 1] without a test of its own.
    if (text.size() % 2 != 0)
        conversionFailed();
    std::vector<unsigned char> bytes;
    bytes.reserve(text.size() / 2);
    for (std::size_t i = 0; i < text.size(); i += 2)
    {
        const int high = hexDigitValue(text[i]);
        const int low = hexDigitValue(text[i + 1]);
        if (high < 0 || low < 0)
            conversionFailed();
        // "A2" gives 10 * 16 + 2 = 162.
        bytes.push_back(static_cast<unsigned char>(high * 16 + low));
    }
    return bytes;
}

} // namespace

std::string toHexString(const std::vector<unsigned char>& bytes, const std::string& separator)
{
    std::string text;
    text.reserve(bytes.size() * (2 + separator.size()));
    for (unsigned char byte : bytes)
    {
        // The high half comes first: 0xA2 gives index 10, 'A', then index 2, '2'.
        text += HEX_DIGITS[byte >> 4];
        text += HEX_DIGITS[byte & 0x0F];
        text += separator;
    }
    return text;
}

QString toHexString(const std::vector<unsigned char>& bytes, const QString& separator)
{
    return QString::fromStdString(toHexString(bytes, separator.toStdString()));
}

std::vector<unsigned char> fromHexString(const std::string& text, const std::string& separator)
{
    if (separator.empty())
        return parsePairs(text);
    std::vector<unsigned char> bytes;
    std::string piece;
    auto flush = [&] {
        const std::string trimmed = Poco::trim(piece);
        piece.clear();
        // Only the low byte is kept: "1FF" becomes 0xFF.
        if (!trimmed.empty())
            bytes.push_back(static_cast<unsigned char>(parsePiece(trimmed) & 0xFF));
    };
    for (char c : text)
    {
        // The separator is a set of characters, not a sequence: with ", " the text "01, A2" splits
        // at the comma and at the blank, and the empty piece between them is dropped.
        if (separator.find(c) != std::string::npos)
            flush();
        else
            piece += c;
    }
    // Takes the last piece, which has no separator after it. Text from toHexString ends with one,
    // so nothing is left then and no extra byte appears.
    flush();
    return bytes;
}

std::vector<unsigned char> fromHexString(const QString& text, const QString& separator)
{
    return fromHexString(text.toStdString(), separator.toStdString());
}

} // namespace mek
