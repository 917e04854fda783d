/*
 * Builds raw L_Data frames, reads fields back out of them and wraps those readers as predicates.
 * For a group write, apdu() packs TPCI and APCI and lData() puts the header in front. The builders
 * write no additional information, while the readers shift their offsets by the length in byte 1
 * and so accept frames that have some. A frame too short for a field gives 0, false, an empty
 * vector or 0xFFFF, so matchers can run on frames of any length.
 */
#include "support/CemiTelegrams.h"

namespace lumora {
namespace test {
namespace cemi {

namespace {

const uint8_t CONFIRM_ERROR = 0x01;
// Lies above the 10-bit range, whose highest value is 0x3FF, so it cannot equal a real APCI.
const uint16_t NO_APCI = 0xFFFF;

std::size_t tpciOffset(const Bytes& frame)
{
    return frame.size() > 1 ? frame[1] + TPCI_OFFSET : TPCI_OFFSET;
}

// The offset is the one for a frame without additional information: with four such bytes, the
// source at 4 is read from 8.
uint16_t wordAt(const Bytes& frame, std::size_t offset)
{
    offset += frame.size() > 1 ? frame[1] : 0;
    if (frame.size() < offset + 2)
        return 0;
    return static_cast<uint16_t>((frame[offset] << 8) | frame[offset + 1]);
}

// Short services carry data in the low six APCI bits, which apci() must mask off before codes can
// be compared.
bool isShortApci(uint16_t apci)
{
    // 0x2C0-0x2FF (function property services among them) are long APCIs.
    return (apci >= 0x040 && apci <= 0x0BF) || (apci >= 0x180 && apci <= 0x1C7) ||
        (apci >= 0x200 && apci <= 0x2BF) || (apci >= 0x300 && apci <= 0x37F);
}

} // namespace

Bytes lData(uint8_t messageCode, uint16_t source, uint16_t destination, bool group, const Bytes& tpdu)
{
    // The length byte leaves out the TPCI octet: a control telegram has 0, a two-byte TPDU has 1.
    Bytes frame = {messageCode, 0x00, CONTROL_FIELD_1, group ? CONTROL_FIELD_2_GROUP : CONTROL_FIELD_2_INDIVIDUAL,
        static_cast<uint8_t>(source >> 8), static_cast<uint8_t>(source), static_cast<uint8_t>(destination >> 8),
        static_cast<uint8_t>(destination), static_cast<uint8_t>(tpdu.empty() ? 0 : tpdu.size() - 1)};
    frame.insert(frame.end(), tpdu.begin(), tpdu.end());
    return frame;
}

Bytes apdu(uint8_t tpci, uint16_t apci, const Bytes& data)
{
    // The top two APCI bits share the TPCI octet: tpci 0x40 with apci 0x2C7 gives 0x42 0xC7.
    Bytes bytes = {static_cast<uint8_t>((tpci & 0xFC) | ((apci >> 8) & 0x03)), static_cast<uint8_t>(apci)};
    bytes.insert(bytes.end(), data.begin(), data.end());
    return bytes;
}

Bytes groupWrite(uint16_t source, uint16_t group, uint8_t value)
{
    return lData(L_DATA_REQ, source, group, true, apdu(0x00, static_cast<uint16_t>(0x080 | (value & 0x3F))));
}

Bytes confirmationOf(const Bytes& request, bool positive)
{
    Bytes confirmation = request;
    confirmation.at(0) = L_DATA_CON;
    // Byte 1 is read here, so the request must have at least two bytes.
    const std::size_t controlField1 = 2 + confirmation[1];
    if (confirmation.size() > controlField1)
    {
        if (positive)
            confirmation[controlField1] &= static_cast<uint8_t>(~CONFIRM_ERROR);
        else
            confirmation[controlField1] |= CONFIRM_ERROR;
    }
    return confirmation;
}

uint8_t messageCode(const Bytes& frame)
{
    return frame.empty() ? 0 : frame[0];
}

uint16_t source(const Bytes& frame)
{
    return wordAt(frame, 4);
}

uint16_t destination(const Bytes& frame)
{
    return wordAt(frame, 6);
}

bool isGroup(const Bytes& frame)
{
    const std::size_t controlField2 = 3 + (frame.size() > 1 ? frame[1] : 0);
    return frame.size() > controlField2 && (frame[controlField2] & 0x80) != 0;
}

uint8_t tpci(const Bytes& frame)
{
    const std::size_t offset = tpciOffset(frame);
    return frame.size() > offset ? frame[offset] : 0;
}

uint16_t apci(const Bytes& frame)
{
    const std::size_t offset = tpciOffset(frame);
    if (frame.size() < offset + 2 || (frame[offset] & 0x80) != 0)
        return NO_APCI;
    const uint16_t value = static_cast<uint16_t>(((frame[offset] & 0x03) << 8) | frame[offset + 1]);
    // A group write of value 1 arrives as 0x081 and is returned as 0x080; the long code 0x2C7 is
    // returned whole.
    if (isShortApci(value))
        return static_cast<uint16_t>(value & 0x3C0);
    return value;
}

Bytes tpdu(const Bytes& frame)
{
    const std::size_t offset = tpciOffset(frame);
    return frame.size() > offset ? Bytes(frame.begin() + static_cast<std::ptrdiff_t>(offset), frame.end()) : Bytes();
}

} // namespace cemi

Matcher messageCodeIs(uint8_t code)
{
    return [code](const Bytes& frame) { return cemi::messageCode(frame) == code; };
}

Matcher destinationIs(uint16_t address)
{
    return [address](const Bytes& frame) { return cemi::destination(frame) == address; };
}

Matcher apciIs(uint16_t apci)
{
    return [apci](const Bytes& frame) { return cemi::apci(frame) == apci; };
}

Matcher tpciServiceIs(uint8_t tpci)
{
    // Control services differ in bits 1-0; in data telegrams those are APCI bits.
    const uint8_t mask = (tpci & 0x80) ? 0xC3 : 0xC0;
    // Neither mask covers the sequence bits 5-2, so tAck(3), 0xCE, matches tAck(0), 0xC2. The
    // length test stops a frame of nine bytes or fewer from matching through the 0 that
    // cemi::tpci() returns for it.
    return [tpci, mask](const Bytes& frame) {
        return frame.size() > cemi::TPCI_OFFSET && (cemi::tpci(frame) & mask) == (tpci & mask);
    };
}

Matcher allOf(std::vector<Matcher> matchers)
{
    // The closure keeps its own copy of the list. Matching stops at the first failure, and an
    // empty list accepts every frame.
    return [matchers](const Bytes& frame) {
        for (const Matcher& matcher : matchers)
        {
            if (!matcher(frame))
                return false;
        }
        return true;
    };
}

} // namespace test
} // namespace lumora
