/*
 * Handles the two-byte head shared by the typed DIBs. A subclass can pass a larger minimum to the
 * protected constructor and build its property list on describeAs.
 */
#include "frame/knxnetip/dib/DIB.h"

#include "frame/FieldDescription.h"
#include "frame/StructureData.h"

namespace lumora {
namespace frame {
namespace knxnetip {

DIB::DIB(const uint8_t* data, uint32_t size, bool attach) :
    DIB(data, size, attach, MINIMUM_SIZE)
{
}

DIB::DIB(const uint8_t* data, uint32_t size, bool attach, uint32_t minimumSize) :
    AbstractProtocolFrame(data, size, attach)
{
    // Checks the bytes given, not the structure length they claim; that one is tested when the
    // data is read.
    if (size < minimumSize)
        throw BufferTooSmallException();
}

uint8_t DIB::getStructureLength() const
{
    return getByte(0);
}

uint8_t DIB::getDescriptionTypeCode() const
{
    return getByte(1);
}

std::vector<uint8_t> DIB::getDescriptionData() const
{
    // MINIMUM_SIZE is DIB's own 2 here even where a subclass redefines it, so a subclass's fixed
    // fields count as description data.
    return readStructureData(*this, MINIMUM_SIZE);
}

void DIB::setStructureLength(uint8_t length)
{
    setByte(0, length);
}

void DIB::setDescriptionTypeCode(uint8_t typeCode)
{
    setByte(1, typeCode);
}

void DIB::toProperties(utility::PropertyCollection& properties) const
{
    describeFrameHeader(properties, *this, "knxnetip", "DIB");
    describeField(properties, "structure_length", [this] { return getStructureLength(); });
    describeField(properties, "description_type_code", [this] { return getDescriptionTypeCode(); });
    describeField(properties, "description_data", [this] { return getDescriptionData(); });
}

void DIB::describeAs(utility::PropertyCollection& properties, const char* name) const
{
    // The qualified call avoids virtual dispatch; an overriding toProperties that calls describeAs
    // would otherwise recurse. The name is set afterwards to replace "DIB".
    DIB::toProperties(properties);
    properties.setProperty("frame.protocol", std::string("knxnetip"));
    properties.setProperty("frame.name", std::string(name));
}

void DIB::initialize()
{
    setByte(0, MINIMUM_SIZE);
}

} // namespace knxnetip
} // namespace frame
} // namespace lumora
