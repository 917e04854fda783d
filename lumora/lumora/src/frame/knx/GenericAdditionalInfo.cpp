/*
 * Turns one additional-information block into readable properties. The type byte selects a row of
 * a constant table, which gives the name, the one accepted data length and the function that
 * formats the data. The class's describe method reads the header bytes and goes through this table
 * for both the type name and the text. The RF address kind is passed down to the formatters
 * because the block itself is not consulted for it; only the RF text uses it.
 */
#include "frame/knx/GenericAdditionalInfo.h"

#include "utility/PropertyCollection.h"
#include "utility/ValueText.h"

#include <Poco/Format.h>
#include <Poco/NumberFormatter.h>

namespace lumora {
namespace frame {
namespace knx {

namespace {

const uint32_t NEW_BLOCK_CAPACITY = 256;
const uint32_t DATA_OFFSET = 2;

// Big-endian read from the start of the data. The count must not exceed 4, or the first bytes are
// shifted out of the 32-bit value.
uint32_t readUnsigned(const Buffer& block, uint32_t count)
{
    uint32_t value = 0;
    for (uint32_t i = 0; i < count; ++i)
        value = (value << 8) | block.getByte(DATA_OFFSET + i);
    return value;
}

std::string plInfo(const Buffer& block, uint8_t)
{
    return Poco::format("PL DoA=%02X %02X", static_cast<unsigned>(block.getByte(2)),
        static_cast<unsigned>(block.getByte(3)));
}

// Byte 2 holds the flags, bytes 3 to 8 the address and byte 9 the LFN, which makes up the 8 data
// bytes the table demands.
std::string rfInfo(const Buffer& block, uint8_t rfAddressKind)
{
    const char* label = rfAddressKind == GenericAdditionalInfo::RF_SERIAL_NUMBER ? "SN"
        : rfAddressKind == GenericAdditionalInfo::RF_DOMAIN_ADDRESS ? "DO" : "DO/SN";
    const uint8_t rfInfoField = block.getByte(2);
    const std::string address = utility::bytesToHexString(block.getPointer(3, 6), 6);
    return Poco::format("%s=%s LFN=%u Bat=%s Dir=%s", std::string(label), address,
        static_cast<unsigned>(block.getByte(9)), std::string((rfInfoField & 0x02) ? "Ok" : "Weak"),
        std::string((rfInfoField & 0x01) ? "Uni" : "Bi"));
}

std::string busmonitorStatus(const Buffer& block, uint8_t)
{
    const uint8_t status = block.getByte(2);
    // The low three bits are the sequence number and the other five are flags, listed from the
    // highest bit down: 0x93 gives "Seq=3 F O".
    std::string text = "Seq=" + Poco::NumberFormatter::format(status & 7);
    static const struct { uint8_t mask; const char* text; } FLAGS[] = {
        {0x80, " F"}, {0x40, " B"}, {0x20, " P"}, {0x10, " O"}, {0x08, " L"}};
    for (const auto& flag : FLAGS)
        if (status & flag.mask)
            text += flag.text;
    return text;
}

std::string relativeTimestamp(const Buffer& block, uint8_t)
{
    // Zero-padded to five digits, enough for the 16-bit maximum of 65535; bytes 0x01 0x02 give
    // "Ticks=00258".
    return "Ticks=" + Poco::NumberFormatter::format0(readUnsigned(block, 2), 5);
}

std::string timeDelay(const Buffer& block, uint8_t)
{
    return "Counter=" + Poco::NumberFormatter::format(readUnsigned(block, 4));
}

std::string extendedRelativeTimestamp(const Buffer& block, uint8_t)
{
    // Ten digits hold the largest 32-bit value, 4294967295.
    return "Ticks=" + Poco::NumberFormatter::format0(readUnsigned(block, 4), 10);
}

struct BlockType
{
    const char* name;
    // Exact number of data bytes, without the two header bytes; the formatter's fixed offsets rely
    // on it.
    uint8_t length;
    std::string (*text)(const Buffer&, uint8_t);
};

// indexed by type code - 1
const BlockType BLOCK_TYPES[] = {
    {"PL Info", 2, plInfo},
    {"RF Info", 8, rfInfo},
    {"Busmonitor Status", 1, busmonitorStatus},
    {"Relative Timestamp", 2, relativeTimestamp},
    {"Time Delay", 4, timeDelay},
    {"Extended Relative Timestamp", 4, extendedRelativeTimestamp},
};

const BlockType* findType(uint8_t type)
{
    // Type 0 has to be refused before the subtraction below. Code 6 maps to the last row, index 5,
    // and 7 gives null; a row appended to the table extends the range by itself.
    if (type == 0 || type > sizeof(BLOCK_TYPES) / sizeof(BLOCK_TYPES[0]))
        return nullptr;
    return &BLOCK_TYPES[type - 1];
}

} // namespace

GenericAdditionalInfo::GenericAdditionalInfo() :
    AbstractProtocolFrame(2, NEW_BLOCK_CAPACITY)
{
}

GenericAdditionalInfo::GenericAdditionalInfo(const uint8_t* data, uint32_t size, bool attach) :
    AbstractProtocolFrame(data, size, attach)
{
}

void GenericAdditionalInfo::toProperties(utility::PropertyCollection& properties) const
{
    describe(properties, RF_UNKNOWN);
}

bool GenericAdditionalInfo::isValid() const
{
    // The first test keeps byte 1 from being read in a shorter block. A length of 8 needs 10
    // bytes; surplus bytes are accepted.
    return size() >= 2 && size() >= static_cast<uint32_t>(getByte(1)) + 2;
}

void GenericAdditionalInfo::describe(utility::PropertyCollection& properties, uint8_t rfAddressKind) const
{
    Buffer::toProperties(properties);
    properties.setProperty("frame.name", std::string("GenericAdditionalInfo"));
    properties.setProperty("frame.protocol", std::string("knx"));
    const uint8_t type = getByte(0);
    properties.setProperty("type", type);
    properties.setProperty("type:description", typeName(type));
    properties.setProperty("length", getByte(1));
    properties.setProperty("info", std::string());
    properties.setProperty("info:description", infoText(*this, rfAddressKind));
}

void GenericAdditionalInfo::setInfo(const Buffer& data)
{
    // Only the length and data are written; the type in byte 0 keeps its value and has to be set
    // separately.
    setByte(1, static_cast<uint8_t>(data.size()));
    setBuffer(DATA_OFFSET, data);
}

std::string GenericAdditionalInfo::typeName(uint8_t type)
{
    const BlockType* blockType = findType(type);
    return blockType ? blockType->name : "<unknown>";
}

std::string GenericAdditionalInfo::infoText(const Buffer& block, uint8_t rfAddressKind)
{
    const BlockType* blockType = findType(block.getByte(0));
    if (!blockType)
        return "<unknown>";
    // Compares the declared length, not the block's real size, so a truncated block with the right
    // length still reaches its formatter and fails on the read there.
    if (block.getByte(1) != blockType->length)
        return "<invalid>";
    return blockType->text(block, rfAddressKind);
}

} // namespace knx
} // namespace frame
} // namespace lumora
