/*
 * Checks, initialises and describes application frames from constant tables, so the frame classes
 * need no decoding code of their own. Building a layout puts the APCI field and the APCI writes
 * ahead of the class's own rows and validates those rows. A frame's constructor calls
 * checkMinimum, initialize replays the writes on its bytes, and describe turns each row into a
 * property. A frame can be shortened after construction, so the last two do not rely on the
 * minimum still holding.
 */
#include "frame/knx/ApduLayout.h"

#include "frame/FrameException.h"
#include "frame/FieldDescription.h"
#include "utility/DescriptionWriter.h"
#include "utility/PropertyCollection.h"

#include <Poco/Bugcheck.h>

namespace lumora {
namespace frame {
namespace knx {

namespace {

// The mask drops the upper six bits of byte 0, which are not part of the APCI. For the bytes 0x43
// 0x05 the 4-bit form gives 0x4305 >> 6 = 0x10C and, masked, 12; the 10-bit form gives 0x305.
ApduField apciField(ApciForm form)
{
    // 4-bit: ((byte 0 AND 0x03) << 2) | (byte 1 >> 6); 10-bit: ((byte 0 AND 0x03) << 8) | byte 1
    if (form == ApciForm::fourBit)
        return ApduField{"apci", 0, 2, 6, 0x0F, ApduValue::uint16};
    return ApduField{"apci", 0, 2, 0, 0x03FF, ApduValue::uint16};
}

// Inverse of apciField. The 4-bit code 13 becomes 3 in byte 0 and 0x40 in byte 1 under mask 0xC0,
// so the six data bits survive; the 10-bit code 0x3D1 becomes 3 and the whole byte 0xD1.
std::vector<ApduWrite> apciWrites(ApciForm form, uint16_t apci)
{
    if (form == ApciForm::fourBit)
        return {{0, 0x03, static_cast<uint8_t>((apci >> 2) & 0x03)},
            {1, 0xC0, static_cast<uint8_t>((apci & 0x03) << 6)}};
    return {{0, 0x03, static_cast<uint8_t>((apci >> 8) & 0x03)}, {1, 0xFF, static_cast<uint8_t>(apci & 0xFF)}};
}

} // namespace

ApduEnumeration::ApduEnumeration(const std::string& fieldKey,
    std::initializer_list<std::pair<const char*, const char*>> entries)
{
    _attributes.reserve(1 + 2 * entries.size());
    _attributes.emplace_back(fieldKey + ".enum.count", static_cast<int>(entries.size()));
    unsigned int index = 0;
    for (const auto& entry : entries)
    {
        const std::string prefix = fieldKey + ".enum." + std::to_string(index++);
        _attributes.emplace_back(prefix + ".key", std::string(entry.first));
        _attributes.emplace_back(prefix + ".value", std::string(entry.second));
    }
}

void ApduEnumeration::describe(utility::PropertyCollection& properties) const
{
    for (const auto& attribute : _attributes)
    {
        try
        {
            properties.setAttribute(attribute.first, attribute.second);
        }
        catch (...)
        {
            // A failed attribute is skipped; the field and the next attributes stay.
        }
    }
}

std::vector<ApduField> joinFields(const std::vector<ApduField>& head, std::initializer_list<ApduField> tail)
{
    std::vector<ApduField> fields(head);
    fields.insert(fields.end(), tail.begin(), tail.end());
    return fields;
}

ApduLayout::ApduLayout(const char* name, uint32_t minimumLength, ApciForm form, uint16_t apci,
    std::vector<ApduField> fields, std::vector<ApduWrite> defaults) :
    _name(name),
    _minimumLength(minimumLength),
    _writes(apciWrites(form, apci))
{
    _fields.reserve(1 + fields.size());
    _fields.push_back(apciField(form));
    for (auto& field : fields)
    {
        // A malformed row is a programming error in a table; it stops the
        // program when the table is built, long before any frame is described.
        const bool number = field.kind != ApduValue::bytes && field.kind != ApduValue::rest;
        poco_assert(!number || (field.bytes >= 1 && field.bytes <= 4 && field.mask != 0));
        poco_assert(field.kind != ApduValue::bytes || field.bytes >= 1);
        // every fixed field lies inside the minimum; a run starts at the latest there
        const uint32_t end = field.kind == ApduValue::rest ? field.offset : field.offset + uint32_t(field.bytes);
        // The end is exclusive: the two-byte sum at offset 3 ends at 5, exactly the minimum of
        // ADCResponse. A run may start at the minimum and is then empty in the shortest frame.
        poco_assert(end <= minimumLength);
        _fields.push_back(std::move(field));
    }
    // initialize clears only the masked bits, so a value bit outside the mask would change a bit
    // the row does not own.
    for (const ApduWrite& write : defaults)
        poco_assert(write.offset < minimumLength && (write.value & ~write.mask) == 0);
    _writes.insert(_writes.end(), defaults.begin(), defaults.end());
}

void ApduLayout::checkMinimum(size_t size) const
{
    if (size < _minimumLength)
        throw BufferTooSmallException();
}

void ApduLayout::initialize(Buffer& frame) const
{
    for (const ApduWrite& write : _writes)
    {
        if (write.mask == 0xFF)
        {
            frame.setByte(write.offset, write.value);
            continue;
        }
        // setBits only turns bits on, so the old ones must go first: mask 0xF0 and value 0x10 turn
        // 0xA5 into 0x05 and then 0x15.
        frame.clearBits(write.offset, write.mask);
        frame.setBits(write.offset, write.value);
    }
}

void ApduLayout::describe(const AbstractProtocolFrame& frame, utility::PropertyCollection& properties) const
{
    // The qualified name bypasses virtual dispatch. A plain call would reach the frame class's own
    // toProperties, which calls describe again without end.
    frame.AbstractProtocolFrame::toProperties(properties);
    // Written without temporary key texts or dynamic values.
    utility::DescriptionWriter::setText(properties, "frame.protocol", "knx");
    utility::DescriptionWriter::setText(properties, "frame.name", _name);
    for (const ApduField& field : _fields)
    {
        try
        {
            describeField(field, frame, properties);
        }
        catch (...)
        {
            utility::DescriptionWriter::setText(properties, field.key, UNREADABLE_FIELD_TEXT);
        }
        // Outside the try block, so the choices are written for an unreadable field too.
        if (field.enumeration)
            field.enumeration->describe(properties);
    }
}

void ApduLayout::describeField(const ApduField& field, const Buffer& frame, utility::PropertyCollection& properties) const
{
    // The bounds are tested here rather than through getByte: a shortened
    // frame is described field by field, and an exception per missing field
    // would dominate the cost of describing it.
    const uint32_t size = frame.size();
    const uint8_t* data = frame.getData();
    const uint32_t end = field.kind == ApduValue::rest ? field.offset : field.offset + uint32_t(field.bytes);
    if (end > size)
    {
        utility::DescriptionWriter::setText(properties, field.key, UNREADABLE_FIELD_TEXT);
        return;
    }
    switch (field.kind)
    {
    case ApduValue::bytes:
        utility::DescriptionWriter::setBytes(properties, field.key, data + field.offset, end - field.offset);
        return;
    case ApduValue::rest:
        utility::DescriptionWriter::setBytes(properties, field.key, data + field.offset, size - field.offset);
        return;
    default:
        break;
    }
    // The constructor limits numbers to four bytes, so no byte is shifted out of the 32 bits. The
    // bytes 0x01 0x2C give 300.
    uint32_t number = 0;
    for (uint32_t i = field.offset; i < end; ++i)
        number = (number << 8) | data[i];
    number = (number >> field.shift) & field.mask;
    // The casts fix the type the collection receives; a mask wider than the row's kind would lose
    // its upper bits here.
    if (field.kind == ApduValue::uint8)
        utility::DescriptionWriter::setNumber(properties, field.key, static_cast<uint8_t>(number));
    else if (field.kind == ApduValue::uint16)
        utility::DescriptionWriter::setNumber(properties, field.key, static_cast<uint16_t>(number));
    else
        utility::DescriptionWriter::setNumber(properties, field.key, number);
}

} // namespace knx
} // namespace frame
} // namespace lumora
